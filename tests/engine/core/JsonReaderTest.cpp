// The content's JSON reader must read exactly what Json::parse reads and refuse what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/JsonReader.h"

namespace sc {
namespace {

// With exceptions off, a parse error comes back as a discarded value, which the refusal test
// checks for.
Json Reference(const std::string& text, bool comments) { return Json::parse(text, nullptr, false, comments); }

TEST(JsonReader, ReadsWhatJsonParseReads) {
  // The long integers sit on the edges of the 64-bit types: 18446744073709551615 still fits
  // unsigned, and one more has to become floating point. A number too small for a double, such as
  // -1e-400, is accepted, while the other test refuses 1e400. Of two equal keys the last one wins.
  const char* valid[] = {
      "0", "-0", "42", "-42", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "1.5", "-0.0", "1e3", "1E-3", "2.5e+10", "123456789.123456789e-5", "-1e-400", "0.1", "0.30000000000000004",
      "1.7976931348623157e308", "4.9e-324", "12345678901234567890.5",
      "true", "false", "null", "\"\"", "\"plain\"", "\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", "\"\\u00e9\\u0000x\"",
      "\"\\ud83d\\ude00\"", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "[]", "{}", "[1, [2, [3, {}]], \"x\"]",
      " \n\t{ \"b\" : 1 , \"a\" : [ true , null ] }\r\n", "{\"k\": 1, \"k\": 2}", "\xEF\xBB\xBF{\"bom\": true}",
      "{\"name\": \"Enemy\", \"position\": [0, 1.25, -3], \"components\": [{\"type\": \"Rigidbody\", \"mass\": 2}]}",
  };
  for (const char* text : valid) {
    SCOPED_TRACE(text);
    Json got;
    std::string error;
    ASSERT_TRUE(ReadJson(text, got, &error)) << error;
    const Json want = Reference(text, false);
    // Json's == converts between kinds of number, so 1 equals 1.0. That is why the type and the
    // dumped text are compared as well.
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.type(), want.type());  // signed, unsigned and floating numbers stay apart
    EXPECT_EQ(got.dump(), want.dump());
  }
  // Comments, only when asked for.
  const char* commented = "// head\n{ /* a */ \"a\": 1, // tail\n \"b\": [2 /* in */, 3] } /**/";
  Json got;
  EXPECT_TRUE(ReadJson(commented, got, nullptr, true));
  EXPECT_EQ(got, Reference(commented, true));
  // Without the fourth argument a comment is a syntax error.
  EXPECT_FALSE(ReadJson(commented, got));
}

TEST(JsonReader, RefusesWhatJsonParseRefusesAndSaysWhere) {
  // The later strings cover lone surrogate escapes, a raw tab and bytes that are not valid UTF-8.
  // A text with nothing but a comment fails because no value is left.
  const char* invalid[] = {
      "", "   ", "{", "[1, 2", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a: 1}", "{'a': 1}", "[1 2]", "01", "-", "1.", ".5",
      "+1", "1e", "1e+", "1e400", "-1e400", "0x10", "NaN", "Infinity", "tru", "nul", "\"open", "\"bad \\x escape\"", "\"\\u12\"",
      "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"tab\there\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"", "\"\xFF\"", "[1] [2]", "{} x", "/* no end", "// only a comment",
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    // Checks the list itself: an entry that the reference accepted would not belong here.
    EXPECT_TRUE(Reference(text, true).is_discarded());
    // A value no input yields, so any write by a failed read shows.
    Json got = 7;
    std::string error;
    EXPECT_FALSE(ReadJson(text, got, &error, true));
    EXPECT_EQ(got, Json(7));  // untouched
    EXPECT_NE(error.find("line "), std::string::npos) << error;
  }
  std::string error;
  Json got;
  EXPECT_FALSE(ReadJson("{\n  \"a\": [1,\n  ]\n}", got, &error));
  // Both numbers count from one: the stray bracket follows two spaces on the third line. Finding
  // the text at position 0 means the message starts with it.
  EXPECT_EQ(error.rfind("line 3, column 3: ", 0), 0u) << error;
  // Deep nesting is refused, not walked to the end of the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(ReadJson(deep, got, &error));
  EXPECT_NE(error.find("nested too deep"), std::string::npos);
  // The limit itself is still allowed; only deeper nesting is refused.
  const std::string fine = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
  EXPECT_TRUE(ReadJson(fine, got, &error)) << error;
}

// Every file the game reads as JSON comes out the same through both readers.
TEST(JsonReader, EveryContentFileReadsAsWithJsonParse) {
  namespace fs = std::filesystem;
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(SC_TEST_CONTENT_DIR)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".json" && ext != ".clip" && ext != ".controller")) continue;
    SCOPED_TRACE(e.path().string());
    // Binary mode hands both readers the bytes as stored, line ends included.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Json got;
    std::string error;
    ASSERT_TRUE(ReadJson(ss.str(), got, &error, true)) << error;
    EXPECT_EQ(got.dump(), Reference(ss.str(), true).dump());
    ++files;
  }
  // Without this, a wrong or empty content folder would pass with nothing compared.
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace sc
