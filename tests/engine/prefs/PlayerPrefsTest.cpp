// PlayerPrefs values, types and persistence through the engine's frame-end commits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "PrefsTestUtil.h"

namespace sc::test {

// PlayerPrefs is static state shared by the whole process. Closing it on both sides of a test
// empties the cache, so no value leaks in from or out to another test.
class PlayerPrefsMemory : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::Close(); }
  void TearDown() override { PlayerPrefs::Close(); }
};

TEST_F(PlayerPrefsMemory, WorksWithoutAnEngineAndKeepsOneTypePerKey) {
  EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::Memory);
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins", 7), 7);
  // A missing key gives the caller's default whatever the type asked for; without one, GetInt
  // gives 0.
  EXPECT_EQ(PlayerPrefs::GetString("Coins", "none"), "none");

  PlayerPrefs::SetInt("Coins", 120);
  EXPECT_TRUE(PlayerPrefs::HasKey("Coins"));
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 120);
  // Another type's getter gives its default, not a conversion.
  EXPECT_EQ(PlayerPrefs::GetFloat("Coins", -1.0f), -1.0f);
  EXPECT_EQ(PlayerPrefs::GetString("Coins", "d"), "d");

  // Setting another type replaces the value and its type.
  PlayerPrefs::SetString("Coins", "many");
  // A key has one value, not one per type: the int 120 is gone, so the default -5 comes back.
  EXPECT_EQ(PlayerPrefs::GetInt("Coins", -5), -5);
  EXPECT_EQ(PlayerPrefs::GetString("Coins"), "many");

  PlayerPrefs::SetFloat("percentGo", 0.25f);
  PlayerPrefs::DeleteKey("Coins");
  // Deleting a key that was never set does nothing.
  PlayerPrefs::DeleteKey("never-set");
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
  EXPECT_TRUE(PlayerPrefs::HasKey("percentGo"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("percentGo"));
  PlayerPrefs::Save();  // nothing to save to, must be harmless
  EXPECT_EQ(PlayerPrefs::PendingCount(), 0u);
}

// Keeps only the folder; each test holds its engine in a local variable, which is destroyed before
// TearDown closes the prefs.
class PlayerPrefsEngine : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = FreshDataDir(); }
  void TearDown() override { PlayerPrefs::Close(); }
  std::filesystem::path file() const { return dir_ / PrefsSystem::kFileName; }
  std::filesystem::path dir_;
};

TEST_F(PlayerPrefsEngine, ValuesSurviveARestartExactly) {
  const std::string utf8 = "caf\xC3\xA9 \xE2\x9C\xA8 \xF0\x9F\x90\xB1";
  // The explicit length keeps the bytes after the embedded NUL, which a plain C string would cut
  // off at "a".
  const std::string withNul("a\0b", 3);
  // Quotes, a semicolon and SQL words, used below as both key and value: they must be stored as
  // data and never run as part of a statement.
  const std::string json = R"({"max":0.5,"q":"it's \"quoted\"; DROP TABLE prefs;--"})";
  {
    auto e = StartEngine(dir_);
    EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::File);
    EXPECT_TRUE(std::filesystem::exists(file()));
    PlayerPrefs::SetInt("LEVEL1", 42);
    PlayerPrefs::SetInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::SetInt("max", std::numeric_limits<int>::max());
    PlayerPrefs::SetFloat("f", 0.1f);
    PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetString("utf8", utf8);
    PlayerPrefs::SetString("nul", withNul);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::SetString(json, json);  // keys are data too
    PlayerPrefs::SetInt("", 3);
    // The end of the frame commits the batch. Leaving the scope then destroys the engine and
    // closes the store.
    e->RunFrame(Engine::kHeadlessFrame);
  }
  EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::Memory);
  EXPECT_FALSE(PlayerPrefs::HasKey("LEVEL1")) << "closing the store empties the cache";

  auto e = StartEngine(dir_);
  EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 42);
  EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN is not equal to itself, so EXPECT_EQ cannot be used. The default of 1.0 makes a lost value
  // fail the check.
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 1.0f)));
  EXPECT_EQ(PlayerPrefs::GetString("utf8"), utf8);
  EXPECT_EQ(PlayerPrefs::GetString("nul"), withNul);
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  // The default "x" tells a stored empty string from a missing key.
  EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
  EXPECT_EQ(PlayerPrefs::GetString(json), json);
  EXPECT_EQ(PlayerPrefs::GetInt(""), 3);
  // The type is stored along with the value, so a float read as a string still gives the default
  // after a restart.
  EXPECT_EQ(PlayerPrefs::GetString("f", "not a string"), "not a string");
}

TEST_F(PlayerPrefsEngine, WritesAreCommittedAtFrameEndInOneBatch) {
  auto e = StartEngine(dir_);
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::SetInt("b", 3);
  // Pending changes are counted by key, not by call: three sets on two keys give 2, and only the
  // last value of "b" is written.
  EXPECT_EQ(PlayerPrefs::PendingCount(), 2u);
  EXPECT_TRUE(FileRows(file()).empty()) << "nothing reaches the file during the frame";
  e->RunFrame(Engine::kHeadlessFrame);
  EXPECT_EQ(PlayerPrefs::PendingCount(), 0u);
  // FileRows shows each row as type:value, where type 0 is an int and 1 a float.
  EXPECT_EQ(FileRows(file()), (std::map<std::string, std::string>{{"a", "0:1"}, {"b", "0:3"}}));

  // Setting the same value again is not a change.
  PlayerPrefs::SetInt("a", 1);
  EXPECT_EQ(PlayerPrefs::PendingCount(), 0u);

  // Delete everything, then write within the same frame: only the new key remains.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetString("c", "x");
  // Set and deleted within one frame, "c" never reaches the file. "a" and "b", committed earlier,
  // go with DeleteAll.
  PlayerPrefs::DeleteKey("c");
  PlayerPrefs::SetFloat("d", 1.5f);
  e->RunFrame(Engine::kHeadlessFrame);
  EXPECT_EQ(FileRows(file()), (std::map<std::string, std::string>{{"d", "1:1.5"}}));
}

TEST_F(PlayerPrefsEngine, SaveQuitAndPauseCommitWithoutAFrameEnd) {
  auto e = StartEngine(dir_);
  PlayerPrefs::SetInt("saved", 1);
  PlayerPrefs::Save();
  EXPECT_EQ(FileRows(file()).count("saved"), 1u);

  PlayerPrefs::SetInt("paused", 1);
  // Pausing commits at once, as the check runs before any frame does.
  e->SetApplicationPaused(true);
  EXPECT_EQ(FileRows(file()).count("paused"), 1u);
  e->SetApplicationPaused(false);

  PlayerPrefs::SetInt("quit", 1);
  e.reset();  // Shutdown: quit notification, then the systems
  EXPECT_EQ(FileRows(file()).count("quit"), 1u);
}

TEST_F(PlayerPrefsEngine, JournalIsWriteAhead) {
  auto e = StartEngine(dir_);
  PlayerPrefs::SetInt("a", 1);
  e->RunFrame(Engine::kHeadlessFrame);
  // Checked while the engine is still open, because SQLite normally removes the -wal file when the
  // last connection closes.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.sqlite-wal"));
  sqlite3* db = nullptr;
  // A second, read-only connection can see the mode because WAL is stored in the database file
  // itself, not set for each connection.
  ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  // The statement must be finalized first; sqlite3_close refuses to close a connection that still
  // has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// A process killed between frames keeps every committed frame and loses only the frame in progress.
TEST_F(PlayerPrefsEngine, KillBetweenFramesLosesOnlyThatFramesWrites) {
  std::filesystem::create_directories(dir_);
  // The fork comes before this process opens the store, as an SQLite connection must not be
  // carried across a fork. The child writes and dies, then the parent opens the same file.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto e = StartEngine(dir_);
    for (int i = 0; i < 5; ++i) {
      PlayerPrefs::SetInt("frame", i);
      PlayerPrefs::SetString("frame" + std::to_string(i), "done");
      e->RunFrame(Engine::kHeadlessFrame);
    }
    // Overwrites a committed key and adds a new one, both only pending when the process dies.
    PlayerPrefs::SetInt("frame", 99);
    PlayerPrefs::SetString("lost", "yes");
    // SIGKILL cannot be caught, so no destructor or Shutdown runs that could still commit the
    // pending writes.
    kill(getpid(), SIGKILL);
    _exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Proves the child died by the signal; an earlier crash or a normal exit would make the checks
  // below meaningless.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  auto e = StartEngine(dir_);
  EXPECT_EQ(PlayerPrefs::Mode(), PrefsMode::File);
  // The loop's last committed value is 4, not the pending 99.
  EXPECT_EQ(PlayerPrefs::GetInt("frame"), 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PlayerPrefs::GetString("frame" + std::to_string(i)), "done") << i;
  EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
}

TEST_F(PlayerPrefsEngine, OpeningAStoreReplacesInMemoryValues) {
  // Set in memory mode, before a store is open. Opening one does not merge such values in, so
  // anything set before the engine starts is lost.
  PlayerPrefs::SetInt("before", 1);
  auto e = StartEngine(dir_);
  EXPECT_FALSE(PlayerPrefs::HasKey("before"));
}

}  // namespace sc::test
