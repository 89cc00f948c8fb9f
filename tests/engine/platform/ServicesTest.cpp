#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "engine/core/Core.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Keyboard.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/OutsideSdks.h"
#include "engine/platform/StandInSdks.h"
#include "engine/platform/StandInSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sc::test {

using KeyboardTest = PlatformTest;

TEST_F(KeyboardTest, ScriptedSessionEndsWithDoneOrCancel) {
  auto s = OnScreenKeyboard::Open("Sam");
  ASSERT_TRUE(s);
  std::vector<std::string> got;
  s->onDone += [&](const std::string& t) { got.push_back("done:" + t); };
  s->onCancel += [&] { got.push_back("cancel"); };
  // "é" is two bytes in UTF-8. The text goes from "Samé!" to "Samé" to "Sam", and typing "my" then
  // gives "Sammy".
  s->Type("é!");
  s->Backspace();  // removes "!"
  s->Backspace();  // removes the two bytes of "é" at once
  s->Type("my");
  EXPECT_EQ(s->text(), "Sammy");
  EXPECT_TRUE(OnScreenKeyboard::visible());
  s->Submit();
  s->Cancel();  // closed: ignored
  s->Type("x");
  EXPECT_EQ(got, std::vector<std::string>{"done:Sammy"});
  EXPECT_EQ(s->status(), KeyboardStatus::Done);
  EXPECT_FALSE(OnScreenKeyboard::visible());

  // A second session takes the focus from a first one still open.
  auto a = OnScreenKeyboard::Open("");
  bool aCancelled = false;
  a->onCancel += [&] { aCancelled = true; };
  // Opening `b` closes `a` on the spot. onCancel fires for a lost focus as well as for Cancel(),
  // so only the status tells the two apart.
  auto b = OnScreenKeyboard::Open("");
  EXPECT_EQ(a->status(), KeyboardStatus::LostFocus);
  EXPECT_TRUE(aCancelled);
  b->Cancel();
  EXPECT_EQ(b->status(), KeyboardStatus::Canceled);
}

// The limit counts characters, not bytes: "héll" is 4 characters in 5 bytes. Characters that do
// not fit the keyboard are dropped one by one and the rest kept, so "1a2-3" becomes "123"; a
// single-line field drops newlines and tabs the same way.
TEST_F(KeyboardTest, LimitAndKeyboardTypeFilterInput) {
  struct Case {
    KeyboardOptions options;
    std::string typed, expected;
  };
  KeyboardOptions limit;
  limit.characterLimit = 4;
  KeyboardOptions digits;
  digits.type = KeyboardType::NumberPad;
  KeyboardOptions single, multi;
  multi.multiline = true;
  const Case cases[] = {
      {limit, "héllo wörld", "héll"},
      {digits, "1a2-3", "123"},
      {single, "one\ntwo\t", "onetwo"},
      {multi, "one\ntwo", "one\ntwo"},
  };
  for (const Case& c : cases) {
    auto s = OnScreenKeyboard::Open("", c.options);
    s->Type(c.typed);
    EXPECT_EQ(s->text(), c.expected) << c.typed;
    // Closes the session so that the next case does not open over one still active.
    s->Cancel();
  }
}

// Gives the notifications a clock that stands still until a test moves it. The lambda reads `now`
// through `this`, so changing the field is enough and the clock need not be set again, except
// after Restart(), which installs it on the new engine. Start() runs before SetClock, so the
// engine's Init in SetUp does not yet see this clock.
class NotificationsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    LocalNotifications::SetClock([this] { return now; });
  }
  void Restart() {
    Start();
    LocalNotifications::SetClock([this] { return now; });
  }
  int64_t now = 1'800'000'000;
};

TEST_F(NotificationsTest, ScheduleSurvivesARestartAndIsDeliveredWhenDue) {
  // The last two arguments are the delay and the repeat interval in seconds; without an interval
  // the notification fires once.
  int daily = LocalNotifications::Schedule("Come back", "Your spells are ready", 3600, 86400);
  int once = LocalNotifications::Schedule("Chest", "Open it", 60);
  int gone = LocalNotifications::Schedule("Never", "", 10);
  EXPECT_TRUE(LocalNotifications::Cancel(gone));
  EXPECT_FALSE(LocalNotifications::Cancel(gone));
  Restart();
  auto pending = LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].id, once);  // soonest first
  EXPECT_EQ(pending[1].title, "Come back");

  std::vector<int> delivered;
  LocalNotifications::onDelivered() += [&](const LocalNotification& n) { delivered.push_back(n.id); };
  // One second short of the 60 that `once` needs, so nothing may be delivered.
  now += 59;
  Frame();
  EXPECT_TRUE(delivered.empty());
  // The clock is now at 3659 seconds from the start, past 60 and 3600. Both arrive in one frame in
  // order of due time, although `daily` was scheduled first.
  now += 3600;  // both due; the daily one comes back tomorrow
  Frame();
  EXPECT_EQ(delivered, (std::vector<int>{once, daily}));
  pending = LocalNotifications::Pending();
  ASSERT_EQ(pending.size(), 1u);
  // The repeat counts from the planned time, 3600, not from the delivery at 3659, so late delivery
  // does not make the schedule drift.
  EXPECT_EQ(pending[0].fireTime, 1'800'000'000 + 3600 + 86400);
  // A new id never reuses an old one, even after a restart.
  Restart();
  // `gone` was the last id given out before the restart and was cancelled, so it is no longer
  // among the pending entries; the new id must still be above it.
  EXPECT_GT(LocalNotifications::Schedule("x", "y", 5), gone);
  LocalNotifications::CancelAll();
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  int deliveredLines = 0;
  for (auto& r : Records("notifications")) deliveredLines += r["call"] == "Delivered";
  EXPECT_EQ(deliveredLines, 2);
}

TEST_F(NotificationsTest, DamagedScheduleIsSetAsideAndStartsEmpty) {
  LocalNotifications::Schedule("a", "b", 100);
  engine_.reset();
  const std::string damaged = "{\"notifications\": [ {\"id\": 1, \"fireT";
  { std::ofstream(dataDir_ / "notifications.json") << damaged; }
  LogCapture logs;
  Restart();
  EXPECT_TRUE(logs.Contains("notifications.json is damaged"));
  EXPECT_TRUE(LocalNotifications::Pending().empty());
  bool kept = false;
  // The damaged file is renamed with a suffix, so the folder is searched by prefix and the text
  // compared byte for byte.
  for (auto& e : std::filesystem::directory_iterator(dataDir_))
    if (e.path().filename().string().rfind("notifications.json.damaged-", 0) == 0) kept = FileText(e.path()) == damaged;
  EXPECT_TRUE(kept);
  // Entries of the wrong shape are skipped, the others kept.
  engine_.reset();
  {
    // The first entry has no body and is still accepted. Its fireTime lies after the fixture's
    // clock of 1'800'000'000, so it stays pending; the other two make up the count of damaged
    // entries.
    std::ofstream(dataDir_ / "notifications.json")
        << R"({"notifications": [{"id": 4, "fireTime": 1900000000, "title": "ok"}, {"id": "x"}, 7]})";
  }
  // Drops the messages of the first restart, so the check below sees only this one.
  logs.Clear();
  Restart();
  ASSERT_EQ(LocalNotifications::Pending().size(), 1u);
  EXPECT_EQ(LocalNotifications::Pending()[0].title, "ok");
  EXPECT_TRUE(logs.Contains("2 damaged entries"));
}

using SdkTest = PlatformTest;

TEST_F(SdkTest, AnalyticsEventsKeepTypedParametersInOrderAndDropInvalidOnes) {
  AnalyticsEvents* a = AnalyticsEvents::Get();
  ASSERT_NE(a, nullptr);
  LogCapture logs;
  a->LogEvent("ad_impression", {{"ad_platform", std::string("Local")}, {"value", 0.00012}, {"level", int64_t(3)}});
  // The four refused events: a name starting with a digit, one with a space, a good name with a
  // bad parameter name, and a name of 41 characters. One bad parameter drops the whole event.
  a->LogEvent("1bad", {});
  a->LogEvent("bad name", {});
  a->LogEvent("good", {{"bad-param", int64_t(1)}});
  a->LogEvent(std::string(41, 'a'), {});
  EXPECT_EQ(logs.Count("is dropped"), 4);
  a->SetCollectionEnabled(false);
  // With collection off the event leaves no record, so only ad_impression remains below.
  a->LogEvent("while_off", {});
  std::vector<Json> events;
  for (auto& r : Records("analytics"))
    if (r["call"] == "LogEvent") events.push_back(r);
  ASSERT_EQ(events.size(), 1u);
  // Parameters are stored as an array of name, type and value, which keeps their order and tells
  // an int from a double.
  const Json& p = events[0]["parameters"];
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0]["name"], "ad_platform");
  EXPECT_EQ(p[1]["type"], "double");
  EXPECT_DOUBLE_EQ(p[1]["value"].get<double>(), 0.00012);
  EXPECT_EQ(p[2]["type"], "int");
  bool checked = false;
  a->CheckAndFixDependencies([&](bool ok) { checked = ok; });
  // The answer never comes from inside the call; it needs the frames run next.
  EXPECT_FALSE(checked);
  Seconds(0.2);
  EXPECT_TRUE(checked);
}

TEST_F(SdkTest, AttributionAnswersTheDeepLinkAfterConnectingAndReportsAdRevenue) {
  auto* t = dynamic_cast<StandInAttribution*>(Attribution::Get());
  ASSERT_NE(t, nullptr);
  t->settings().deferredDeepLink = {{"campaign_name", "spring"}, {"is_first_session", "True"}};
  const std::string key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  t->Initialize(key);
  ASSERT_TRUE(t->initialized());
  std::map<std::string, std::string> answer;
  t->SetCustomerUserId("device-1");
  // Asked for before Connect(), so the request has to wait. The answer comes only once the
  // connection is up, as "Connected" before "DeferredDeepLink" in the expected list shows.
  t->RequestDeferredDeepLink([&](const auto& a) { answer = a; });
  t->Connect();
  t->SubscribeToAdRevenue();
  t->SendEvent("level_5", {});
  Seconds(0.2);
  EXPECT_TRUE(answer.empty());  // still connecting
  Seconds(1.5);
  EXPECT_EQ(answer["campaign_name"], "spring");
  EXPECT_EQ(answer["is_first_session"], "True");

  // A paid impression of the ad SDK reaches the partner.
  AdMediation::Get()->rewarded.onRevenuePaid.Raise("rw", AdInfo{"rw", AdFormat::Rewarded, "Net", "", "", "", 0.002, "estimated"});
  // After opting out, both the event and the second paid impression must leave no trace: the list
  // below ends with OptOut and has a single AdRevenue.
  t->OptOut();
  t->SendEvent("after_opt_out", {});
  AdMediation::Get()->rewarded.onRevenuePaid.Raise("rw", AdInfo{"rw", AdFormat::Rewarded, "Net", "", "", "", 0.003, "estimated"});
  std::vector<std::string> what;
  // Calls made by the game are stored under "call" and things that happen later under "event";
  // taking whichever is present gives one timeline.
  for (auto& r : Records("attribution")) what.push_back(r.contains("call") ? r["call"].get<std::string>() : r["event"].get<std::string>());
  EXPECT_EQ(what, (std::vector<std::string>{"Initialize", "SetCustomerUserId", "RequestDeferredDeepLink", "Connect", "SubscribeToAdRevenue",
                                            "SendEvent", "Connected", "DeferredDeepLink", "AdRevenue", "OptOut"}));
  EXPECT_EQ(FileText(StandInRecord::FileOf("attribution")).find(key), std::string::npos);  // the key is masked

  // A malformed key starts nothing.
  StandInAttribution bad(AttributionStandInSettings{});
  LogCapture logs;
  bad.Initialize("short-key");
  EXPECT_FALSE(bad.initialized());
  EXPECT_TRUE(logs.Contains("API key"));
}

TEST_F(SdkTest, HeaderBidsAreAnsweredAfterTheDelay) {
  auto* h = dynamic_cast<StandInHeaderBidding*>(HeaderBidding::Get());
  ASSERT_NE(h, nullptr);
  // A fill rate of 1 takes chance out, so a valid request is sure to get a bid.
  h->settings().fillRate = 1;
  h->Initialize("bidder-app");
  std::vector<BidResponse> got;
  auto keep = [&](const BidResponse& r) { got.push_back(r); };
  h->RequestBid("inter-slot", BidKind::Video, 320, 480, keep);
  int cancelled = h->RequestBid("banner-slot", BidKind::Banner, 320, 50, keep);
  h->Cancel(cancelled);
  // An empty slot id is not refused on the spot: the failure comes through the same callback after
  // the delay. Three requests thus give two answers, as the cancelled one stays silent.
  h->RequestBid("", BidKind::Video, 320, 480, keep);
  Frame();
  EXPECT_TRUE(got.empty());
  Seconds(0.5);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].success);
  EXPECT_EQ(got[0].slotId, "inter-slot");
  EXPECT_GE(got[0].price, h->settings().priceMin);
  EXPECT_FALSE(Json::parse(got[0].payload, nullptr, false).is_discarded());
  EXPECT_FALSE(got[1].success);
  EXPECT_EQ(got[1].error, "invalid request");
}

TEST_F(SdkTest, SocialNetworkStartsAndReportsActivation) {
  SocialNetwork* s = SocialNetwork::Get();
  ASSERT_NE(s, nullptr);
  bool done = false;
  s->Initialize("1234567890", "client-token-secret-value", [&] { done = true; }, [](bool) {});
  EXPECT_FALSE(s->IsInitialized());
  Seconds(0.4);
  EXPECT_TRUE(done);
  ASSERT_TRUE(s->IsInitialized());
  s->ActivateApp();
  EXPECT_EQ(Records("social").back()["call"], "ActivateApp");
  EXPECT_EQ(FileText(StandInRecord::FileOf("social")).find("client-token-secret-value"), std::string::npos);

  // Zero delay and an initialisation that fails. The engine does not run this instance, so Update
  // is called by hand. The completion callback still runs, so callers must ask IsInitialized() for
  // the outcome.
  StandInSocialNetwork failing(SocialStandInSettings{0, false});
  bool finished = false;
  failing.Initialize("1234567890", "t", [&] { finished = true; }, nullptr);
  failing.Update(0);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(failing.IsInitialized());
}

}  // namespace sc::test

namespace sc::test {

TEST(StandInRecordTest, ARecordFileIsRotatedAtItsCapSoItNeverGrowsWithoutLimit) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("sealcast-standin-rotation-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  StandInRecord::SetDataDir(dir);
  const std::string filler(1000, 'x');
  const auto file = StandInRecord::FileOf("soak");
  auto old = file;
  // `+=` on a path appends to the file name without a separator, where `/=` would start a new
  // component.
  old += ".1";
  // The filler alone comes to 2600 × 1000 = 2.6 million bytes, enough to force a rotation.
  for (int i = 0; i < 2600; ++i) StandInRecord::Append("soak", {{"n", i}, {"filler", filler}});
  EXPECT_TRUE(std::filesystem::exists(old));
  // The 2000 bytes of slack leave room for a record of just over 1000 bytes that crosses the cap.
  EXPECT_LT(std::filesystem::file_size(file), StandInRecord::kMaxRecordFileBytes + 2000);
  EXPECT_LT(std::filesystem::file_size(old), StandInRecord::kMaxRecordFileBytes + 2000);
  std::ifstream in(file);
  std::string last, line;
  while (std::getline(in, line)) last = line;
  EXPECT_NE(last.find("\"n\":2599"), std::string::npos) << "the newest records are kept";
  // The recorder's folder is shared by the whole process, so it is reset before the folder is
  // removed.
  StandInRecord::SetDataDir({});
  std::filesystem::remove_all(dir);
}

}  // namespace sc::test
