#pragma once
// Shared pieces of the local stand-ins: the JSON-lines record of what each one "sent", a queue
// of delayed callbacks run on game frames, and the files kept in the data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace sc {

// Appends one JSON object per line to <dataDir>/standins/<channel>.jsonl. Each record gets the
// frame number and the real time since start, so a person can follow what was sent and when.
class StandInRecord {
 public:
  // A record file that reaches this size is rotated to "<file>.1".
  static constexpr std::uintmax_t kMaxRecordFileBytes = std::uintmax_t(1) << 20;
  static void SetDataDir(const std::filesystem::path& dataDir);
  static std::filesystem::path FileOf(const std::string& channel);
  static void Append(const std::string& channel, Json record);
};

// Callbacks due after a delay in real (unscaled) seconds; run by Tick on the main thread, in the
// order they fall due (ties in the order they were scheduled).
class DelayQueue {
 public:
  void After(double seconds, std::function<void()> fn);
  void Tick(double dt);
  void Clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  double now() const { return now_; }

 private:
  struct Item {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  double now_ = 0;
  uint64_t seq_ = 0;
};

// A generator for one stand-in, derived from the engine seed so runs repeat.
std::mt19937_64 StandInRng(uint64_t seed, const char* service);
bool Chance(std::mt19937_64& rng, double probability);

// Masks a secret for logs and records: only its length and last four characters show.
std::string MaskSecret(const std::string& secret);

// Reads a JSON object kept in the data folder. A file that cannot be parsed is reported, renamed
// aside (never overwritten) and nullopt is returned; a missing file is nullopt without a report.
std::optional<Json> ReadDataFile(const std::filesystem::path& file, const char* what);
// Writes through a temporary file and a rename, so a crash never leaves half a file.
bool WriteDataFile(const std::filesystem::path& file, const Json& content);

}  // namespace sc
