#pragma once
// PlayerPrefs: int, float and string values under string keys, kept across runs.
//
// Reads and writes go to an in-memory cache. Changes are committed to the open store in one
// SQLite transaction by Save(), which the PrefsSystem calls at every frame end, on pause and on
// quit. Until a store is opened (no engine, e.g. unit tests of other modules) the cache is all
// there is. A key holds one type: reading it as another type gives the default.
// Main thread only.
#include <filesystem>
#include <string>

namespace sc {

enum class PrefsMode {
  Memory,    // no file: values live until Close or the end of the process
  File,      // committed to the SQLite file
  ReadOnly,  // values read from a file that cannot be written; changes stay in memory
};

class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Commits pending changes now, in one transaction. Failed commits stay pending and are retried.
  static void Save();

  // Opens the store at `file` (creating its folders), replacing the cache with its contents.
  // A damaged file is renamed aside and the store starts empty; a locked, read-only or newer
  // file is left alone and the store runs read-only in memory. Each case logs one line.
  static PrefsMode Open(const std::filesystem::path& file);
  // Saves, closes the file and empties the cache (back to an empty in-memory store).
  static void Close();
  static PrefsMode Mode();
  // Changes not committed yet (0 in memory and read-only modes).
  static size_t PendingCount();
};

}  // namespace sc
