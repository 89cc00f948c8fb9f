/*
 * Parses JSON text into Json values by recursive descent, and reads whole files into memory to
 * feed that parser. A Reader moves one cursor over the caller's text: Document skips a byte-order
 * mark and white space, Value picks a routine from the next character, and Object and Array call
 * Value again for what they hold. A routine that fails returns false up the chain, while the first
 * message and its position stay in the Reader until ReadJson asks for them as text. The text is
 * viewed, not copied, so it must outlive the Reader.
 */
#include "engine/data/JsonReader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sc {

namespace {

// Good for one Document call, since nothing resets the cursor or the kept error. Object, Array and
// String step over their opening character unchecked, so the caller must already have seen it at
// p_.
class Reader {
 public:
  Reader(std::string_view text, bool comments) : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), comments_(comments) {}

  bool Document(Json& out) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    if (!Space()) return false;
    if (p_ == end_) return Fail("no value");
    // Parsing goes into a local value that is moved out only once the end of the text is
    // confirmed, so a late failure such as trailing text leaves the caller's value alone.
    Json v;
    if (!Value(v, 0)) return false;
    if (!Space()) return false;
    if (p_ != end_) return Fail("text after the value");
    out = std::move(v);
    return true;
  }

  std::string Error() const {
    int line = 1, column = 1;
    for (const char* q = begin_; q < errorAt_ && q < end_; ++q) {
      if (*q == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Str("line ", line, ", column ", column, ": ", error_);
  }

 private:
  // Keeps the first failure only and takes the position from p_, so a routine that wants to point
  // elsewhere moves p_ before calling. The constant false lets callers fail and return in one
  // statement.
  bool Fail(const char* what) {
    if (error_.empty()) {
      error_ = what;
      errorAt_ = p_;
    }
    return false;
  }

  // White space, and comments when they are allowed.
  bool Space() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++p_;
      } else if (c == '/' && comments_) {
        if (end_ - p_ >= 2 && p_[1] == '/') {
          p_ += 2;
          while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
        } else if (end_ - p_ >= 2 && p_[1] == '*') {
          // Remembered so that an unclosed comment is reported where it opens, not at the end of
          // the text.
          const char* start = p_;
          p_ += 2;
          while (p_ < end_ && !(*p_ == '*' && p_ + 1 < end_ && p_[1] == '/')) ++p_;
          if (p_ >= end_) {
            p_ = start;
            return Fail("comment without an end");
          }
          p_ += 2;
        } else {
          return Fail("invalid comment");
        }
      } else {
        // With comments off a slash ends up here too, and the calling routine then refuses it as
        // something it did not expect.
        break;
      }
    }
    return true;
  }

  // depth is the number of containers already open around this value; only objects and arrays add
  // to it.
  bool Value(Json& out, int depth) {
    if (p_ >= end_) return Fail("unexpected end of the text");
    switch (*p_) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"':
        // The value must hold a string before get_ref can hand out a reference to it; String then
        // appends in place, with no temporary to move.
        out = Json::string_t();
        return String(out.get_ref<Json::string_t&>());
      case 't':
        return Literal("true", Json(true), out);
      case 'f':
        return Literal("false", Json(false), out);
      case 'n':
        return Literal("null", Json(nullptr), out);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return Number(out);
        return Fail("unexpected character");
    }
  }

  bool Literal(const char* word, Json value, Json& out) {
    const size_t n = std::strlen(word);
    // The length test comes first so memcmp stays inside the text. Only the prefix is compared:
    // "truex" passes as true here, and the caller then fails at the x.
    if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return Fail("invalid literal");
    p_ += n;
    out = std::move(value);
    return true;
  }

  bool Object(Json& out, int depth) {
    // The outermost container has depth 1, so 512 nested containers are accepted and the 513th is
    // refused. This bounds the recursion, and with it the stack used.
    if (depth > kJsonMaxDepth) return Fail("nested too deep");
    ++p_;  // {
    out = Json::object();
    auto& obj = out.get_ref<Json::object_t&>();
    if (!Space()) return false;
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      // The empty object has been dealt with above, so a key is required both at the start and
      // after a comma: {"a":1,} fails here at the closing brace.
      if (p_ >= end_ || *p_ != '"') return Fail("expected a key in quotes");
      std::string key;
      if (!String(key)) return false;
      if (!Space()) return false;
      if (p_ >= end_ || *p_ != ':') return Fail("expected ':' after a key");
      ++p_;
      if (!Space()) return false;
      // Read straight into the member's place (map nodes stay put while the value's own
      // members are added); a repeated key starts again, so the last of duplicates wins.
      auto [member, fresh] = obj.try_emplace(std::move(key));
      if (!fresh) member->second = Json();
      if (!Value(member->second, depth)) return false;
      if (!Space()) return false;
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        if (!Space()) return false;
        continue;
      }
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        return true;
      }
      return Fail("expected ',' or '}'");
    }
  }

  bool Array(Json& out, int depth) {
    if (depth > kJsonMaxDepth) return Fail("nested too deep");
    ++p_;  // [
    out = Json::array();
    auto& arr = out.get_ref<Json::array_t&>();
    if (!Space()) return false;
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      // The element is added first and filled in place. The reference from back() holds while
      // Value runs because nested values grow their own arrays, not this one. For "[1,]" the extra
      // null element is made, then Value fails on the bracket.
      arr.emplace_back();
      if (!Value(arr.back(), depth)) return false;
      if (!Space()) return false;
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        if (!Space()) return false;
        continue;
      }
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        return true;
      }
      return Fail("expected ',' or ']'");
    }
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The cursor moves only after all four digits pass, so a failure points at the first of them.
  // "00e9" gives 14 * 16 + 9 = 233.
  bool Hex4(unsigned& v) {
    if (end_ - p_ < 4) return Fail("\\u needs four hex digits");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return Fail("\\u needs four hex digits");
      v = v * 16 + unsigned(h);
    }
    p_ += 4;
    return true;
  }

  // Each trailing byte carries six bits. 0xE9 becomes 0xC3 0xA9: 0xE9 >> 6 is 3, and the low six
  // bits are 0x29. Surrogates and values above 0x10FFFF are not checked here; String passes
  // neither.
  static void PutUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3F));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }

  // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong forms, no surrogates,
  // nothing above U+10FFFF), or 0.
  size_t Utf8Length() const {
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    const size_t avail = size_t(end_ - p_);
    // Bytes beyond the end count as a mismatch, so a sequence cut off by the end of the text gives
    // 0.
    auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return i < avail && u[i] >= lo && u[i] <= hi; };
    const unsigned c = u[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // The narrowed second byte enforces the limits. After 0xE0, anything below 0xA0 would spell a
    // value under 0x800, which fits in two bytes; after 0xED, anything above 0x9F would spell a
    // surrogate. 0xF0 and 0xF4 guard 0x10000 and 0x10FFFF in the same way.
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  // Appends to s, so s must come in empty, as it does for both keys and values. Each pass copies a
  // plain run in one append, then handles the single character or sequence that stopped it.
  bool String(std::string& s) {
    ++p_;  // opening quote
    for (;;) {
      // The plain run up to the next character that needs a look.
      const char* run = p_;
      while (p_ < end_) {
        // Where char is signed, bytes from 0x80 up are negative and would be taken for control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      s.append(run, size_t(p_ - run));
      if (p_ >= end_) return Fail("string without an end");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string (escape it)");
      if (c >= 0x80) {
        const size_t n = Utf8Length();
        if (!n) return Fail("invalid UTF-8 in a string");
        s.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (end_ - p_ < 2) return Fail("string without an end");
      const char e = p_[1];
      p_ += 2;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned lo = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return Fail("a high surrogate must be followed by a low one");
            p_ += 2;
            if (!Hex4(lo)) return false;
            if (lo < 0xDC00 || lo > 0xDFFF) return Fail("a high surrogate must be followed by a low one");
            // Each half supplies ten bits. D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("a low surrogate must follow a high one");
          }
          PutUtf8(s, cp);
          break;
        }
        default:
          // Steps back so that the error points at the backslash.
          p_ -= 2;
          return Fail("invalid escape in a string");
      }
    }
  }

  // Exactly rounded without strtod when the digits fit a double's mantissa and the power of
  // ten is exact (at most 15 significant digits, |exponent| <= 22): one multiplication or
  // division of two exact doubles rounds correctly. Most authored numbers are such.
  static bool FastDouble(const char* q, const char* end, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Expects a token whose form Number has already checked; that is why the character after an
    // exponent mark is read without a bounds test. False means "use the slower conversion", not
    // "invalid".
    const bool negative = *q == '-';
    if (negative) ++q;
    uint64_t mantissa = 0;
    int digits = 0;
    int exp10 = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) {
      if (mantissa == 0 && *q == '0') continue;
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + uint64_t(*q - '0');
    }
    if (q < end && *q == '.') {
      for (++q; q < end && *q >= '0' && *q <= '9'; ++q) {
        // Counted before zeros are skipped, because a zero after the point still shifts the scale.
        // 0.00125 gives mantissa 125 and exp10 -5, hence 125 / 1e5.
        --exp10;
        if (mantissa == 0 && *q == '0') continue;
        if (++digits > 15) return false;
        mantissa = mantissa * 10 + uint64_t(*q - '0');
      }
    }
    if (q < end && (*q == 'e' || *q == 'E')) {
      ++q;
      bool expNegative = false;
      if (*q == '+' || *q == '-') expNegative = *q++ == '-';
      int e = 0;
      for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        // Stops e from overflowing on a long run of exponent digits.
        if (e > 1000) return false;
        e = e * 10 + (*q - '0');
      }
      exp10 += expNegative ? -e : e;
    }
    double d = double(mantissa);
    if (mantissa != 0) {
      if (exp10 < -22 || exp10 > 22) return false;
      d = exp10 < 0 ? d / kPow10[-exp10] : d * kPow10[exp10];
    }
    // The sign goes on last so that "-0.0" keeps its negative zero.
    out = negative ? -d : d;
    return true;
  }

  // Works in two steps: the grammar is checked while p_ moves to the end of the token, then the
  // characters from start to p_ are converted.
  bool Number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) return Fail("invalid number");
    // A leading zero stands alone, so "012" ends after the 0 and the caller fails at the 1.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool real = false;
    if (p_ < end_ && *p_ == '.') {
      real = true;
      ++p_;
      if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) return Fail("invalid number");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      real = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || !(*p_ >= '0' && *p_ <= '9')) return Fail("invalid number");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!real) {
      // Integers as Json types them: unsigned unless negative; too large for 64 bits, a double.
      if (negative) {
        int64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          out = Json(v);
          return true;
        }
      } else {
        // 18446744073709551615 still fits here; one more is out of range and falls through to the
        // double conversion below.
        uint64_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          out = Json(v);
          return true;
        }
      }
    }
    double d = 0;
    if (FastDouble(start, p_, d)) {
      out = Json(d);
      return true;
    }
    auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Too small rounds towards zero as strtod does; too large is refused, as Json does.
      std::string token(start, p_);
      // from_chars leaves d unset when out of range, so strtod tells the two cases apart: 1e-400
      // comes out as 0 and is kept, 1e400 as infinity and is refused. It needs a terminated
      // string, hence the copy.
      d = std::strtod(token.c_str(), nullptr);
      if (std::isinf(d)) {
        p_ = start;
        return Fail("number out of range");
      }
    } else if (r.ec != std::errc() || r.ptr != p_) {
      return Fail("invalid number");
    }
    out = Json(d);
    return true;
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  bool comments_;
  // Empty means nothing has failed yet; Fail relies on this to keep the first message.
  std::string error_;
  const char* errorAt_ = nullptr;
};

}  // namespace

bool ReadJson(std::string_view text, Json& out, std::string* error, bool comments) {
  Reader r(text, comments);
  if (r.Document(out)) return true;
  if (error) *error = r.Error();
  return false;
}

std::optional<std::string> ReadTextFile(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  // A file whose reported size is zero is not read and yields an empty string, not nullopt.
  if (ok && st.st_size > 0) {
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      // A signal arrived before any data was read; the same read is tried again.
      if (n < 0 && errno == EINTR) continue;
      // Only clears the flag, so control still reaches close.
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += size_t(n);
    }
    // If the file ended before its reported size, this drops the unread zero bytes left by the
    // first resize. Bytes added after fstat are not picked up.
    text.resize(got);
  }
  close(fd);
  if (!ok) return std::nullopt;
  return text;
}

bool ReadJsonFile(const std::string& file, Json& out, std::string* error, bool comments) {
  const std::optional<std::string> text = ReadTextFile(file);
  if (!text) {
    if (error) *error = "cannot be read";
    return false;
  }
  // An empty file gets this far and fails with "no value", which sets it apart from one that
  // cannot be read.
  return ReadJson(*text, out, error, comments);
}

}  // namespace sc
