// Pan gesture: scripted pointer drags through a headless engine, one frame at a time.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Core.h"
#include "engine/input/Gesture.h"
#include "engine/input/Pointer.h"

namespace sc {
namespace {

struct Report {
  GestureState state;
  Vec2 delta;
  int64_t frame;
};

class PanTest : public test::EngineTest {
 protected:
  void Watch(PanGesture& g, std::vector<Report>& out) {
    GestureSystem::Add(&g);
    g.onStateChange.Subscribe([&out, &g](Gesture&) { out.push_back({g.state(), g.deltaTranslation, Time::frameCount()}); });
  }
  static void Q(int id, PointerPhase ph, float x, float y) { Input::Queue({id, ph, {x, y}}); }
  static std::vector<GestureState> States(const std::vector<Report>& r) {
    std::vector<GestureState> s;
    for (auto& x : r) s.push_back(x.state);
    return s;
  }
  static Vec2 ExecutingSum(const std::vector<Report>& r) {
    Vec2 sum{0, 0};
    for (auto& x : r)
      if (x.state == GestureState::Executing) sum += x.delta;
      else EXPECT_EQ(x.delta, Vec2(0, 0)) << ToString(x.state);
    return sum;
  }
  PanGesture pan;
  std::vector<Report> log;
};

using S = GestureState;

TEST_F(PanTest, ScriptedDragReportsBeganDeltasAndEnded) {
  Watch(pan, log);
  Q(0, PointerPhase::Down, 100, 100);
  Frame();
  EXPECT_TRUE(log.empty());  // no movement yet
  Q(0, PointerPhase::Move, 110, 95);
  int64_t first = Time::frameCount();  // as handlers see it during the next frame's events
  Frame();
  Q(0, PointerPhase::Move, 120, 90);
  Q(0, PointerPhase::Move, 130, 80);  // two moves in one frame: one update
  Frame();
  Frame();                            // still finger: no report
  Q(0, PointerPhase::Move, 150, 60);
  Q(0, PointerPhase::Up, 160, 40);    // moved and lifted in the same frame
  Frame();
  ASSERT_EQ(States(log), (std::vector<S>{S::Began, S::Executing, S::Executing, S::Executing, S::Ended}));
  EXPECT_EQ(log[0].frame, first);  // threshold 0 begins on the first movement
  EXPECT_EQ(log[1].delta, Vec2(10, -5));
  EXPECT_EQ(log[2].delta, Vec2(20, -15));
  EXPECT_EQ(log[3].delta, Vec2(30, -40));
  EXPECT_EQ(log[3].frame, log[4].frame);
  EXPECT_EQ(ExecutingSum(log), Vec2(60, -60));
  EXPECT_EQ(pan.state(), S::Ended);

  // The next drag is a new pan.
  log.clear();
  Q(0, PointerPhase::Down, 0, 0);
  Q(0, PointerPhase::Move, 0, 7);
  Frame();
  EXPECT_EQ(States(log), (std::vector<S>{S::Began, S::Executing}));
  EXPECT_EQ(pan.startPosition, Vec2(0, 0));
  EXPECT_EQ(pan.position, Vec2(0, 7));
}

TEST_F(PanTest, ThresholdDelaysTheStartButNotTheDistance) {
  pan.movementThreshold = 12;
  Watch(pan, log);
  // A tap or a small wobble is no pan.
  Q(0, PointerPhase::Down, 50, 50);
  Q(0, PointerPhase::Move, 55, 50);
  Q(0, PointerPhase::Up, 50, 50);
  Frame();
  EXPECT_TRUE(log.empty());

  Q(0, PointerPhase::Down, 50, 50);
  Frame();
  for (int i = 1; i <= 5; ++i) {
    Q(0, PointerPhase::Move, 50 + 5.0f * float(i), 50);
    Frame();
    EXPECT_EQ(log.empty(), i < 3) << i;  // 15 px > 12 on the third step
  }
  Q(0, PointerPhase::Up, 75, 50);
  Frame();
  EXPECT_EQ(States(log), (std::vector<S>{S::Began, S::Executing, S::Executing, S::Executing, S::Ended}));
  EXPECT_EQ(log[1].delta, Vec2(15, 0));
  EXPECT_EQ(ExecutingSum(log), Vec2(25, 0));
}

TEST_F(PanTest, CancelHoverAndFingersJoiningOrLeaving) {
  Watch(pan, log);
  Q(0, PointerPhase::Move, 10, 10);  // a hovering mouse is not a finger
  Q(0, PointerPhase::Move, 90, 10);
  Frame();
  EXPECT_TRUE(log.empty());

  Q(0, PointerPhase::Down, 0, 0);
  Q(0, PointerPhase::Move, 10, 0);
  Frame();
  Q(1, PointerPhase::Down, 100, 100);  // the centre jumps, the pan does not move
  Frame();
  Q(0, PointerPhase::Move, 14, 0);
  Q(1, PointerPhase::Move, 104, 0 + 100);
  Frame();
  Q(0, PointerPhase::Up, 14, 0);
  Frame();
  Q(1, PointerPhase::Move, 110, 100);
  Frame();
  Q(1, PointerPhase::Cancel, 110, 100);
  Frame();
  ASSERT_EQ(States(log), (std::vector<S>{S::Began, S::Executing, S::Executing, S::Executing, S::Cancelled}));
  EXPECT_EQ(log[1].delta, Vec2(10, 0));
  EXPECT_EQ(log[2].delta, Vec2(4, 0));
  EXPECT_EQ(log[3].delta, Vec2(6, 0));

  // Disabling an active pan cancels it; a disabled pan reports nothing.
  log.clear();
  Q(2, PointerPhase::Down, 0, 0);
  Q(2, PointerPhase::Move, 0, 5);
  Frame();
  pan.SetEnabled(false);
  Q(2, PointerPhase::Move, 0, 9);
  Frame();
  EXPECT_EQ(States(log), (std::vector<S>{S::Began, S::Executing, S::Cancelled}));
}

TEST_F(PanTest, MinimumTouches) {
  pan.minTouches = 2;
  Watch(pan, log);
  Q(0, PointerPhase::Down, 0, 0);
  Q(0, PointerPhase::Move, 30, 0);
  Frame();
  EXPECT_TRUE(log.empty());
  Q(1, PointerPhase::Down, 30, 30);
  Frame();
  Q(0, PointerPhase::Move, 40, 0);
  Q(1, PointerPhase::Move, 40, 30);
  Frame();
  Q(1, PointerPhase::Up, 40, 30);  // one finger left: the two-finger pan ends
  Frame();
  EXPECT_EQ(States(log), (std::vector<S>{S::Began, S::Executing, S::Ended}));
  EXPECT_EQ(log[1].delta, Vec2(10, 0));
}

TEST_F(PanTest, RunningWithOtherGestures) {
  struct Case {
    const char* name;
    bool a, b, pair;
    std::vector<S> bStates;
  };
  const Case cases[] = {
      {"both exclusive", false, false, false, {S::Failed}},
      {"first allows all", true, false, false, {S::Began, S::Executing, S::Executing, S::Ended}},
      {"second allows all", false, true, false, {S::Began, S::Executing, S::Executing, S::Ended}},
      {"pair allowed", false, false, true, {S::Began, S::Executing, S::Executing, S::Ended}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanGesture a, b;
    std::vector<Report> la, lb;
    a.recognizeSimultaneously = c.a;
    b.recognizeSimultaneously = c.b;
    if (c.pair) b.AllowSimultaneousWith(&a);
    Watch(a, la);
    Watch(b, lb);
    Q(0, PointerPhase::Down, 0, 0);
    Q(0, PointerPhase::Move, 5, 0);
    Frame();
    Q(0, PointerPhase::Move, 9, 0);
    Frame();
    Q(0, PointerPhase::Up, 9, 0);
    Frame();
    EXPECT_EQ(States(la), (std::vector<S>{S::Began, S::Executing, S::Executing, S::Ended}));
    EXPECT_EQ(States(lb), c.bStates);
    // A failed gesture tries again with the next touches, once the other is done.
    lb.clear();
    a.SetEnabled(false);
    Q(0, PointerPhase::Down, 0, 0);
    Q(0, PointerPhase::Move, 5, 0);
    Frame();
    EXPECT_EQ(States(lb), (std::vector<S>{S::Began, S::Executing}));
    Q(0, PointerPhase::Up, 5, 0);
    Frame();
  }
  EXPECT_TRUE(GestureSystem::All().empty());  // recognisers unregister when destroyed
}

TEST_F(PanTest, HandlersDieWithTheirOwner) {
  GestureSystem::Add(&pan);
  int calls = 0;
  GameObject* owner = world().CreateGameObject("Player");
  pan.onStateChange.Subscribe(owner, [&](Gesture&) { ++calls; });
  world().Destroy(owner);
  Frame();
  Q(0, PointerPhase::Down, 0, 0);
  Q(0, PointerPhase::Move, 5, 0);
  Frame();
  EXPECT_EQ(pan.state(), S::Executing);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sc
