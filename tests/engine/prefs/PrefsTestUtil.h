/*
 * Lets a preference test prepare a store, run a headless engine on it and check what reached the
 * disk without asking PlayerPrefs. FreshDataDir gives the folder, StartEngine points an engine at
 * it, and the remaining helpers read, write or list the files directly. FileRows returns an empty
 * map when the file cannot be opened or queried, so a missing row alone does not prove that the
 * file was read.
 */
#pragma once
// Helpers for preference tests: a fresh data folder per test and a direct look into the file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "EngineFixture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsSystem.h"

namespace sc::test {

inline std::filesystem::path FreshDataDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id keeps parallel checkouts running the same test apart.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("sealcast-prefs-" + std::to_string(::getpid())) / name;
  // Clears what an earlier run left behind. The returned path does not exist until somebody
  // creates it.
  std::filesystem::remove_all(dir);
  return dir;
}

inline std::unique_ptr<Engine> StartEngine(const std::filesystem::path& dataDir) {
  EngineConfig c = HeadlessConfig();
  c.dataDir = dataDir;
  auto e = std::make_unique<Engine>(c);
  e->Init();
  return e;
}

// Committed rows as "key" -> "kind:value", read with a separate connection.
inline std::map<std::string, std::string> FileRows(const std::filesystem::path& file) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  // Read-only without the create flag, so looking at a missing file does not bring one into being.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, quote(value) FROM prefs", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
            std::to_string(sqlite3_column_int(st, 1)) + ":" + reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
  }
  // SQLite wants the handle closed even when opening failed, so this stands outside the branch.
  sqlite3_close(db);
  return rows;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Files next to `file` whose names start with "<name>.damaged-".
inline std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  const std::string prefix = file.filename().string() + ".damaged-";
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string n = e.path().filename().string();
    // The -wal and -shm companions of a set-aside database are skipped, so one damaged store
    // counts once.
    if (n.rfind(prefix, 0) == 0 && n.find("-wal") == std::string::npos && n.find("-shm") == std::string::npos)
      out.push_back(e.path());
  }
  return out;
}

}  // namespace sc::test
