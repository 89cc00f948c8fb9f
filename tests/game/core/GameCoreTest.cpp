/*
 * Tests the game's core objects on a headless engine: the component base class with its shared
 * registry, the state machine, the data store, the camera shakes, the map choice and the on-screen
 * keyboard. Most cases derive from the fixture, which builds the objects dormant and wakes them,
 * and then step frames by hand. Game enters Home and loads its map on the first frame after
 * BuildGame, so content roots, subscriptions and popups that must affect that entry are set up
 * before it. Small subclasses stand in for the analytics service and the rating popup, and record
 * what the game calls on them.
 */
#include <gtest/gtest.h>

#include "GameCoreFixture.h"
#include "casting/Player.h"
#include "engine/platform/Keyboard.h"
#include "services/KXAnalyticsService.h"
#include "services/KXDataManager.h"
#include "services/KXRatePopup.h"
#include "engine/render/Screen.h"
#include <set>

namespace Oxvale::test {

namespace {

// A bare component through which the tests call members of KXBehaviour; it reports the base's type
// info and declares none of its own.
struct Probe : KXBehaviour {
  const sc::TypeInfo& GetType() const override { return KXBehaviour::StaticType(); }
  int cleanups = 0;
  void OnDestroyNotQuitting() override { ++cleanups; }
};

// Records what the facade forwards, and the stored level at that moment.
class RecordingAnalytics : public Brisklib::KXAnalyticsService {
 public:
  const sc::TypeInfo& GetType() const override { return Brisklib::KXAnalyticsService::StaticType(); }
  std::vector<std::string> calls;
  void OnGameStarted(int level) override { calls.push_back("start " + std::to_string(level)); }
  // The level is read at the moment of the call, so the recorded string shows whether the finish
  // came before the level advanced: winning level 1 must give "win stored 1", not "win stored 2".
  void OnGameFinished(bool won, float) override {
    calls.push_back(std::string(won ? "win" : "lose") + " stored " + std::to_string(KXBehaviour::DATAMANAGER->GetLevel()));
  }
};

struct Counter : KXBehaviour {
  const sc::TypeInfo& GetType() const override { return KXBehaviour::StaticType(); }
  // Must be set before the component is destroyed, since the cleanup writes through it unchecked.
  // The count lives with the test so that it can still be read once the component is gone.
  int* out = nullptr;
  void OnDestroyNotQuitting() override { ++*out; }
};

class CountingPopup : public Brisklib::KXRatePopup {
 public:
  const sc::TypeInfo& GetType() const override { return Brisklib::KXRatePopup::StaticType(); }
  int shown = 0;
  void Show(int) override { ++shown; }
};

}  // namespace

TEST_F(GameCoreTest, RegistryTakesTheFacadeOnlyOnceItExists) {
  // The registry is static, so it is emptied first; otherwise a facade left there earlier would
  // hide the state this test starts from.
  KXBehaviour::KXMANAGER = sc::Ref<Brisklib::KXManager>();
  auto* early = world().CreateGameObject("Early")->AddComponent<Probe>();
  EXPECT_EQ(early->kxManager(), nullptr);
  Brisklib::KXBootstrapper::ExecuteKXManager();
  ASSERT_TRUE(Brisklib::KXManager::instance);
  auto* late = world().CreateGameObject("Late")->AddComponent<Probe>();
  EXPECT_EQ(late->kxManager(), Brisklib::KXManager::instance.get());
  EXPECT_EQ(early->kxManager(), late->kxManager()) << "one registry for every component";
  late->set_kxManager(nullptr);
  EXPECT_EQ(KXBehaviour::KXMANAGER.get(), Brisklib::KXManager::instance.get()) << "the facade setter does nothing";
}

TEST_F(GameCoreTest, CleanUpRunsOnDestroyDuringPlayButNotWhileQuitting) {
  int ran = 0;
  auto make = [&](const char* name) {
    auto* c = world().CreateGameObject(name)->AddComponent<Counter>();
    c->out = &ran;
    return c;
  };
  make("A");
  // Destroy is given a frame to take effect, while DestroyImmediate below must have run the
  // cleanup by the time it returns.
  sc::Destroy(world().Find("A"));
  Frame();
  EXPECT_EQ(ran, 1);
  sc::World::Current().DestroyImmediate(make("B")->gameObject());
  EXPECT_EQ(ran, 2) << "once per component";
  make("C");
  make("D");
  engine_->Shutdown();  // the quit reaches every behaviour before anything is destroyed
  EXPECT_EQ(ran, 2);
}

TEST_F(GameCoreTest, InvokeCallbackFollowsGameTimeUnlessUnscaled) {
  auto* p = world().CreateGameObject("P")->AddComponent<Probe>();
  Frame();
  // At a tenth of normal speed the scaled half second needs 5 s of real time, while the unscaled
  // one is over within the first 0.6 s.
  sc::Time::SetTimeScale(0.1f);
  int scaled = 0, unscaled = 0;
  p->InvokeCallback(0.5f, [&] { ++scaled; });
  p->InvokeCallback(0.5f, [&] { ++unscaled; }, true);
  Seconds(0.6f);
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled, 0);
  Seconds(4.0f);  // 4.6 s real = 0.46 s of game time
  EXPECT_EQ(scaled, 0);
  // Now 5.2 s real, or 0.52 s of game time, which is just past the delay.
  Seconds(0.6f);
  EXPECT_EQ(scaled, 1);
  // Back to normal speed, or the 0.2 s callback below would not be due within the 0.5 s wait and
  // its absence would prove nothing.
  sc::Time::SetTimeScale(1);
  int dropped = 0;
  p->InvokeCallback(0.2f, [&] { ++dropped; });
  sc::Destroy(p->gameObject());
  Seconds(0.5f);
  EXPECT_EQ(dropped, 0);
}

TEST(ScreenScaleTest, AgainstTheReferenceResolution) {
  sc::Screen::SetSize(1080, 2340);
  EXPECT_FLOAT_EQ(KXBehaviour::ScreenScaleW(), 1080.0f / 1248.0f);
  EXPECT_FLOAT_EQ(KXBehaviour::ScreenScaleH(), 2340.0f / 2688.0f);
  // The size is static state and outlives this test, which has no fixture to reset it.
  sc::Screen::SetSize(540, 1170);
}

TEST_F(GameCoreTest, StateMachineGuardsAndTheOrderOfItsEntryActions) {
  MakeMaps(3);
  BuildGame(3, 1);
  // The recorder can only be attached after BuildGame, because that call runs the bootstrapper
  // that provides the facade instance.
  auto* analytics = Brisklib::KXManager::instance->gameObject()->AddComponent<RecordingAnalytics>();
  Brisklib::KXManager::instance->analyticsManager = sc::Ref<Brisklib::KXAnalyticsService>(analytics);
  std::vector<Game::States> seen;
  // Subscribed before the first frame, so the entry into Home is the first state recorded.
  game_->onStateChange.Subscribe(game_, [&](Game::States s) { seen.push_back(s); });
  EXPECT_EQ(game_->state(), Game::States::None);
  Frame();
  EXPECT_EQ(game_->state(), Game::States::Home) << "home on the first frame";
  EXPECT_EQ(LoadedMapIndex(), 0);

  game_->set_state(Game::States::Home);  // the same state again: no event, no rebuild
  EXPECT_EQ(seen.size(), 1u);
  game_->Win();  // outside Playing
  EXPECT_EQ(game_->state(), Game::States::Home);

  game_->set_state(Game::States::Playing);
  // The first Win leaves Playing, so the calls after it must be refused. A second accepted win
  // would add another "win" entry and take the level to 3.
  game_->Win();
  game_->Win();
  game_->Lose();  // an enemy blow after the win: ignored
  EXPECT_EQ(game_->state(), Game::States::Win);
  EXPECT_EQ(seen, (std::vector<Game::States>{Game::States::Home, Game::States::Playing, Game::States::Win}));
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"start 1", "win stored 1"}))
      << "the facade hears the level before it is played, and the finish before the level advances";
  EXPECT_EQ(data_->GetLevel(), 2);

  game_->set_state(Game::States::Home);
  game_->set_state(Game::States::Playing);
  game_->Lose();
  game_->Win();  // the pending win of a cleared map after the loss
  EXPECT_EQ(game_->state(), Game::States::Lose);
  EXPECT_EQ(analytics->calls.back(), "lose stored 2");
  EXPECT_EQ(data_->GetLevel(), 2);
}

TEST_F(GameCoreTest, LevelsPickMapsInOrderThenAtRandomKeptUntilWon) {
  MakeMaps(20);
  // With 20 maps, levels 1 to 20 play maps 0 to 19 in order. From level 21 the map is drawn at
  // random, and the 5 keeps the first five maps out of the draw, leaving 5 to 19.
  BuildGame(20, 5);
  Frame();
  for (int level = 1; level <= 20; ++level) {
    ASSERT_EQ(data_->GetLevel(), level);
    EXPECT_EQ(LoadedMapIndex(), level - 1);
    PlayAndFinish(true);
  }
  ASSERT_EQ(data_->GetLevel(), 21);
  // The last win already returned to Home at level 21, so the loaded map is the first random one.
  int drawn = LoadedMapIndex();
  EXPECT_GE(drawn, 5);
  EXPECT_LE(drawn, 19);
  PlayAndFinish(false);
  EXPECT_EQ(LoadedMapIndex(), drawn) << "a lost level replays the same map";
  // The set is sorted, so checking its first and last elements bounds all thirty draws.
  std::set<int> draws;
  for (int i = 0; i < 30; ++i) {
    PlayAndFinish(true);
    draws.insert(LoadedMapIndex());
  }
  EXPECT_GT(draws.size(), 3u) << "each won level draws anew";
  EXPECT_GE(*draws.begin(), 5);
  EXPECT_LE(*draws.rbegin(), 19);
}

TEST_F(GameCoreTest, RatePopupAskedFromLevelFiveAndItsCompletionPays500Coins) {
  MakeMaps(3);
  BuildGame(3, 0);
  sc::GameObject* pgo = world().CreateGameObject("Player");
  auto* player = pgo->AddComponent<Player>();
  auto* popup = world().CreateGameObject("RatePopup")->AddComponent<CountingPopup>();
  // Assigned before the first frame, so a popup wrongly shown on the very first entry into Home
  // would be counted too.
  game_->ratePopup = sc::Ref<Brisklib::KXRatePopup>(popup);
  Frame();
  while (data_->GetLevel() < 4) PlayAndFinish(true);
  // Three wins lead from level 1 to a return home at level 4, the last level that must stay
  // silent.
  EXPECT_EQ(popup->shown, 0) << "up to level 4 no popup";
  PlayAndFinish(true);  // home at level 5
  EXPECT_EQ(popup->shown, 1);
  PlayAndFinish(false);
  EXPECT_EQ(popup->shown, 2) << "asked at every return home";

  float before = player->coinCount;
  // Raised by hand in place of a player's answer; only a completion reported as true pays.
  popup->onComplete.Raise(false);
  EXPECT_FLOAT_EQ(player->coinCount, before);
  popup->onComplete.Raise(true);
  EXPECT_FLOAT_EQ(player->coinCount, before + 500);
  EXPECT_FLOAT_EQ(sc::PlayerPrefs::GetFloat("Coins", 0), before + 500) << "stored raw at once";
}

TEST_F(GameCoreTest, ShakesAlwaysComeBackToTheBase) {
  BuildGame(1, 0);
  sc::Transform* camT = cam_->kxCamera->transform();
  const sc::Vec3 base = camT->localPosition();
  cam_->CamShakeHeavy();
  Seconds(0.2f);
  EXPECT_GT(glm::distance(camT->localPosition(), base), 1e-4f) << "it really shakes";
  // Starts while the camera is still displaced by the heavy shake. Taking the current position as
  // the base here would leave the camera off its place for good, which the exact comparison below
  // would catch.
  cam_->CamShakeLight();  // overlapping shakes: the later to finish restores the base
  Seconds(0.5f);
  EXPECT_EQ(camT->localPosition(), base);
  // This shake is checked on the rig's own transform, which rests at the origin, and not on the
  // camera beneath it.
  cam_->CinemaCamShake(0.3f, 1);
  Seconds(0.1f);
  EXPECT_GT(glm::length(cam_->transform()->position()), 1e-4f);
  Seconds(0.4f);
  EXPECT_EQ(cam_->transform()->position(), sc::Vec3(0, 0, 0));
  cam_->kxCamera->fieldOfView = 30;
  cam_->ResetCam();
  EXPECT_FLOAT_EQ(cam_->kxCamera->fieldOfView, cam_->baseFOV());
}

TEST_F(GameCoreTest, DataDefaultsAndCharacterFlags) {
  BuildGame(1, 0);
  EXPECT_EQ(data_->GetLevel(), 1);
  EXPECT_TRUE(data_->IsCharaUnlock(0));
  EXPECT_EQ(data_->PrevLevel(), 1) << "never below level 1";
  EXPECT_FALSE(data_->IsUnlockNumCharacter(3));
  EXPECT_EQ(Brisklib::ADataManager::GetInt("NUMCHARACTER0"), 1);
  // The fallback of -5 is no valid level, so reading 1 proves that the key was really written.
  EXPECT_EQ(sc::PlayerPrefs::GetInt("LEVEL1", -5), 1) << "PrevLevel stores the clamped level";
  data_->NextLevel();
  EXPECT_EQ(sc::PlayerPrefs::GetInt("LEVEL1", -5), 2) << "stored under the mapped key";
  EXPECT_EQ(data_->GetPseudo(), "Player");
  EXPECT_EQ(data_->GetNumCharacter(), -1);
}

}  // namespace Oxvale::test

namespace Oxvale::test {

TEST_F(GameCoreTest, LeavingALevelForHomeFinishesItAsALossSoTheNextGameCounts) {
  MakeMaps(3);
  BuildGame(3, 1);
  auto* analytics = Brisklib::KXManager::instance->gameObject()->AddComponent<RecordingAnalytics>();
  Brisklib::KXManager::instance->analyticsManager = sc::Ref<Brisklib::KXAnalyticsService>(analytics);
  Frame();
  game_->set_state(Game::States::Playing);
  game_->set_state(Game::States::Home);  // the HUD's Home button
  // The loss is stored at level 1 because leaving for Home does not advance the level.
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"start 1", "lose stored 1"}));
  EXPECT_FALSE(Brisklib::KXManager::instance->HasGameStarted);
  game_->set_state(Game::States::Playing);
  EXPECT_EQ(analytics->calls.back(), "start 1") << "the next game of the run is counted";
  game_->Win();
  game_->set_state(Game::States::Home);  // from the win screen: nothing more to record
  // The four are start, loss, start and win; a fifth would mean that going home after a win was
  // also recorded as a loss.
  EXPECT_EQ(analytics->calls.size(), 4u);
}

TEST_F(GameCoreTest, AMissingMapIsReplacedAndALevelWithoutAnyMapStillEnds) {
  for (bool anyMap : {true, false}) {
    SCOPED_TRACE(anyMap ? "map 0 missing" : "no map at all");
    MakeMaps(anyMap ? 3 : 0);
    // On the second pass there is no such file, and remove then merely returns false.
    std::filesystem::remove(ContentRoot() / "Maps" / "Map0.json");
    BuildGame(3, 1);
    // Only this test's maps from here on (the repository's content has maps of these names).
    sc::Resources::SetRoots({ContentRoot(), SC_TEST_GENERATED_DIR});
    // Capturing starts before the frame that loads the map, since the replacement message is
    // logged there.
    sc::LogCapture log;
    Frame();
    if (anyMap) {
      EXPECT_EQ(LoadedMapIndex(), 1) << "level 1 plays the first map that loads";
      EXPECT_TRUE(log.Contains("map 0 is unusable; this level plays map 1"));
    } else {
      ASSERT_EQ(game_->map, nullptr);
      game_->set_state(Game::States::Playing);
      // Nothing calls Win here; the level has to reach it by itself within the second.
      Seconds(1);
      EXPECT_EQ(game_->state(), Game::States::Win) << "an empty level is cleared, never endless";
      EXPECT_TRUE(log.Contains("this level has no map; it counts as cleared"));
    }
    // The second pass needs a new engine and an empty folder, or maps 1 and 2 of the first pass
    // would still be found. After the last pass the restarted engine is the one TearDown closes.
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
    StartEngine("core", 7);
  }
}

}  // namespace Oxvale::test

namespace Oxvale::test {

TEST_F(GameCoreTest, OpenKeyboardHandsTheTextOverOnlyWhenTheKeyboardIsDone) {
  auto* probe = world().CreateGameObject("Probe")->AddComponent<Probe>();
  std::vector<std::string> got;
  auto action = [&](const std::string& t) { got.push_back(t); };

  probe->OpenKeyboard(action, "Sa", int(sc::KeyboardType::NamePhonePad), false, false, false, false, "Name", 5);
  auto session = sc::OnScreenKeyboard::Current();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->options().type, sc::KeyboardType::NamePhonePad);
  EXPECT_EQ(session->options().placeholder, "Name");
  // "Sa" leaves room for three more characters, so only three of the five typed are kept and the
  // result is "Sammm".
  session->Type("mmmmm");  // past the five-character limit
  Frame(3);
  EXPECT_TRUE(got.empty()) << "nothing while the keyboard is up";
  session->Submit();
  Frame(2);
  EXPECT_EQ(got, std::vector<std::string>{"Sammm"});

  probe->OpenKeyboard(action, "x");
  sc::OnScreenKeyboard::Current()->Cancel();
  probe->OpenKeyboard(action, "y");
  // Opening a keyboard makes it the current one, so the Submit below reaches "z" and the "y"
  // session ends without a result.
  probe->OpenKeyboard(action, "z");  // the "y" keyboard loses focus
  sc::OnScreenKeyboard::Current()->Submit();
  Frame(2);
  EXPECT_EQ(got, (std::vector<std::string>{"Sammm", "z"})) << "cancelled and unfocused keyboards call nothing";
}

}  // namespace Oxvale::test
