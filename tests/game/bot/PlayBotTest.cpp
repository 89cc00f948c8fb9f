// The play bot on the real game scene and content, headless: it only queues pointer events, so
// everything it achieves (a discovered spell, a won level, a closed ad) went through the HUD,
// the menus, the gesture and the ad stand-in exactly as a person's fingers would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bot/PlayBot.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "engine/app/Engine.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Pointer.h"
#include "engine/ui/EventSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "menus/SpellDexManager.h"
#include "menus/SpellUpgrade.h"
#include "services/KXBootstrapper.h"

namespace Oxvale::test {

namespace {

struct BotRun {
  std::string transcript;
  std::vector<BotLevelReport> reports;
  bool finished = false;
  int exitCode = -1;
  int duo01 = 0, duo10 = 0;
  bool adClosed = false;
  int framesToFirstDiscovery = -1;
  int storedDifficulty = -1;
  int bestUpgrade = 0;  // the highest spell level in the dex
};

struct BotStart {
  int level = 0;            // > 0: the save starts at this level
  int unlockZone = 0;
  std::string difficulty;   // chosen by the bot on the home screen
};

// One program run, in-process: a fresh engine and data folder, the game scene, the bot.
// `stopAtFirstDiscovery` ends the run as soon as a duo pattern is bound.
BotRun RunBot(uint64_t seed, int levels, const std::string& tag, bool stopAtFirstDiscovery = false,
              const BotStart& start = {}) {
  // The process id keeps parallel checkouts running the same test apart.
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("sealcast-bot-" + std::to_string(::getpid()) + "-" + tag);
  std::filesystem::remove_all(dir);
  // Process-wide state a new program would start without.
  MenuGame::_indexCTA = 0;
  sc::Input::Reset();
  sc::ui::EventSystem::Reset();
  BotRun out;
  {
    sc::EngineConfig c;
    c.headless = true;
    c.contentDir = SC_TEST_CONTENT_DIR;
    c.generatedDir = SC_TEST_GENERATED_DIR;
    c.dataDir = dir / "data";
    c.seed = seed;
    sc::Engine engine(c);
    engine.Init();
    if (start.level > 0) sc::PlayerPrefs::SetInt("LEVEL1", start.level);
    if (start.unlockZone > 0) sc::PlayerPrefs::SetInt("unlockZone", start.unlockZone);
    Brisklib::KXBootstrapper::ExecuteKXManager();
    EXPECT_TRUE(sc::SceneManager::LoadSceneNow("Game"));
    sc::GameObject* go = engine.world().CreateGameObject("PlayBot");
    auto* bot = go->AddComponent<PlayBot>();
    bot->levels = levels;
    bot->seed = seed;
    bot->quitWhenDone = false;
    bot->difficulty = start.difficulty;
    // Game time per level is capped by the bot; this only guards the test against a hang.
    const int maxFrames = levels * 60 * 60 * 8;
    for (int f = 0; f < maxFrames && !bot->finished(); ++f) {
      engine.RunFrame(sc::Engine::kHeadlessFrame);
      if (KXBehaviour::DATAMANAGER) {
        out.duo01 = KXBehaviour::DATAMANAGER->GetWhateverInt("duoSkill01");
        out.duo10 = KXBehaviour::DATAMANAGER->GetWhateverInt("duoSkill10");
      }
      if (out.framesToFirstDiscovery < 0 && (out.duo01 > 0 || out.duo10 > 0)) {
        out.framesToFirstDiscovery = f;
        if (stopAtFirstDiscovery) break;
      }
    }
    out.transcript = bot->transcript();
    out.reports = bot->reports();
    out.finished = bot->finished();
    out.exitCode = bot->exitCode();
    if (KXBehaviour::DATAMANAGER) out.storedDifficulty = KXBehaviour::DATAMANAGER->GetCurrentDifficulty();
    if (Game* g = KXBehaviour::GAME.get(); g && g->dexManager)
      for (auto* tier : {&g->dexManager->spellsLVL2, &g->dexManager->spellsLVL3, &g->dexManager->spellsLVL4, &g->dexManager->spellsLVL5})
        for (const auto& card : *tier)
          if (card) out.bestUpgrade = std::max(out.bestUpgrade, sc::PlayerPrefs::GetInt(card->levelKey(), 0));
    engine.Shutdown();
  }
  // The ad stand-in's journal: a full-screen ad closed by a press ("Hidden") before the timer
  // could close it by itself (autoClose is off in the content).
  std::ifstream ads(dir / "data" / "standins" / "ads.jsonl");
  std::stringstream ss;
  ss << ads.rdbuf();
  out.adClosed = ss.str().find("\"Hidden\"") != std::string::npos;
  std::filesystem::remove_all(dir);
  return out;
}

}  // namespace

TEST(PlayBot, DiscoversTheFirstDuoSpellByAStrokeOverThePoints) {
  BotRun r = RunBot(3, 1, "stroke", true);
  ASSERT_GE(r.framesToFirstDiscovery, 0) << "no duo pattern was ever bound";
  // The first new duo pattern is bound to duo spell 1, whichever of the two was drawn.
  EXPECT_TRUE(r.duo01 == 1 || r.duo10 == 1) << "duoSkill01=" << r.duo01 << " duoSkill10=" << r.duo10;
  // Only one pattern at a time: the other one is still unbound at that moment.
  EXPECT_EQ(r.duo01 * r.duo10, 0);
}

// From level 5 the home screen shows the rate popup: the bot closes it, picks the difficulty in
// its panel, spends its coins in the dex, and plays on.
TEST(PlayBot, AtHomeItClosesTheRatePopupChoosesTheDifficultyAndBuysUpgrades) {
  BotStart start;
  start.level = 5;
  start.unlockZone = 2;
  start.difficulty = "hard";
  BotRun r = RunBot(2, 3, "home", false, start);
  ASSERT_TRUE(r.finished) << r.transcript;
  EXPECT_EQ(r.transcript.find("nothing to press"), std::string::npos) << r.transcript;
  EXPECT_EQ(r.reports.size(), 3u) << r.transcript;
  EXPECT_EQ(r.storedDifficulty, 2) << "hard is stored as 2";
  EXPECT_GE(r.bestUpgrade, 2) << "coins from the first level bought a spell level\n" << r.transcript;
}

TEST(PlayBot, SameSeedSameReport) {
  BotRun a = RunBot(1, 3, "same-a");
  BotRun b = RunBot(1, 3, "same-b");
  ASSERT_TRUE(a.finished);
  ASSERT_EQ(a.reports.size(), 3u) << a.transcript;
  EXPECT_EQ(a.transcript, b.transcript);
  // Three attempts: Play, then Retry or Continue and Play again; past the interstitial interval
  // an ad covers the screen and only the bot's press on its close button lets the game go on.
  EXPECT_TRUE(a.adClosed) << "no full-screen ad was closed by the bot\n" << a.transcript;
  EXPECT_EQ(a.reports[0].level, 1);
  // A new pattern at most once a wave; 0-1 and 1-0 are the only patterns of two points.
  EXPECT_GE(a.reports[0].discovered, 1);
  EXPECT_LE(a.reports[0].discovered, 2);
  EXPECT_GE(a.reports[0].cast, a.reports[0].discovered);
  EXPECT_GT(a.reports[0].killed, 0);
  EXPECT_GT(a.reports[0].coins, 0);
  // The summary line closes the report.
  EXPECT_NE(a.transcript.find("bot summary: played 3 of 3"), std::string::npos) << a.transcript;
}

TEST(PlayBot, WinsLevelOneAtTheFirstAttemptOnNineSeedsOfTen) {
  int won = 0;
  std::string transcripts;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    BotRun r = RunBot(seed, 1, "win" + std::to_string(seed));
    ASSERT_EQ(r.reports.size(), 1u) << r.transcript;
    EXPECT_EQ(r.reports[0].level, 1);
    if (r.reports[0].won) ++won;
    transcripts += r.transcript;
  }
  EXPECT_GE(won, 9) << transcripts;
}

}  // namespace Oxvale::test
