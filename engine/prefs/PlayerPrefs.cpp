/*
 * Keeps preferences in a map in memory and saves the changes to an SQLite file. The PlayerPrefs
 * functions work on one shared Store: getters read its cache, setters change the cache and note
 * the key as dirty, and Save writes the dirty keys in one transaction. Open chooses the mode: File
 * saves changes, ReadOnly starts from the stored values but saves nothing, and Memory has no file
 * behind it. Before Open and after Close the store runs in Memory mode. Nothing here takes a lock,
 * so calls from several threads need one outside.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/core/Log.h"

namespace sc {
namespace {

// Stored in PRAGMA user_version; a file with a higher number was written by a newer build.
constexpr int kFormatVersion = 1;
// These numbers are stored in the kind column, so changing one would make existing saves
// unreadable or misread.
enum Kind : int { KindInt = 0, KindFloat = 1, KindString = 2 };

using Value = std::variant<int, float, std::string>;

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// A missing file counts as 0 bytes, so callers need no separate test for existence.
std::uintmax_t SizeOr0(const std::filesystem::path& p) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : n;
}

// "file:" URI of a path, for SQLite's URI parameters.
std::string FileUri(const std::filesystem::path& p) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : std::filesystem::absolute(p).string()) {
    // A raw '?' would start the URI parameters, '#' would end the path and '%' would be decoded. A
    // space, 0x20, becomes "%20" from hex[2] and hex[0].
    if (c == '?' || c == '#' || c == '%' || c <= 0x20 || c >= 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// Name for a file set aside: "<file>.damaged-YYYYMMDD-HHMMSS", with a counter if taken.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path base = file.string() + ".damaged-" + stamp;
  std::filesystem::path candidate = base;
  std::error_code ec;
  // The stamp is exact to the second, so a second file set aside within the same second gets "-1",
  // the next "-2".
  for (int i = 1; std::filesystem::exists(candidate, ec); ++i) candidate = base.string() + "-" + std::to_string(i);
  return candidate;
}

// The cache holds the current values and dirty holds only key names. A dirty key that is not in
// the cache therefore stands for a deletion.
class Store {
 public:
  std::unordered_map<std::string, Value> cache;
  std::unordered_set<std::string> dirty;  // keys changed since the last commit
  bool clearAll = false;                  // DeleteAll since the last commit
  PrefsMode mode = PrefsMode::Memory;

  // Closes the database without committing, so pending changes need a Save or Close before the
  // program ends.
  ~Store() { CloseDb(); }

  void MarkDirty(const std::string& key) {
    // In the other modes no commit will write the key, so there is nothing to remember.
    if (mode == PrefsMode::File) dirty.insert(key);
  }

  PrefsMode Open(const std::filesystem::path& file) {
    // The old file is committed and closed while path_ still names it, because messages and
    // recovery during that commit use path_.
    Close();
    path_ = file;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      Log::Error(Str("prefs: cannot create the folder ", PathText(file.parent_path()), " (", ec.message(),
                     "); preferences are kept in memory and will not be saved"));
      return mode = PrefsMode::Memory;
    }
    return OpenFile(true);
  }

  void Close() {
    // Must come before the rest: the commit needs the open database, the cache and the dirty keys
    // that the next lines drop.
    Commit();
    CloseDb();
    cache.clear();
    dirty.clear();
    clearAll = false;
    mode = PrefsMode::Memory;
    busyReported_ = false;
    failureReported_ = false;
  }

  // A DeleteAll counts as one change: DeleteAll followed by setting two keys gives 3.
  size_t Pending() const { return mode == PrefsMode::File ? dirty.size() + (clearAll ? 1 : 0) : 0; }

  // Writes all pending changes or none. The dirty set is cleared only after COMMIT succeeds, so a
  // failed attempt still knows what to write next time.
  void Commit() {
    if (mode != PrefsMode::File || !db_) {
      dirty.clear();
      clearAll = false;
      return;
    }
    if (dirty.empty() && !clearAll) return;
    // IMMEDIATE takes the write lock at once, so another writer is noticed here, before any row is
    // changed.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = WritePending();
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      dirty.clear();
      clearAll = false;
      busyReported_ = failureReported_ = false;
      return;
    }
    // Copied before the rollback, which would replace the connection's error message.
    std::string why = sqlite3_errmsg(db_);
    // Autocommit is off only inside a transaction. If BEGIN failed, or SQLite has already rolled
    // back by itself, there is nothing to undo.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    HandleCommitFailure(rc, why);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::filesystem::path path_;
  bool busyReported_ = false;
  bool failureReported_ = false;
  bool recovering_ = false;  // a commit into a freshly set-aside file fails once, not forever

  // Can be called in any state, even twice: the pointers are reset to null, and finalizing a null
  // statement does nothing. The statements go first because they belong to the connection.
  void CloseDb() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  static bool IsDamage(int rc) {
    // Extended result codes keep the basic code in the low byte, so 267, a special case of
    // corruption, becomes 11, SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  }
  static bool IsNotWritable(int rc) {
    rc &= 0xff;
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_AUTH;
  }
  static bool IsLocked(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
  }

  // Runs one statement that returns at most one integer; SQLITE_OK and `out` on success.
  int QueryInt(const char* sql, int& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int(st, 0);
        // A row means success here. A query without rows also gives SQLITE_OK but leaves out as
        // the caller set it.
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(st);
    return rc;
  }

  // "ok" from quick_check, or the first problem it names.
  int QuickCheck(std::string& problem) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      // If no row comes back, problem stays empty. OpenFile treats everything but "ok" as damage,
      // so that case does not pass as healthy.
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        problem = t ? reinterpret_cast<const char*>(t) : "";
        for (char& c : problem)
          if (c == '\n' || c == '\r') c = ' ';  // the report stays one log line
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(st);
    return rc;
  }

  // Journal files left behind without write permission (by a run on a read-only save: SQLite
  // gives them the save's mode) would make every later run read-only; they are ours to fix.
  void RestoreSideFiles() {
    // When the save itself is not writable, its journal files are left as they are and the open
    // goes on to the read-only path.
    if (access(PathText(path_).c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
      const std::filesystem::path side = path_.string() + suffix;
      std::error_code ec;
      if (!std::filesystem::exists(side, ec) || access(PathText(side).c_str(), W_OK) == 0) continue;
      std::filesystem::permissions(side, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
      if (!ec) Log::Info(Str("prefs: ", PathText(side), " was left read-only; it is writable again"));
    }
  }

  // Opens path_ in steps: checks that write no preferences first, then the table setup, then
  // loading. mayRecover is true on the first try; Damaged passes false when it opens the fresh
  // file, so recovery cannot repeat without end.
  PrefsMode OpenFile(bool mayRecover) {
    std::error_code ec;
    const bool present = std::filesystem::exists(path_, ec);
    // In WAL mode a first commit may sit in "-wal" with the main file still empty.
    const bool walData = SizeOr0(path_.string() + "-wal") > 0;
    // Tells a save with content from a new or empty one. A main file of 0 bytes with a filled
    // "-wal" counts as existing; with no "-wal" data it is treated as cut short.
    const bool existed = present && (SizeOr0(path_) > 0 || walData);
    if (present && !existed && mayRecover) return Damaged("the file is empty (0 bytes), a save that was cut short", true);
    RestoreSideFiles();
    int rc = sqlite3_open_v2(PathText(path_).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
    // From here on result codes may carry extra bits, which the Is... helpers mask off.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 200);  // start-up may wait briefly for another writer

    // SQLite can fall back to a read-only connection when write access is refused and still report
    // success, so the state has to be asked for.
    if (sqlite3_db_readonly(db_, "main") == 1 || (existed && access(PathText(path_).c_str(), W_OK) != 0))
      return OpenReadOnly("the file cannot be written");

    // A new database answers 0, which is below kFormatVersion and leads to the version being
    // written further down.
    int version = 0;
    rc = QueryInt("PRAGMA user_version", version);
    if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
    if (version > kFormatVersion) {
      CloseDb();
      Log::Warning(Str("prefs: ", PathText(path_), " has format ", version, ", newer than this build's ", kFormatVersion,
                       "; the file is left untouched and preferences start from defaults in memory"));
      return mode = PrefsMode::Memory;
    }
    if (existed) {
      std::string problem;
      rc = QuickCheck(problem);
      if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
      if (problem != "ok") return Damaged(problem, mayRecover);
      // Checked before anything is written, so another program's database is never modified.
      int objects = 0;
      rc = QueryInt("SELECT count(*) FROM sqlite_master", objects);
      if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
      // A database without any objects may still receive the table. One with objects must already
      // have prefs with these three columns; preparing the query proves that without running it,
      // and an error goes to Fallback.
      if (objects > 0) {
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
      }
    }
    char* err = nullptr;
    // The value column has no declared type, so SQLite keeps each value as it was bound. The
    // string "12" stays text and passes the type check in Load.
    rc = sqlite3_exec(db_,
                      "PRAGMA journal_mode=WAL;"
                      "PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                      " WITHOUT ROWID;",
                      nullptr, nullptr, &err);
    std::string why = err ? err : "";
    sqlite3_free(err);
    if (rc != SQLITE_OK) return Fallback(rc, mayRecover, why);

    // Written only after the table exists. A stop in between leaves the old number, and the next
    // start repeats both steps without harm, since the table is created only if missing.
    if (version != kFormatVersion) {
      rc = sqlite3_exec(db_, Str("PRAGMA user_version=", kFormatVersion).c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
    }
    rc = Load();
    if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
    // Both statements are prepared once and reused by each commit until CloseDb finalizes them.
    rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &upsert_,
                            nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr);
    if (rc != SQLITE_OK) return Fallback(rc, mayRecover);
    // Frame-end commits never wait: a busy file is retried at the next frame end.
    sqlite3_busy_timeout(db_, 0);
    return mode = PrefsMode::File;
  }

  // Decides what a failed open means: damage, a file we may not write, or a lock.
  PrefsMode Fallback(int rc, bool mayRecover, std::string why = {}) {
    // The message is taken before any branch closes the connection that holds it.
    if (why.empty()) why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (IsDamage(rc)) return Damaged(why, mayRecover);
    // A lock that outlasts the 200 ms wait makes the whole session read-only; the file is not
    // tried again until the next Open.
    if (IsLocked(rc)) return OpenReadOnly("it is locked by another program (" + why + ")");
    if (IsNotWritable(rc)) return OpenReadOnly("it cannot be written (" + why + ")");
    // A readable file whose tables are not ours (another program's database) counts as damaged.
    if ((rc & 0xff) == SQLITE_ERROR) return Damaged("unexpected contents: " + why, mayRecover);
    CloseDb();
    Log::Error(Str("prefs: cannot open ", PathText(path_), " (", why,
                   "); preferences are kept in memory and will not be saved"));
    return mode = PrefsMode::Memory;
  }

  // The damaged file (and its journal files) are renamed aside; never overwritten in place.
  PrefsMode Damaged(const std::string& why, bool mayRecover) {
    // The connection must be closed before its file is renamed.
    CloseDb();
    if (!mayRecover) {
      Log::Error(Str("prefs: ", PathText(path_), " is still unusable after being set aside (", why,
                     "); preferences are kept in memory and will not be saved"));
      return mode = PrefsMode::Memory;
    }
    const std::filesystem::path aside = DamagedName(path_);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    // When the rename fails, the store does not open the file again, so the damaged data stays as
    // it is.
    if (ec) {
      Log::Error(Str("prefs: ", PathText(path_), " is damaged (", why, ") and could not be moved aside (", ec.message(),
                     "); it is left untouched and preferences are kept in memory"));
      return mode = PrefsMode::Memory;
    }
    // A leftover "-wal" would be taken for the journal of the new file, as SQLite finds it by
    // name. The moved files keep matching names, so the damaged set stays together.
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path side = path_.string() + suffix;
      std::error_code sideEc;
      if (std::filesystem::exists(side, sideEc)) std::filesystem::rename(side, aside.string() + suffix, sideEc);
    }
    Log::Error(Str("prefs: ", PathText(path_), " is damaged (", why, "); moved aside to ", PathText(aside),
                   " and starting from defaults"));
    cache.clear();
    return OpenFile(false);
  }

  // Reads what can be read without writing anything, then runs from memory.
  PrefsMode OpenReadOnly(const std::string& why) {
    // A failed open may have left a connection or part of the values behind; both are dropped
    // before the second try.
    CloseDb();
    cache.clear();
    bool loaded = false;
    // Without a write-ahead log to replay, the file is read as immutable: nothing is created
    // beside it (a read-only folder cannot take journal files, and leftovers would outlive us).
    const bool walData = SizeOr0(path_.string() + "-wal") > 0;
    const std::string uri = FileUri(path_) + (walData ? "" : "?immutable=1");
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db_, 200);
      int version = 0;
      // The tests run from left to right, so a file of a newer format is refused before its rows
      // are read.
      loaded = QueryInt("PRAGMA user_version", version) == SQLITE_OK && version <= kFormatVersion && Load() == SQLITE_OK;
    }
    CloseDb();
    if (!loaded) cache.clear();
    Log::Warning(Str("prefs: ", PathText(path_), " is not writable: ", why, "; running read-only from memory",
                     loaded ? " with its stored values" : " from defaults", ", changes will not be saved"));
    // In both modes setters still change the cache, but MarkDirty ignores the keys, so nothing is
    // queued for saving.
    return mode = loaded ? PrefsMode::ReadOnly : PrefsMode::Memory;
  }

  // Fills the cache from the table. A row with an unexpected kind or type is skipped and counted,
  // while a database error drops everything read so far and is returned.
  int Load() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // Read as bytes with a length, so a key with a zero byte inside stays whole. An empty value
      // may come back as a null pointer, which is replaced by "".
      const void* k = sqlite3_column_blob(st, 0);
      std::string key(static_cast<const char*>(k ? k : ""), size_t(sqlite3_column_bytes(st, 0)));
      const int kind = sqlite3_column_int(st, 1);
      const int type = sqlite3_column_type(st, 2);
      if (kind == KindInt && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        // Stored integers have 64 bits: 3000000000 is above the int limit of 2147483647 and is
        // skipped, not cut down to a wrong number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          ++skipped;
          continue;
        }
        cache[key] = int(v);
      } else if (kind == KindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        cache[key] = float(sqlite3_column_double(st, 2));
      } else if (kind == KindFloat && type == SQLITE_NULL) {
        cache[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
      } else if (kind == KindString && type == SQLITE_TEXT) {
        const void* v = sqlite3_column_blob(st, 2);
        cache[key] = std::string(static_cast<const char*>(v ? v : ""), size_t(sqlite3_column_bytes(st, 2)));
      } else {
        ++skipped;
      }
    }
    sqlite3_finalize(st);
    // The loop ends with SQLITE_DONE only when all rows were read; with another code the cache
    // could be incomplete.
    if (rc != SQLITE_DONE) {
      cache.clear();
      return rc;
    }
    if (skipped > 0)
      Log::Warning(Str("prefs: ", PathText(path_), " holds ", skipped,
                       " entries it cannot read (unknown kind or value); they are ignored and left in the file"));
    return SQLITE_OK;
  }

  int WritePending() {
    // The table is emptied before the dirty keys are written, so values set after a DeleteAll
    // survive it.
    if (clearAll) {
      int rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
    for (const std::string& key : dirty) {
      auto it = cache.find(key);
      // Missing from the cache means deleted since the last commit. Both statements take the key
      // as parameter 1, so one bind call serves either.
      sqlite3_stmt* st = it == cache.end() ? erase_ : upsert_;
      // SQLITE_STATIC makes SQLite use the string without copying it. That holds because neither
      // dirty nor the cache changes before the statement has run.
      sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
      if (it != cache.end()) {
        const Value& v = it->second;
        if (auto* i = std::get_if<int>(&v)) {
          sqlite3_bind_int(st, 2, KindInt);
          sqlite3_bind_int64(st, 3, *i);
        } else if (auto* f = std::get_if<float>(&v)) {
          sqlite3_bind_int(st, 2, KindFloat);
          // A double holds every float value exactly, so the number returns unchanged when Load
          // narrows it again.
          sqlite3_bind_double(st, 3, double(*f));
        } else {
          const std::string& s = std::get<std::string>(v);
          sqlite3_bind_int(st, 2, KindString);
          sqlite3_bind_text(st, 3, s.data(), int(s.size()), SQLITE_STATIC);
        }
      }
      int rc = sqlite3_step(st);
      // The statement must be reset before its next use. The result of the step is already in rc,
      // and clearing the bindings drops the pointers into the cache.
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
  }

  // Decides what becomes of the pending changes. A lock or an unknown error keeps them for the
  // next commit, damage moves all values to a fresh file, and a file that became read-only drops
  // the pending list but keeps the cache.
  void HandleCommitFailure(int rc, const std::string& why) {
    if (IsLocked(rc)) {
      if (!busyReported_)
        Log::Warning(Str("prefs: ", PathText(path_), " is busy (", why, "); changes are kept and retried"));
      busyReported_ = true;
      return;
    }
    if (IsDamage(rc) && !recovering_) {
      // The cache holds every value: set the file aside and write them all to a fresh one.
      auto keep = std::move(cache);
      // Damaged clears the cache and opens a new file, which is why the values were moved out
      // first and are put back afterwards.
      CloseDb();
      Damaged(why, true);
      cache = std::move(keep);
      dirty.clear();
      // The new file is empty, so every cached key must be written, not just the changed ones. If
      // no file could be opened, the values live on in memory.
      if (mode == PrefsMode::File) {
        for (auto& [k, v] : cache) dirty.insert(k);
        clearAll = false;
        // If this commit also meets damage, the flag sends it to the plain error report below
        // instead of setting files aside again.
        recovering_ = true;
        Commit();
        recovering_ = false;
      }
      return;
    }
    if ((rc & 0xff) == SQLITE_READONLY) {
      CloseDb();
      mode = PrefsMode::ReadOnly;
      dirty.clear();
      clearAll = false;
      Log::Warning(Str("prefs: ", PathText(path_), " became read-only (", why,
                       "); running from memory, changes will not be saved"));
      return;
    }
    // Reached by errors such as a full disk. The flag keeps a retry at each commit from logging
    // again until one succeeds.
    if (!failureReported_)
      Log::Error(Str("prefs: could not save to ", PathText(path_), " (", why, "); changes are kept and retried"));
    failureReported_ = true;
  }
};

// Built on first use, so preferences work even when called before Open.
Store& S() {
  static Store store;
  return store;
}

// Returns null when the key is missing and also when it holds another type: after SetInt, GetFloat
// gives its default. The pointer is into the cache, so it must be used before the entry changes.
template <class T>
const T* Find(const std::string& key) {
  auto& c = S().cache;
  auto it = c.find(key);
  return it == c.end() ? nullptr : std::get_if<T>(&it->second);
}

// Stores the value and marks the key only when something changed. A value of another type under
// the same key counts as a change and replaces the old one.
template <class T>
void Put(const std::string& key, T value) {
  auto& c = S().cache;
  auto it = c.find(key);
  if (it != c.end()) {
    const T* old = std::get_if<T>(&it->second);
    // Unchanged values cost no write (NaN never equals itself, so compare bits for floats).
    if (old) {
      if constexpr (std::is_same_v<T, float>) {
        // Comparing bits also means that 0.0 and -0.0 count as different and are written.
        if (std::memcmp(old, &value, sizeof value) == 0) return;
      } else if (*old == value) {
        return;
      }
    }
    it->second = std::move(value);
  } else {
    c.emplace(key, std::move(value));
  }
  S().MarkDirty(key);
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}
void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : defaultValue;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

// True for a value of any type, so a getter of another type can still return its default.
bool PlayerPrefs::HasKey(const std::string& key) { return S().cache.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
  // Deleting a key that the cache does not hold queues nothing.
  if (S().cache.erase(key) > 0) S().MarkDirty(key);
}

void PlayerPrefs::DeleteAll() {
  Store& s = S();
  s.cache.clear();
  // Earlier changes need no writing any more, as the clear covers them. Keys set from now on are
  // collected again and written after it.
  s.dirty.clear();
  s.clearAll = s.mode == PrefsMode::File;
}

// Without pending changes this returns before it touches the file, so it can be called often.
void PlayerPrefs::Save() { S().Commit(); }
PrefsMode PlayerPrefs::Open(const std::filesystem::path& file) { return S().Open(file); }
void PlayerPrefs::Close() { S().Close(); }
PrefsMode PlayerPrefs::Mode() { return S().mode; }
size_t PlayerPrefs::PendingCount() { return S().Pending(); }

}  // namespace sc
