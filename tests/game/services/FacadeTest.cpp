// The facade: start-up before the first scene, launch counting, the level hooks, store builds.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Oxvale::Brisklib::test {

namespace {
// Follows the service root from creation through repeated launches, a duplicate root and the hooks
// a game calls when a level starts and ends. The recorder declared here takes the place of the
// root's analytics service, so its list shows what the facade forwards and in which order, while
// the fixture's events and the recording partner show what leaves by the other routes. It can be
// attached only after Launch, because the root does not exist before that.
class RecordingAnalytics : public KXAnalyticsService {
 public:
  std::vector<std::string> calls;
  void OnGameStarted(int level) override { calls.push_back("start " + std::to_string(level)); }
  void OnGameFinished(bool win, float score) override { calls.push_back(sc::Str(win ? "win " : "lose ", score)); }
  // Reports the base type, so the engine's type information treats the recorder as the analytics
  // service itself.
  const sc::TypeInfo& GetType() const override { return KXAnalyticsService::StaticType(); }
};
}  // namespace

TEST_F(ServicesTest, FirstLaunchCountsOneAndTheSecondTwo) {
  // The capture must exist before Launch, since the line it counts is logged during start-up.
  sc::LogCapture log;
  Launch();
  ASSERT_NE(kx(), nullptr);
  EXPECT_EQ(log.Count("[Brisklib] KXManager : Initialize !"), 1);
  EXPECT_EQ(kx()->GetPlayerLaunchCount(), 1);
  EXPECT_TRUE(kx()->IsFirstTimeAppLaunched());
  Frame(10);
  EXPECT_EQ(kx()->GetPlayerLaunchCount(), 1) << "counted once per process, not per frame";

  Launch();
  EXPECT_EQ(kx()->GetPlayerLaunchCount(), 2);
  EXPECT_FALSE(kx()->IsFirstTimeAppLaunched());
}

TEST_F(ServicesTest, TheServiceRootSurvivesSceneLoadsAndServicesRegister) {
  Launch();
  KXManager* first = kx();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BaseManager::KXMANAGER.get(), first);
  ASSERT_NE(first->kxConfig.get(), nullptr);
  EXPECT_TRUE(first->kxConfig->SoundEffect && first->kxConfig->SoundMusic && first->kxConfig->Vibration);
  EXPECT_NE(first->dataManager.get(), nullptr);
  // Loading another scene would normally drop the objects of the current one; the root and its
  // store must still be the same afterwards.
  sc::SceneManager::LoadScene("Empty");
  Frame(2);
  EXPECT_EQ(kx(), first);
  EXPECT_NE(first->dataManager.get(), nullptr);
}

TEST_F(ServicesTest, ASecondServiceRootRemovesItselfWithoutRegistering) {
  Launch();
  KXManager* first = kx();
  KXDataManager* store = data();
  sc::LogCapture log;
  KXBootstrapper::ExecuteKXManager();
  EXPECT_EQ(kx(), first);
  EXPECT_EQ(data(), store) << "the second root's store must not register";
  // The duplicate is counted only after a frame, so that its removal can take effect. The checks
  // above run before it: the references must not change even for a moment.
  Frame();
  EXPECT_EQ(engine_->world().FindObjectsOfType<KXManager>(true).size(), 1u);
  EXPECT_EQ(log.Count("[Brisklib] KXManager : Initialize !"), 0);
  EXPECT_EQ(kx()->GetPlayerLaunchCount(), 1);
}

TEST_F(ServicesTest, Launch20SendsItsEventOnlyOnceThePartnersAreStarted) {
  struct Case {
    int launch;
    bool sends;
  };
  // The neighbours 19 and 21 show that the event belongs to launch 20 alone, not to every launch
  // from there on.
  for (Case c : {Case{19, false}, Case{20, true}, Case{21, false}}) {
    SCOPED_TRACE(c.launch);
    StartEngine();
    // The count has to be stored before the root is created, which adds one: 19 stored makes this
    // launch 20. Launch() would create the root too early, hence the separate steps.
    ADataManager::SetInt(KXDataManager::PLAYER_LAUNCH_COUNT, c.launch - 1);
    KXBootstrapper::ExecuteKXManager();
    RecordingMmp* mmp = AttachMmp(kx());
    Frame(3);
    EXPECT_EQ(kx()->GetPlayerLaunchCount(), c.launch);
    EXPECT_TRUE(mmp->sent.empty()) << "nothing before the partners are initialised";
    // Raising this by hand reports the partners as initialised; the three frames before it show
    // that time alone does not release the event.
    mmp->OnMmpsInit.Raise();
    EXPECT_EQ(mmp->sent, c.sends ? std::vector<std::string>{"20_game_launch"} : std::vector<std::string>{});
  }
}

TEST_F(ServicesTest, ASecondStartIsIgnoredAndTheFinishChecksTheStartedLevel) {
  Launch();
  RecordingMmp* mmp = AttachMmp(kx());
  auto* analytics = kx()->gameObject()->AddComponent<RecordingAnalytics>();
  kx()->analyticsManager = sc::Ref<KXAnalyticsService>(analytics);

  kx()->OnGameStarted(3);
  // Ignored because level 3 is still running: the current level stays 3 and the game count stays
  // 1.
  kx()->OnGameStarted(5);
  EXPECT_TRUE(kx()->HasGameStarted);
  EXPECT_EQ(kx()->currentLevel(), 3);
  EXPECT_EQ(data()->GetPlayerGameCount(), 1);

  // The finish names no level, so the milestone comes from the started one. No score is given
  // either, which the recorder shows as "win 0".
  kx()->OnGameFinished(true);
  EXPECT_FALSE(kx()->HasGameStarted);
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"start 3", "win 0"}));
  EXPECT_EQ(mmp->sent, std::vector<std::string>{"3_level_reached"});
  EXPECT_EQ(events(), (std::vector<std::string>{"kx_3_level_reached", "kx_level_finished"}));
}

TEST_F(ServicesTest, AFinishWithoutAStartDoesNothing) {
  Launch();
  RecordingMmp* mmp = AttachMmp(kx());
  auto* analytics = kx()->gameObject()->AddComponent<RecordingAnalytics>();
  kx()->analyticsManager = sc::Ref<KXAnalyticsService>(analytics);
  kx()->OnGameStarted(7);
  kx()->OnGameFinished(true);
  // The first finish cleared HasGameStarted, so this one finds no running level and must reach
  // neither analytics nor the partner.
  kx()->OnGameFinished(true);
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"start 7", "win 0"}));
  EXPECT_EQ(mmp->sent, std::vector<std::string>{"7_level_reached"});
  EXPECT_EQ(events(), (std::vector<std::string>{"kx_7_level_reached", "kx_level_finished"})) << "the extra finish logs nothing";
}

TEST_F(ServicesTest, HooksWithoutAnAnalyticsServiceStillCountGames) {
  Launch();
  kx()->analyticsManager = sc::Ref<KXAnalyticsService>();  // as on a root without the analytics service
  sc::LogCapture log;
  kx()->OnGameStarted(1);
  kx()->OnGameFinished(false);
  // The count comes from the data store, so it does not depend on the missing service.
  EXPECT_EQ(data()->GetPlayerGameCount(), 1);
  EXPECT_TRUE(log.Contains("no analytics service"));
}

TEST_F(ServicesTest, StoreBuildsClearOptionalLogsAndDevelopmentBuildsKeepThem) {
  for (bool development : {true, false}) {
    SCOPED_TRACE(development);
    Launch(development);
    EXPECT_EQ(KXManager::IsTestBuild(), development);
    ASSERT_NE(kx()->kxConfig.get(), nullptr);
    // Both builds load the same content, so the development build shows the log categories as
    // configured and the store build shows them cleared at start-up.
    EXPECT_EQ(kx()->kxConfig->activeLogs, development ? (KXLogCategories::GUResourceLoad | KXLogCategories::GURequests) : KXLogCategories::None);
    EXPECT_EQ(kx()->kxConfig->ABDebugLog, development);
  }
}

}  // namespace Oxvale::Brisklib::test
