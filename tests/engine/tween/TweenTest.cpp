/*
 * Checks easing curves against fixed values, then runs tweens and sequences in a headless world
 * and compares object state at chosen moments. Tests start tweens through static calls, step whole
 * frames at 60 a second and read back transforms, plain variables or callback counters. Tweens
 * advance only when a frame runs, so the order of creating, stepping and checking matters. Exact
 * comparisons are used mostly for end values, and small tolerances for values on the way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/tween/Tween.h"

namespace sc::test {

namespace {

// Pairs a curve with its expected values. For example InQuad at 0.2 is 0.2 * 0.2 = 0.04. The
// middle time alone would not tell the InOut curves apart, since they all pass through 0.5 there.
struct EaseCase {
  Ease ease;
  float at[3];  // closed-form values at t = 0.2, 0.5, 0.7
};

// Values of the Penner closed forms (Back overshoot 1.70158), computed independently.
const EaseCase kEases[] = {
    {Ease::InSine, {0.048943f, 0.292893f, 0.546010f}},     {Ease::OutSine, {0.309017f, 0.707107f, 0.891007f}},
    {Ease::InOutSine, {0.095492f, 0.500000f, 0.793893f}},  {Ease::InQuad, {0.040000f, 0.250000f, 0.490000f}},
    {Ease::OutQuad, {0.360000f, 0.750000f, 0.910000f}},    {Ease::InOutQuad, {0.080000f, 0.500000f, 0.820000f}},
    {Ease::InCubic, {0.008000f, 0.125000f, 0.343000f}},    {Ease::OutCubic, {0.488000f, 0.875000f, 0.973000f}},
    {Ease::InOutCubic, {0.032000f, 0.500000f, 0.892000f}}, {Ease::InQuart, {0.001600f, 0.062500f, 0.240100f}},
    {Ease::OutQuart, {0.590400f, 0.937500f, 0.991900f}},   {Ease::InOutQuart, {0.012800f, 0.500000f, 0.935200f}},
    {Ease::InQuint, {0.000320f, 0.031250f, 0.168070f}},    {Ease::OutQuint, {0.672320f, 0.968750f, 0.997570f}},
    {Ease::InOutQuint, {0.005120f, 0.500000f, 0.961120f}}, {Ease::InExpo, {0.003906f, 0.031250f, 0.125000f}},
    {Ease::OutExpo, {0.750000f, 0.968750f, 0.992188f}},    {Ease::InOutExpo, {0.007812f, 0.500000f, 0.968750f}},
    {Ease::InCirc, {0.020204f, 0.133975f, 0.285857f}},     {Ease::OutCirc, {0.600000f, 0.866025f, 0.953939f}},
    {Ease::InOutCirc, {0.041742f, 0.500000f, 0.900000f}},  {Ease::InBack, {-0.046451f, -0.087698f, 0.092868f}},
    {Ease::OutBack, {0.705802f, 1.087697f, 1.080200f}},    {Ease::InOutBack, {-0.092556f, 0.500000f, 1.078833f}},
    {Ease::InElastic, {-0.001953f, -0.015625f, 0.125000f}}, {Ease::OutElastic, {1.125000f, 1.015625f, 1.003906f}},
    {Ease::InOutElastic, {-0.003906f, 0.500000f, 0.976061f}}, {Ease::InBounce, {0.060000f, 0.234375f, 0.319375f}},
    {Ease::OutBounce, {0.302500f, 0.765625f, 0.930625f}},  {Ease::InOutBounce, {0.113750f, 0.500000f, 0.955000f}},
};

}  // namespace

TEST(EaseTest, MatchesPennerClosedFormsAndEndsAtZeroAndOne) {
  const float ts[3] = {0.2f, 0.5f, 0.7f};
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(EaseName(c.ease));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(EvaluateEase(c.ease, ts[i]), c.at[i], 2e-5f) << "t=" << ts[i];
    // The ends are compared exactly, because a tween has to land on its target and not just near
    // it.
    EXPECT_EQ(EvaluateEase(c.ease, 0), 0.0f);
    EXPECT_EQ(EvaluateEase(c.ease, 1), 1.0f);
    EXPECT_EQ(EvaluateEase(c.ease, -3), 0.0f) << "clamped below";
    EXPECT_EQ(EvaluateEase(c.ease, 7), 1.0f) << "clamped above";
    // Starts as Linear, which is not in the table, so a parse that left the value untouched would
    // fail the comparison.
    Ease parsed = Ease::Linear;
    EXPECT_TRUE(ParseEase(EaseName(c.ease), parsed));
    EXPECT_EQ(parsed, c.ease);
  }
  EXPECT_NEAR(EvaluateEase(Ease::Linear, 0.3f), 0.3f, 1e-7f);
  // Not-a-number compares false with everything and can slip through a plain clamp, so its result
  // of 0 is pinned here.
  EXPECT_EQ(EvaluateEase(Ease::InQuad, std::nanf("")), 0.0f);
  Ease e;
  EXPECT_FALSE(ParseEase("InOutWobble", e));
}

// MakeObject returns the transform because that is what most tweens here act on. Seconds rounds to
// whole frames, so 0.25 s is exactly 15 of them.
class TweenTest : public EngineTest {
 protected:
  Transform* MakeObject(const char* name = "T", Vec3 pos = Vec3(0)) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(pos);
    return go->transform();
  }
  // Frames until `seconds` of headless time have passed.
  void Seconds(float seconds) { Frame(int(std::lround(seconds * 60))); }
};

TEST_F(TweenTest, JumpLandsExactlyOnTargetWithTheRightApex) {
  Transform* t = MakeObject();
  // Start and target are both at height 0, so y during the jump is the height of the arc itself.
  const Vec3 to(6, 0, 3);
  int completions = 0;
  Tweens::Jump(t, to, 2.5f, 1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  float apex = 0;
  float apexAt = 0;
  for (int f = 1; f <= 60; ++f) {
    Frame();
    if (t->position().y > apex) {
      apex = t->position().y;
      // With linear easing, x divided by the target's x is the fraction of the way covered.
      apexAt = t->position().x / to.x;
    }
  }
  EXPECT_NEAR(apex, 2.5f, 1e-3f);
  EXPECT_NEAR(apexAt, 0.5f, 0.02f) << "the apex is half way";
  EXPECT_EQ(t->position(), to) << "lands exactly on the target";
  EXPECT_EQ(completions, 1);
  // More time after the end shows that the completion callback does not run a second time.
  Seconds(0.5f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0) << "auto-killed";

  // Two hops of a slanted line: touch the line half way, and land on the target.
  Transform* u = MakeObject("U", Vec3(0, 1, 0));
  // Each hop takes 0.5 s. After 0.25 s the line has risen from 1 to 1.5 and the hop adds its full
  // height of 1, giving 2.5. After 0.5 s the line is at 2 and the hop adds nothing.
  Tweens::Jump(u, Vec3(4, 3, 0), 1, 2, 1.0f).SetEase(Ease::Linear);
  Seconds(0.25f);
  EXPECT_NEAR(u->position().y, 1.5f + 1.0f, 1e-3f) << "first apex over the line";
  Seconds(0.25f);
  EXPECT_NEAR(u->position().y, 2.0f, 1e-3f) << "back on the line between hops";
  Seconds(0.5f);
  EXPECT_EQ(u->position(), Vec3(4, 3, 0));
}

// Four tweens run side by side, one for each way of looping, so every step of time below checks
// several of them at once.
TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndForever) {
  Transform* yoyo = MakeObject("Yoyo");
  Transform* restart = MakeObject("Restart");
  Transform* inc = MakeObject("Inc");
  Transform* forever = MakeObject("Forever");
  int yoyoDone = 0, steps = 0;
  // InQuad is lopsided on purpose: with a symmetric curve, mirroring in time and easing the way
  // back afresh would look the same half way.
  Tweens::MoveX(yoyo, 10, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++yoyoDone; });
  Tweens::MoveX(restart, 10, 1).SetEase(Ease::Linear).SetLoops(3).OnStepComplete([&] { ++steps; });
  Tweens::MoveX(inc, 10, 1).SetEase(Ease::Linear).SetLoops(2, LoopType::Incremental);
  auto endless = Tweens::MoveX(forever, 1, 0.5f).SetLoops(-1, LoopType::Yoyo);

  Seconds(1.0f);
  EXPECT_NEAR(yoyo->position().x, 10, 1e-3f);
  // 1.5 s in, the yoyo is half way back and sits at 10 * 0.25 = 2.5, where a freshly eased way
  // back would give 7.5. The restarting tween is at 5 in its second pass, and the incremental one
  // at 10 + 5 = 15.
  Seconds(0.5f);
  EXPECT_NEAR(yoyo->position().x, 10 * 0.25f, 1e-3f) << "the way back mirrors the ease in time";
  EXPECT_NEAR(restart->position().x, 5, 1e-3f);
  EXPECT_NEAR(inc->position().x, 15, 1e-3f);
  Seconds(0.5f);
  EXPECT_EQ(yoyo->position().x, 0.0f) << "a yoyo of two returns to the start";
  EXPECT_EQ(yoyoDone, 1);
  EXPECT_EQ(inc->position().x, 20.0f);
  // 3 s have passed, which ends the third restart pass. The step callback has run three times, so
  // the last pass counts as a step too.
  Seconds(1.0f);
  EXPECT_EQ(restart->position().x, 10.0f);
  EXPECT_EQ(steps, 3);
  Seconds(10.0f);
  EXPECT_TRUE(endless.IsPlaying()) << "-1 never completes";
  EXPECT_TRUE(Tweens::IsTweening(forever));
}

// The first three tweens are read together 1 s in. The delayed one started at 0.5 s from x = 4 and
// has half its time behind it: 4 + 6 * 0.5 = 7. The relative one added (1, 0, 0) to its start and
// is finished.
TEST_F(TweenTest, DelayRelativeFromAndUnscaledTime) {
  Transform* delayed = MakeObject("Delayed");
  Transform* rel = MakeObject("Rel", Vec3(1, 2, 3));
  Transform* unscaled = MakeObject("Unscaled");
  int starts = 0;
  Tweens::Move(delayed, Vec3(10, 0, 0), 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
  Tweens::Move(rel, Vec3(1, 0, 0), 1).SetRelative().SetEase(Ease::Linear);
  float value = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10, 1).From(4).SetEase(Ease::Linear);

  Seconds(0.25f);
  delayed->SetPosition(Vec3(4, 0, 0));  // moved during the delay: the tween starts from here
  EXPECT_EQ(starts, 0);
  // This brings the clock to 0.6 s, just past the delay, so OnStart belongs to the end of the
  // delay and not to the creation of the tween.
  Seconds(0.35f);
  EXPECT_EQ(starts, 1);
  Seconds(0.4f);
  EXPECT_NEAR(delayed->position().x, 7, 1e-3f);
  EXPECT_EQ(rel->position(), Vec3(2, 2, 3));
  EXPECT_EQ(value, 10.0f);

  // At time scale 0 only unscaled tweens move.
  Transform* scaled = MakeObject("Scaled");
  Time::SetTimeScale(0);
  Tweens::MoveX(scaled, 10, 1).SetEase(Ease::Linear);
  // SetUpdate(true) makes the tween follow unscaled time, so it covers half its way in 0.5 s while
  // the clock is stopped.
  Tweens::MoveX(unscaled, 10, 1).SetEase(Ease::Linear).SetUpdate(true);
  Seconds(0.5f);
  EXPECT_EQ(scaled->position().x, 0.0f);
  EXPECT_NEAR(unscaled->position().x, 5, 1e-3f);
  // The time scale is shared through a static call, so it goes back to 1 before the test ends.
  Time::SetTimeScale(1);
}

// While the clock is frozen (time scale 0) a started tween neither moves nor calls its OnUpdate,
// so an OnUpdate that starts tweens (a camera chasing a rotation) cannot pile them up; a tween
// made during the freeze still starts, and one of no duration still completes.
TEST_F(TweenTest, AFrozenClockCallsNoUpdatesAndPilesUpNoTweens) {
  Transform* pivot = MakeObject("Pivot");
  Transform* instant = MakeObject("Instant");
  Time::SetTimeScale(0);
  int updates = 0, started = 0;
  // The callback starts another tween on each call. If it ran on every frozen frame, 60 rotations
  // would pile up that could never finish.
  Tweens::MoveX(pivot, 10, 0.5f).SetEase(Ease::Linear).OnUpdate([&] {
    ++updates;
    ++started;
    Tweens::Rotate(pivot, Vec3(0, 90, 0), 0.5f);
  });
  bool done = false;
  // A duration of 0 needs no time to pass, so this one completes on a stopped clock.
  Tweens::MoveX(instant, 3, 0).OnComplete([&] { done = true; });
  Seconds(1);
  EXPECT_EQ(updates, 1) << "only the first update, which starts the tween";
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(done);
  EXPECT_EQ(instant->position().x, 3.0f);
  EXPECT_EQ(pivot->position().x, 0.0f);
  // At most the move and the one rotation that its first update started.
  EXPECT_LE(Tweens::ActiveCount(), 2);
  Time::SetTimeScale(1);
  Seconds(0.5f);
  EXPECT_NEAR(pivot->position().x, 10, 1e-3f);
  // One update came during the freeze and 30 more in the half second after it.
  EXPECT_EQ(updates, 31);
}

TEST_F(TweenTest, RotationTakesTheShortestWayAndScaleAndAxisMovesLeaveOthersFree) {
  Transform* t = MakeObject();
  // 350 and 10 degrees are 20 apart through 0 but 340 apart the other way. Half way along the
  // short path the yaw may read just above 0 or just below 360, hence the minimum below.
  t->SetEulerAngles(Vec3(0, 350, 0));
  Tweens::Rotate(t, Vec3(0, 10, 0), 1).SetEase(Ease::Linear);
  // Axis 1 is y: half way from 1 to 3 is 2, and x keeps its scale of 1.
  Tweens::ScaleAxis(t, 1, 3, 1).SetEase(Ease::Linear);
  Tweens::MoveY(t, 4, 1).SetEase(Ease::Linear);
  Seconds(0.5f);
  float yaw = t->eulerAngles().y;
  EXPECT_LT(std::min(yaw, 360 - yaw), 0.01f) << "350 → 10 passes through 0, not 180";
  EXPECT_NEAR(t->localScale().y, 2, 1e-3f);
  EXPECT_EQ(t->localScale().x, 1.0f);
  // Keeps the tween's current y and changes the other two axes in mid-run. A tween that wrote the
  // whole position would undo this by the end.
  t->SetPosition(Vec3(7, t->position().y, -1));  // other axes stay where code puts them
  Seconds(0.5f);
  EXPECT_NEAR(t->eulerAngles().y, 10, 1e-3f);
  EXPECT_EQ(t->position(), Vec3(7, 4, -1));

  Transform* looker = MakeObject("Looker");
  Tweens::LookAt(looker, Vec3(5, 0, 0), 0.5f);
  Seconds(0.5f);
  EXPECT_NEAR(glm::dot(looker->forward(), Vec3(1, 0, 0)), 1, 1e-4f);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndEndsOnItsStart) {
  Transform* t = MakeObject();
  t->SetLocalPosition(Vec3(1, 2, 3));
  // Strength is given per axis, so x and y have their own limits and z must not move at all. The
  // 30 frames below cover the full 0.5 s, which is why the start position can be expected exactly
  // afterwards.
  Tweens::ShakePosition(t, 0.5f, Vec3(0.5f, 0.2f, 0), 10, 90);
  float furthest = 0;
  for (int f = 0; f < 30; ++f) {
    Frame();
    Vec3 off = t->localPosition() - Vec3(1, 2, 3);
    EXPECT_LE(std::abs(off.x), 0.5f + 1e-4f);
    EXPECT_LE(std::abs(off.y), 0.2f + 1e-4f);
    EXPECT_EQ(off.z, 0.0f) << "no strength on z";
    // Remembers the largest offset, since a shake that never moved would pass all the limits
    // above.
    furthest = std::max(furthest, glm::length(off));
  }
  EXPECT_GT(furthest, 0.05f) << "it did shake";
  EXPECT_EQ(t->localPosition(), Vec3(1, 2, 3));

  Transform* snap = MakeObject("Snap");
  // One strength of 3 is used here, with snapping on. The object starts at the origin, so
  // whole-unit offsets give whole-unit positions.
  Tweens::ShakePosition(snap, 1, 3, 10, 90, true);
  for (int f = 0; f < 30; ++f) {
    Frame();
    Vec3 p = snap->localPosition();
    EXPECT_EQ(p, glm::round(p)) << "snapping keeps whole units";
  }
}

// The timeline is: a and b from 0 to 0.5 s, c inserted from 0.25 to 0.5 s, a gap until 0.75 s with
// the callback at its end, then a's move in y until 1.25 s. The inserted part lies inside the
// existing length and adds nothing to it.
TEST_F(TweenTest, SequenceRunsAppendsJoinsInsertsAndCallbacksOnTime) {
  Transform* a = MakeObject("A");
  Transform* b = MakeObject("B");
  Transform* c = MakeObject("C");
  std::vector<std::pair<std::string, int64_t>> log;
  auto at = [&](const char* what) { log.emplace_back(what, Time::frameCount()); };
  // Read before the first step, so the log can be compared in frames: 0.5 s is 30, 0.75 s is 45
  // and 1.25 s is 75.
  const int64_t f0 = Time::frameCount();
  auto s = Tweens::NewSequence();
  s.Append(Tweens::MoveX(a, 10, 0.5f).SetEase(Ease::Linear).OnComplete([&] { at("a"); }))
      .Join(Tweens::MoveX(b, 10, 0.5f).SetEase(Ease::Linear).OnComplete([&] { at("b"); }))
      .AppendInterval(0.25f)
      .AppendCallback([&] { at("callback"); })
      .Insert(0.25f, Tweens::MoveX(c, 10, 0.25f).SetEase(Ease::Linear))
      .Append(Tweens::MoveY(a, 5, 0.5f).SetEase(Ease::Linear))
      .OnComplete([&] { at("done"); });
  EXPECT_NEAR(s.Duration(), 1.25f, 1e-6f);

  Seconds(0.25f);
  EXPECT_NEAR(a->position().x, 5, 1e-3f);
  EXPECT_NEAR(b->position().x, 5, 1e-3f) << "joined: plays with the one before";
  EXPECT_EQ(c->position().x, 0.0f) << "inserted at 0.25: not before";
  Seconds(0.25f);
  EXPECT_NEAR(c->position().x, 10, 1e-3f);
  Seconds(0.75f);
  EXPECT_EQ(a->position(), Vec3(10, 5, 0));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], std::make_pair(std::string("a"), f0 + 30));
  EXPECT_EQ(log[1], std::make_pair(std::string("b"), f0 + 30));
  EXPECT_EQ(log[2], std::make_pair(std::string("callback"), f0 + 45));
  EXPECT_EQ(log[3], std::make_pair(std::string("done"), f0 + 75));

  // A sequence cannot take a tween that is already playing on its own.
  LogCapture cap;
  auto running = Tweens::MoveX(c, 0, 1);
  // One frame sets the tween running, after which it no longer counts as fresh.
  Frame();
  auto s2 = Tweens::NewSequence();
  s2.Append(running);
  // The refused tween adds no length to the sequence.
  EXPECT_EQ(s2.Duration(), 0.0f);
  EXPECT_TRUE(cap.Contains("only a fresh tween"));
}

// A frame passes many parts of a long sequence (one coin pulse a coin): each ends on its own
// value in order, and a second pass plays them all again from the first.
TEST_F(TweenTest, LongSequencesOfShortPartsPlayEveryPartInOrderOnEachPass) {
  Transform* t = MakeObject();
  auto s = Tweens::NewSequence();
  // A part lasts 0.0025 s and a frame about 0.0167 s, so between six and seven parts pass in each
  // frame. Part i moves x from i to i + 1, which puts x at 100 after 0.25 s. The tolerance is
  // about one part.
  for (int i = 0; i < 400; ++i) s.Append(Tweens::MoveX(t, float(i + 1), 1.0f / 400).SetEase(Ease::Linear));
  s.SetLoops(2);
  Seconds(0.25f);
  EXPECT_NEAR(t->position().x, 100, 1.01f);
  Seconds(0.5f);
  EXPECT_NEAR(t->position().x, 300, 1.01f);
  Seconds(0.5f);
  EXPECT_NEAR(t->position().x, 100, 1.01f) << "the second pass starts again from the first part";
  // 2.25 s in all, past the end of the second pass at 2 s, so x rests on the last part's target.
  Seconds(1.0f);
  EXPECT_EQ(t->position().x, 400.0f);
}

TEST_F(TweenTest, RestartingAndYoyoSequencesReplayTheirParts) {
  Transform* t = MakeObject();
  int calls = 0;
  auto s = Tweens::NewSequence();
  s.Append(Tweens::Scale(t, 0.85f, 0.25f).SetEase(Ease::Linear))
      .Append(Tweens::Scale(t, 0.75f, 0.25f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; })
      .SetLoops(2);
  Seconds(0.25f);
  EXPECT_NEAR(t->localScale().x, 0.85f, 1e-3f);
  // The extra frame goes into the second pass. Scale is then about 1 - 0.15 / 15 = 0.99, while a
  // pass that carried on from the first one's end would be near 0.75.
  Seconds(0.25f + 1.0f / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(t->localScale().x, 0.95f) << "second pass starts from the first part's start";
  Seconds(0.5f);
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(t->localScale().x, 0.75f, 1e-5f);

  Transform* y = MakeObject("Y");
  int fwd = 0;
  auto yoyo = Tweens::NewSequence();
  // Three passes of 0.5 s go forward, back and forward again, so the sequence ends at 4 and not at
  // its start.
  yoyo.Append(Tweens::MoveX(y, 4, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++fwd; }).SetLoops(3, LoopType::Yoyo);
  Seconds(0.5f);
  EXPECT_EQ(y->position().x, 4.0f);
  Seconds(0.25f);
  EXPECT_NEAR(y->position().x, 2, 1e-3f) << "plays back";
  Seconds(0.25f);
  EXPECT_NEAR(y->position().x, 0, 1e-4f);
  Seconds(0.5f);
  EXPECT_EQ(y->position().x, 4.0f);
  EXPECT_EQ(fwd, 2) << "callbacks run on forward passes only";
}

TEST_F(TweenTest, DestroyingTheTargetMidTweenKillsItWithoutCallbacks) {
  Transform* t = MakeObject();
  GameObject* owner = world().CreateGameObject("Owner");
  int completes = 0, updatesAfter = 0, kills = 0;
  bool destroyed = false;
  // Adding the flag counts only updates that come after it is raised, since false adds 0.
  Tweens::MoveX(t, 10, 1).OnUpdate([&] { updatesAfter += destroyed; }).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  float v = 0;
  // This tween drives a plain variable and has no object of its own, so SetLink ties its life to
  // the owner.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetLink(owner).OnComplete([&] { ++completes; });
  // A sequence whose part targets the dying object keeps playing its other parts.
  Transform* other = MakeObject("Other");
  int seqDone = 0;
  auto s = Tweens::NewSequence();
  s.Append(Tweens::MoveX(t, 5, 1)).Join(Tweens::MoveX(other, 3, 1).SetEase(Ease::Linear)).OnComplete([&] { ++seqDone; });

  Seconds(0.5f);
  Destroy(t->gameObject());
  Destroy(owner);
  Frame();
  // Raised after one more frame, so updates up to and including the frame that follows the Destroy
  // calls are not held against the tween.
  destroyed = true;
  Seconds(1.0f);
  // Neither completion nor kill callbacks run for a destroyed target. The sequence below still
  // completes, because its other part has a living one.
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(updatesAfter, 0);
  EXPECT_EQ(other->position().x, 3.0f);
  EXPECT_EQ(seqDone, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // Destroyed immediately from inside a callback: the completion still never runs.
  Transform* u = MakeObject("U");
  // The first update destroys the object it is moving. The tween must stop there, as a second call
  // would reach for an object that is gone.
  Tweens::MoveX(u, 1, 0.5f).OnUpdate([&] { DestroyImmediate(u->gameObject()); }).OnComplete([&] { ++completes; });
  Seconds(1.0f);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompleting) {
  Transform* a = MakeObject("A");
  Transform* b = MakeObject("B");
  int done = 0, killed = 0;
  Tweens::MoveX(a, 10, 1).OnComplete([&] { ++done; }).OnKill([&] { ++killed; });
  Tweens::Scale(a, 2, 1).OnComplete([&] { ++done; });
  Tweens::MoveX(b, 10, 1).OnComplete([&] { ++done; });
  Seconds(0.25f);
  // Completing puts both tweens on their end values and runs their completion callbacks
  // first-hand, without waiting for a frame. Only one of them has a kill callback, so killed is 1
  // while done is 2. The tween on b is left alone.
  EXPECT_EQ(Tweens::Kill(a, true), 2);
  EXPECT_EQ(a->position().x, 10.0f);
  EXPECT_EQ(a->localScale(), Vec3(2));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(Tweens::IsTweening(a));
  float bx = b->position().x;
  EXPECT_EQ(Tweens::Kill(b), 1);
  Seconds(0.25f);
  EXPECT_EQ(b->position().x, bx) << "killed without completing stays where it was";
  EXPECT_EQ(done, 2);

  // Killing from inside a callback, and making tweens there, is safe.
  Transform* c = MakeObject("C");
  // Declared before the tween is made so that the callback can capture it by reference. The handle
  // is filled in by the time the first frame calls the callback.
  Tween self;
  self = Tweens::MoveX(c, 10, 1).OnUpdate([&] {
    self.Kill();
    Tweens::MoveY(c, 1, 0.1f).SetEase(Ease::Linear);
  });
  // The callback ran once and made a single MoveY tween, which needs only 0.1 s of this time to
  // finish.
  Seconds(0.5f);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(c->position().y, 1.0f);
}

TEST_F(TweenTest, CompleteAndColourAlphaValueTweens) {
  Color col = Color::White();
  GameObject* widget = world().CreateGameObject("Widget");
  auto get = [&] { return col; };
  auto set = [&](const Color& c) { col = c; };
  // The widget ties these value tweens to an object, which is how Complete finds one by widget
  // further down.
  auto fade = Tweens::ToAlpha(get, set, 0, 1, widget).SetEase(Ease::Linear);
  Seconds(0.5f);
  EXPECT_NEAR(col.a, 0.5f, 1e-3f);
  col.r = 0.2f;  // other channels stay free during a fade
  Seconds(0.25f);
  EXPECT_EQ(col.r, 0.2f);
  // Three quarters through, alpha jumps straight to its end value of 0, and the handle goes
  // inactive.
  fade.Complete();
  EXPECT_EQ(col.a, 0.0f);
  EXPECT_FALSE(fade.IsActive());
  // Starts from (0.2, 1, 1, 0), the colour left by the fade and by the direct change of red. Two
  // yoyo passes end where they began, so completing restores that colour and not the target.
  Tweens::To(get, set, Color(1, 0.85f, 0.4f, 1), 0.25f, widget).SetLoops(2, LoopType::Yoyo);
  Seconds(0.25f);
  EXPECT_NEAR(col.g, 0.85f, 1e-4f);
  EXPECT_EQ(Tweens::Complete(widget), 1);
  EXPECT_EQ(col, Color(0.2f, 1, 1, 0)) << "a completed yoyo is back at its start";
  Tween none;
  // A handle that refers to no tween must accept Kill quietly, and a move without a target gives a
  // handle that is not valid.
  none.Kill();
  EXPECT_FALSE(Tweens::Move(nullptr, Vec3(1), 1).valid());
}

}  // namespace sc::test
