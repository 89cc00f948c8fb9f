// Save files that are damaged, foreign, newer, locked, busy or not writable.
#include <unistd.h>

#include "PrefsTestUtil.h"

namespace sc::test {

// Every test gets an emptied folder and closes PlayerPrefs at the end, because the store is
// reached through static calls and would otherwise stay open into the next test. The members are
// public so that the lambdas in the damage table can call MakeStore through a plain
// PrefsFileProblems reference, which protected access would refuse.
class PrefsFileProblems : public ::testing::Test {
 public:
  void SetUp() override {
    // FreshDataDir only clears the path and returns it. The folder must be made here because
    // SQLite does not create missing parent folders when it opens a file.
    dir_ = FreshDataDir();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { PlayerPrefs::Close(); }
  std::filesystem::path file() const { return dir_ / PrefsSystem::kFileName; }

  // A valid store holding `count` string values, closed cleanly.
  void MakeStore(int count) {
    PlayerPrefs::Open(file());
    // Values of 200 bytes make the file span several pages: 200 entries hold at least 40000 bytes,
    // well past the 8192 that the overwriting case asserts. The letter follows the index, so k1
    // holds 200 times 'b'.
    for (int i = 0; i < count; ++i) PlayerPrefs::SetString("k" + std::to_string(i), std::string(200, char('a' + i % 26)));
    PlayerPrefs::Close();
  }
  static void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    // A failed ASSERT leaves only this helper. The calling test goes on with the failure recorded.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }
  std::filesystem::path dir_;
};

// One way to spoil the file. The fixture is passed along so that a case can build a valid store
// first and then damage it.
struct Damage {
  const char* name;
  std::function<void(PrefsFileProblems&, const std::filesystem::path&)> make;
};

TEST_F(PrefsFileProblems, DamagedFileIsSetAsideReportedAndReplaced) {
  const std::vector<Damage> cases = {
      {"random bytes", [](auto&, auto& f) { WriteBytes(f, std::string("\x13\x37\xFF\x00garbage", 11) + std::string(5000, '\x5A')); }},
      {"text file", [](auto&, auto& f) { WriteBytes(f, "Coins=120\nLEVEL1=4\n"); }},
      {"truncated header", [](auto& t, auto& f) {
         t.MakeStore(50);
         std::string b = ReadBytes(f);
         // 60 bytes end inside the 100-byte header of an SQLite file.
         WriteBytes(f, b.substr(0, 60));
       }},
      {"pages overwritten", [](auto& t, auto& f) {
         t.MakeStore(200);
         std::string b = ReadBytes(f);
         ASSERT_GT(b.size(), 8192u);
         // The first 4096 bytes stay intact, so the file still starts with a proper SQLite header
         // and the damage lies behind it.
         for (size_t i = 4096; i < b.size(); ++i) b[i] = char(i * 131);
         WriteBytes(f, b);
       }},
      {"another program's table of the same name", [](auto&, auto& f) {
         // This file is sound SQLite, but its prefs table has the columns name and data where the
         // store uses key, kind and value.
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('x', 'y')", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"another program's database", [](auto&, auto& f) {
         // A sound database without any prefs table also has to be set aside, not taken over.
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE scores(v INTEGER); INSERT INTO scores VALUES(1)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one test, so the folder is emptied each time. A copy left by the previous
    // case would make the count below 2.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    c.make(*this, file());
    // The bytes are read before the engine starts, because afterwards a fresh file stands at this
    // path and the damaged one has a new name.
    const std::string original = ReadBytes(file());

    LogCapture log;
    auto e = StartEngine(dir_);
    EXPECT_EQ(log.Count("is damaged"), 1) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.Contains(file().string()));
    auto copies = DamagedCopies(file());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ReadBytes(copies[0]) == original) << "the damaged file is kept as it was";
    EXPECT_TRUE(log.Contains(copies[0].string()));

    // Starts from defaults on a fresh file that works.
    EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::File);
    EXPECT_FALSE(PlayerPrefs::HasKey("k0"));
    PlayerPrefs::SetInt("fresh", 1);
    // The first engine goes away before the second starts, so the value has to come back from the
    // replacement file. That file must also pass the check on opening, or a second damaged copy
    // would appear.
    e.reset();
    auto again = StartEngine(dir_);
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
    EXPECT_EQ(DamagedCopies(file()).size(), 1u);
  }
}

TEST_F(PrefsFileProblems, NewerFormatIsLeftUntouched) {
  MakeStore(3);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // user_version is an integer in the SQLite header that is left to applications. Only this
    // number changes, the tables stay readable, so the version alone must turn the file away.
    Exec(db, "PRAGMA user_version=7");
    sqlite3_close(db);
  }
  const std::string before = ReadBytes(file());
  LogCapture log;
  {
    auto e = StartEngine(dir_);
    EXPECT_EQ(log.Count("newer than this build"), 1);
    EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::Memory);
    EXPECT_FALSE(PlayerPrefs::HasKey("k0"));
    PlayerPrefs::SetInt("k0", 5);  // usable for this run
    EXPECT_EQ(PlayerPrefs::GetInt("k0"), 5);
    // A frame end and the engine's destruction at the end of this scope both pass before the bytes
    // are compared.
    e->RunFrame(Engine::kHeadlessFrame);
  }
  EXPECT_TRUE(ReadBytes(file()) == before) << "the file is not written";
  EXPECT_TRUE(DamagedCopies(file()).empty());
}

TEST_F(PrefsFileProblems, FileLockedByAnotherProgramRunsFromMemory) {
  MakeStore(3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  // The mode has to be set before the transaction, so that the lock taken by the write outlives
  // the COMMIT until this connection closes.
  Exec(other, "PRAGMA locking_mode=EXCLUSIVE");
  Exec(other, "BEGIN EXCLUSIVE");
  Exec(other, "INSERT OR REPLACE INTO prefs VALUES('other', 0, 1)");
  Exec(other, "COMMIT");  // exclusive locking mode keeps the lock after the commit

  LogCapture log;
  {
    auto e = StartEngine(dir_);
    EXPECT_EQ(log.Count("locked by another program"), 1) << ::testing::PrintToString(log.lines());
    // The test only demands that the file is not in use as a normal store, and does not fix which
    // other mode is chosen.
    EXPECT_NE(PlayerPrefs::Mode(), PrefsMode::File);
    PlayerPrefs::SetInt("mine", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("mine"), 1);
    e->RunFrame(Engine::kHeadlessFrame);
  }
  // Closing releases the lock. FileRows opens its own connection and would return an empty map
  // while the file is locked, which would make the check for "mine" pass for the wrong reason.
  sqlite3_close(other);
  EXPECT_TRUE(DamagedCopies(file()).empty());
  auto rows = FileRows(file());
  EXPECT_EQ(rows.count("mine"), 0u);
  EXPECT_EQ(rows.count("other"), 1u);
  EXPECT_EQ(rows.count("k2"), 1u);
}

// A writer holding the file during a frame end delays the commit; nothing is lost or blocked.
TEST_F(PrefsFileProblems, BusyFileRetriesAtTheNextFrameEnd) {
  auto e = StartEngine(dir_);
  PlayerPrefs::SetInt("a", 1);
  // This commits a=1 first, so the values held back later are a change to an existing row and a
  // new row.
  e->RunFrame(Engine::kHeadlessFrame);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything, so the engine's
  // commits fail until the ROLLBACK.
  Exec(other, "BEGIN IMMEDIATE");
  LogCapture log;
  PlayerPrefs::SetInt("a", 2);
  PlayerPrefs::SetInt("b", 3);
  e->RunFrame(Engine::kHeadlessFrame);
  e->RunFrame(Engine::kHeadlessFrame);
  // Two frame ends have failed and both keys still wait: a with its new value 2, and b.
  EXPECT_EQ(PlayerPrefs::PendingCount(), 2u);
  EXPECT_EQ(log.Count("is busy"), 1) << "reported once, not every frame";
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
  Exec(other, "ROLLBACK");
  sqlite3_close(other);

  e->RunFrame(Engine::kHeadlessFrame);
  EXPECT_EQ(PlayerPrefs::PendingCount(), 0u);
  // FileRows writes kind and value as "kind:value", so "0:2" is kind 0 with the integer 2.
  EXPECT_EQ(FileRows(file()), (std::map<std::string, std::string>{{"a", "0:2"}, {"b", "0:3"}}));
}

TEST_F(PrefsFileProblems, DataFolderThatCannotBeCreatedRunsFromMemory) {
  // No folder can be created below a regular file, whatever rights the user has, so this works for
  // root too.
  WriteBytes(dir_ / "blocker", "a file where a folder should be");
  LogCapture log;
  EngineConfig c = HeadlessConfig();
  c.dataDir = dir_ / "blocker" / "data";
  Engine e(c);
  e.Init();
  EXPECT_EQ(log.Count("cannot create the folder"), 1);
  EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::Memory);
  PlayerPrefs::SetInt("x", 1);
  e.RunFrame(Engine::kHeadlessFrame);
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

TEST_F(PrefsFileProblems, ReadOnlyFileKeepsItsValuesAndIsNotWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
  MakeStore(3);
  // This replaces all permission bits, leaving the owner able to read and nobody able to write.
  std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
  const std::string before = ReadBytes(file());
  LogCapture log;
  {
    auto e = StartEngine(dir_);
    EXPECT_EQ(log.Count("not writable"), 1);
    EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::ReadOnly);
    EXPECT_EQ(PlayerPrefs::GetString("k1"), std::string(200, 'b'));
    // The key already exists in the file as a string, so a write that got through would change the
    // bytes compared below.
    PlayerPrefs::SetInt("k1", 9);
    e->RunFrame(Engine::kHeadlessFrame);
  }
  std::filesystem::permissions(file(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(ReadBytes(file()) == before) << "the file is not written";
}

TEST_F(PrefsFileProblems, RowsOfUnknownKindAreIgnoredAndKept) {
  MakeStore(1);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // Three rows that do not fit: an unknown kind 9, text under the integer kind 0, and
    // 9000000000, which is above the 32-bit limit of 2147483647. Together they must give a single
    // log line.
    Exec(db, "INSERT INTO prefs VALUES('future', 9, x'00ff'), ('badint', 0, 'text'), ('big', 0, 9000000000)");
    sqlite3_close(db);
  }
  LogCapture log;
  {
    auto e = StartEngine(dir_);
    EXPECT_EQ(log.Count("entries it cannot read"), 1);
    EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::File);
    EXPECT_TRUE(PlayerPrefs::HasKey("k0"));
    EXPECT_FALSE(PlayerPrefs::HasKey("future"));
    EXPECT_EQ(PlayerPrefs::GetInt("big", -1), -1);
    // A real write goes to the same file, to show that saving a new key does not drop the rows
    // that were skipped on loading.
    PlayerPrefs::SetInt("new", 1);
  }
  auto rows = FileRows(file());
  EXPECT_EQ(rows.count("future"), 1u);
  EXPECT_EQ(rows.count("badint"), 1u);
  EXPECT_EQ(rows.count("new"), 1u);
}

}  // namespace sc::test
