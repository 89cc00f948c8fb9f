/*
 * Checks when coroutines, delayed calls and event handlers run, and when they must not. A small
 * behaviour appends a word to a list at each stage of its coroutines, and the tests advance frames
 * and compare that list with what should have happened so far. Frames last 1/60 s, so waits are
 * placed between known frame counts. The event test needs no frames, as raising calls the handlers
 * directly.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace sc::test {

struct Waiter : Behaviour {
  const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
  std::vector<std::string> steps;
  Task Sequence(float seconds) {
    steps.push_back("begin");
    co_await WaitForSeconds(seconds);
    steps.push_back("after-wait");
    co_await NextFrame();
    steps.push_back("next-frame");
  }
  Task Outer() {
    steps.push_back("outer");
    // Awaiting another Task suspends this one until Inner has finished; the outer sequence then
    // goes on in the same frame, as the nested test expects.
    co_await Inner();
    steps.push_back("outer-done");
  }
  Task Inner() {
    co_await NextFrame();
    steps.push_back("inner");
  }
};

using WaitsTest = EngineTest;

TEST_F(WaitsTest, SequenceRunsToFirstWaitThenResumesOnTime) {
  auto* w = world().CreateGameObject("W")->AddComponent<Waiter>();
  Frame();
  // StartCoroutine runs the body at once up to its first wait, so "begin" is there before another
  // frame passes.
  w->StartCoroutine(w->Sequence(0.5f));
  EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
  Frame(29);  // 0.483 s
  EXPECT_EQ(w->steps.size(), 1u);
  // Frame 30 reaches 0.5 s on paper, but summed float steps may fall just short, so one extra
  // frame is accepted.
  int frames = 0;
  while (w->steps.size() < 2 && frames < 5) {
    Frame();
    ++frames;
  }
  EXPECT_LE(frames, 2);
  ASSERT_EQ(w->steps.size(), 2u) << "the next-frame wait must not resume in the same frame";
  Frame();
  EXPECT_EQ(w->steps.back(), "next-frame");
}

TEST_F(WaitsTest, NestedSequencesAndZeroWaitNeverResumeInSameFrame) {
  auto* w = world().CreateGameObject("W")->AddComponent<Waiter>();
  Frame();
  w->StartCoroutine(w->Outer());
  EXPECT_EQ(w->steps, (std::vector<std::string>{"outer"}));
  Frame();
  EXPECT_EQ(w->steps, (std::vector<std::string>{"outer", "inner", "outer-done"}));
  w->steps.clear();
  w->StartCoroutine(w->Sequence(0));
  EXPECT_EQ(w->steps.size(), 1u);
  Frame();
  // A wait of zero seconds still gives up the current frame, and the NextFrame after it takes one
  // more, so just "begin" and "after-wait" are present.
  EXPECT_EQ(w->steps.size(), 2u);
}

TEST_F(WaitsTest, WaitsAreDroppedWhenOwnerIsDisabledOrDestroyed) {
  auto* a = world().CreateGameObject("A")->AddComponent<Waiter>();
  GameObject* bgo = world().CreateGameObject("B");
  auto* b = bgo->AddComponent<Waiter>();
  Frame();
  a->StartCoroutine(a->Sequence(0.1f));
  b->StartCoroutine(b->Sequence(0.1f));
  int invoked = 0;
  a->Invoke(0.1f, [&] { ++invoked; });
  a->SetEnabled(false);
  a->SetEnabled(true);  // re-enabling does not bring dropped waits back
  Destroy(bgo);
  // 20 frames are about 0.33 s, well past the 0.1 s waits, so anything still pending would have
  // fired by now.
  Frame(20);
  EXPECT_EQ(a->steps, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(invoked, 0);
  // B's list went away with its object, so the world's count of pending coroutines stands in for
  // checking it.
  EXPECT_EQ(world().pendingCoroutines(), 0u);
}

TEST_F(WaitsTest, TimeScaleSlowsScaledWaitsAndZeroStopsFixedSteps) {
  struct FixedCounter : Behaviour {
    const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = world().CreateGameObject("C")->AddComponent<FixedCounter>();
  auto* w = c->gameObject()->AddComponent<Waiter>();
  Frame();
  int realtime = 0;
  // The last argument makes the delay run on unscaled time, so it fires during the 60 frames at
  // time scale 0.
  w->Invoke(0.2f, [&] { ++realtime; }, true);
  Time::SetTimeScale(0);
  int before = c->fixed;
  w->StartCoroutine(w->Sequence(0.1f));
  Frame(60);
  EXPECT_EQ(c->fixed, before);
  EXPECT_EQ(w->steps.size(), 1u) << "scaled waits stand still at time scale 0";
  EXPECT_EQ(realtime, 1) << "unscaled waits run on";
  Time::SetTimeScale(0.1f);
  Frame(50);  // 0.083 s of game time
  EXPECT_EQ(w->steps.size(), 1u);
  // 70 slowed frames make about 0.117 s of game time, which passes the 0.1 s wait that 50 frames
  // (0.083 s) did not reach.
  Frame(20);
  EXPECT_GE(w->steps.size(), 2u);
  // 70 frames at 0.1 × 1/60 s ≈ 0.117 s ≈ 5 or 6 fixed steps of 0.02 s.
  EXPECT_NEAR(c->fixed - before, 6, 1);
}

TEST(EventTest, OwnerBoundHandlersStopAfterDestroyAndRaiseIsReentrant) {
  Engine engine(HeadlessConfig());
  engine.Init();
  Event<int> ev;
  GameObject* owner = engine.world().CreateGameObject("Owner");
  int bound = 0, free = 0, late = 0;
  ev.Subscribe(owner, [&](int v) { bound += v; });
  ev.Subscribe([&](int v) {
    free += v;
    ev.Subscribe([&](int) { ++late; });  // waits for the next raise
  });
  ev.Raise(2);
  EXPECT_EQ(bound, 2);
  EXPECT_EQ(late, 0);
  engine.world().DestroyImmediate(owner);
  // The second raise reaches the one late handler added during the first, so late becomes 1. The
  // handler added during this raise has to wait again, and the owner's handler no longer runs.
  ev.Raise(3);
  EXPECT_EQ(bound, 2);
  EXPECT_EQ(free, 5);
  EXPECT_EQ(late, 1);
}

}  // namespace sc::test
