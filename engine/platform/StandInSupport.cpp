#include "engine/platform/StandInSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace sc {

namespace {
std::filesystem::path& DataDir() {
  static std::filesystem::path d;
  return d;
}
}  // namespace

void StandInRecord::SetDataDir(const std::filesystem::path& dataDir) { DataDir() = dataDir; }

std::filesystem::path StandInRecord::FileOf(const std::string& channel) {
  return DataDir() / "standins" / (channel + ".jsonl");
}

void StandInRecord::Append(const std::string& channel, Json record) {
  if (DataDir().empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(DataDir() / "standins", ec);
  Json line = Json::object();
  line["frame"] = Time::frameCount();
  line["realtime"] = std::round(Time::unscaledTimeAsDouble() * 1000.0) / 1000.0;
  // Copied after the two stamps, so a field of the record named "frame" or "realtime" replaces the
  // stamp.
  for (auto& [k, v] : record.items()) line[k] = v;
  // Each record file is capped: past the limit it becomes "<channel>.jsonl.1" (replacing the
  // previous one) and a new file starts, so a long session keeps the latest records only.
  const std::filesystem::path file = FileOf(channel);
  // The size is tested before writing, so a file may pass the limit by its last record and is
  // rotated by the next Append. For a file that does not exist yet, ec is set and the rotation is
  // skipped.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size >= kMaxRecordFileBytes) {
    std::filesystem::path old = file;
    old += ".1";
    std::filesystem::rename(file, old, ec);
  }
  std::ofstream out(file, std::ios::app);
  if (!out) {
    // One flag for all channels: a folder that cannot be written gives one warning per run, not
    // one per record.
    static bool warned = false;
    if (!warned) Log::Warning(Str("[StandIn] cannot write ", FileOf(channel).string(), "; records are not kept"));
    warned = true;
    return;
  }
  // Compact output escapes line breaks inside strings, which keeps each record on one line.
  // Invalid UTF-8 is replaced, where the default handler would throw.
  out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void DelayQueue::After(double seconds, std::function<void()> fn) {
  // The delay counts from the time of the last Tick. A negative delay becomes 0 and falls due at
  // the next Tick.
  items_.push_back({now_ + std::max(0.0, seconds), seq_++, std::move(fn)});
}

void DelayQueue::Tick(double dt) {
  now_ += dt;
  // Callbacks may schedule more; take the due ones out first and run them in due order.
  std::vector<Item> due;
  for (auto it = items_.begin(); it != items_.end();) {
    // The small tolerance absorbs rounding in the summed time: ten ticks of 0.1 add up to just
    // under 1.0 and must still reach a callback due at 1.0.
    if (it->due <= now_ + 1e-9) {
      due.push_back(std::move(*it));
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  // The due items have already left items_, so callbacks may call After or Clear freely. What they
  // schedule waits for a later Tick, even with a delay of 0, and Clear does not stop the rest of
  // this batch.
  for (auto& i : due) i.fn();
}

std::mt19937_64 StandInRng(uint64_t seed, const char* service) {
  uint64_t h = 1469598103934665603ull;
  // Mixes the service name into a 64-bit number that wraps on overflow, so two services with the
  // same seed get different sequences.
  for (const char* p = service; *p; ++p) h = (h ^ uint8_t(*p)) * 1099511628211ull;
  std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32), uint32_t(h), uint32_t(h >> 32)};
  return std::mt19937_64(seq);
}

bool Chance(std::mt19937_64& rng, double probability) {
  // The certain cases draw no number, so a rate of 0 or 1 leaves the generator where it was.
  if (probability <= 0) return false;
  if (probability >= 1) return true;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < probability;
}

std::string MaskSecret(const std::string& secret) {
  if (secret.empty()) return "";
  // With 8 characters or fewer no tail is shown, as four would give away half or more.
  // "abcdefghij" becomes "***ghij (10 chars)".
  std::string tail = secret.size() > 8 ? secret.substr(secret.size() - 4) : "";
  return Str("***", tail, " (", secret.size(), " chars)");
}

std::optional<Json> ReadDataFile(const std::filesystem::path& file, const char* what) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  Json j = Json::parse(ss.str(), nullptr, false);
  // Parsing runs without exceptions and marks bad text as discarded. Valid JSON that is not an
  // object, such as a list, is set aside as well.
  if (!j.is_discarded() && j.is_object()) return j;
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = file;
  aside += Str(".damaged-", stamp);
  std::filesystem::rename(file, aside, ec);
  Log::Warning(Str("[", what, "] ", file.string(), " is damaged; it was moved to ", aside.filename().string(),
                   ec ? Str(" (rename failed: ", ec.message(), ")") : std::string(), " and defaults are used"));
  return std::nullopt;
}

bool WriteDataFile(const std::filesystem::path& file, const Json& content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  // The temporary file sits in the same folder because a rename replaces a file in one step only
  // within one file system.
  tmp += ".tmp";
  const std::string text = JsonText(content, 2);
  // Written, flushed to the disk, then renamed over the old file (and the folder flushed), so
  // a crash or power cut leaves the old file or the new one, never a torn one.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text or be interrupted by a signal, so the loop goes on
    // from the bytes already written.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) return false;
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The new file is already in place here, so a folder that cannot be opened or flushed does not
  // turn the result into a failure.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace sc
