/*
 * Checks how an Animator switches states, poses children, fires clip events and copes with broken
 * content. The usual path is that Clip() parses the clips, Controller() parses the states and
 * attaches the clips by name, and Hero() builds the animated object. The test then steps frames
 * and compares state, pose and event log. That order matters: Controller() sees only clips already
 * registered, and an animator looks up its children by name when it is given its controller.
 * Frame(n) advances n steps of 1/60 s, while Run() takes the step as an argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/animation/Animator.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"

namespace sc::test {

// Records the events it receives, with the state the animator was in.
class EventLog : public Behaviour {
  // Sits on the same object as the animator, so that clip events, which name their handler by
  // string, can reach its methods.
  SC_OBJECT(EventLog)
 public:
  std::vector<std::string> got;
  Animator* anim = nullptr;
  // Appending the state name shows which state was current when the event fired, as in "a@Cast",
  // so a late event would show up as "d@Idle".
  void Mark(const std::string& s) { got.push_back(s + "@" + (anim ? anim->currentStateName() : "")); }
  void Num(float f) { got.push_back(Str("num ", f)); }
  // Disables the animator from inside its own event dispatch, the case where the rest of the step
  // has to be dropped. It needs anim to be set, which Hero() does.
  void Off() {
    got.push_back("off");
    anim->SetEnabled(false);
  }
};
// The names given here are what the "function" fields in the clip JSON refer to; renaming one
// means changing the clips too.
SC_REGISTER(EventLog, Behaviour) {
  t.Method("Mark", &EventLog::Mark);
  t.Method("Num", &EventLog::Num);
  t.Method("Off", &EventLog::Off);
}

class AnimatorTest : public EngineTest {
 protected:
  // Clips are kept here; controller states name them by key instead of by resource path.
  AnimationClip* Clip(const std::string& key, const char* json) {
    // clips_ owns the clip and controller states hold only its raw pointer, so registering the
    // same key again after Controller() would leave a state pointing at a destroyed clip.
    clips_[key] = AnimationClip::FromJson(Json::parse(json), key);
    clips_[key]->SetName(key);
    return clips_[key].get();
  }
  AnimatorController* Controller(const char* json) {
    ctl_ = AnimatorController::FromJson(Json::parse(json), "test.controller");
    for (auto& st : ctl_->states) {
      auto it = clips_.find(st.name);
      // A state without a registered clip stays clipless, which is allowed: several tests use Idle
      // or Walk for its transitions only.
      if (it == clips_.end()) continue;
      st.clip = it->second.get();
      // Looping belongs to the clip's JSON, so it has to be copied to the state here along with
      // the pointer.
      st.loop = it->second->loop;
    }
    return ctl_.get();
  }
  // An object "Hero" with a child "Arm", an event log and an animator on the controller.
  Animator* Hero(AnimatorController* c) {
    GameObject* go = world().CreateGameObject("Hero");
    // The child has to exist before SetController, which binds the curve paths; a child added
    // later is animated only after a Rebind.
    arm_ = world().CreateGameObject("Arm", go->transform())->transform();
    log_ = go->AddComponent<EventLog>();
    Animator* a = go->AddComponent<Animator>();
    a->SetController(c);
    log_->anim = a;
    return a;
  }
  void Run(float seconds, float dt) {
    world().time().maximumDeltaTime = 3;  // let 1 fps frames through unclamped
    // Rounds to whole frames, so the time covered can differ from the time asked for: Run(2, 2.5)
    // gives 0.8, which rounds to one frame of 2.5 s, and Run(5, 2.5) gives two.
    int n = int(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) engine_->RunFrame(dt);
  }

  std::map<std::string, std::unique_ptr<AnimationClip>> clips_;
  // Declared after clips_ and therefore destroyed before it, so the controller never outlives the
  // clips its states point to.
  std::unique_ptr<AnimatorController> ctl_;
  Transform* arm_ = nullptr;
  EventLog* log_ = nullptr;
};

// Idle comes first and is the starting state. Cast can be entered from any other state and returns
// to Idle at the end of its clip. Only Idle to Walk has a blend, of 0.2 s; the way back is
// immediate.
const char* kCastController = R"({
  "parameters": [{"name": "Cast", "type": "trigger"}, {"name": "Moving", "type": "bool"},
                 {"name": "Mul", "type": "float", "default": 1}],
  "states": [{"name": "Idle"}, {"name": "Cast"}, {"name": "Walk", "speed": 2, "speedParameter": "Mul"}],
  "transitions": [
    {"from": "any", "to": "Cast", "conditions": [{"parameter": "Cast"}]},
    {"from": "Cast", "to": "Idle", "exitTime": 1},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Moving"}], "duration": 0.2},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Moving", "mode": "ifNot"}]}
  ]})";

// Events are listed as d, a, b, c but expected as a, b, c, d, so loading or playback must order
// them by time. Those at 0 and 1.0 cover both ends of the clip.
const char* kCastClip = R"({"length": 1, "events": [
    {"time": 1.0, "function": "Mark", "string": "d"}, {"time": 0, "function": "Mark", "string": "a"},
    {"time": 0.3, "function": "Mark", "string": "b"}, {"time": 0.6, "function": "Mark", "string": "c"}]})";

TEST_F(AnimatorTest, TriggerStartsItsStateAndIsConsumedOrReset) {
  Clip("Cast", kCastClip);
  Animator* a = Hero(Controller(kCastController));
  EXPECT_EQ(a->currentStateName(), "Idle");
  a->SetTrigger("Cast");
  a->ResetTrigger("Cast");
  Frame();
  EXPECT_EQ(a->currentStateName(), "Idle") << "a reset trigger starts nothing";

  a->SetTrigger("Cast");
  // SetTrigger only marks the trigger as pending, readable through GetBool; the transition itself
  // waits for the next frame.
  EXPECT_TRUE(a->GetBool("Cast"));
  Frame();
  EXPECT_EQ(a->currentStateName(), "Cast");
  EXPECT_FALSE(a->GetBool("Cast")) << "consumed by the transition";

  // Set while in the state it leads to: it waits, then replays the cast after the exit.
  Frame(6);
  a->SetTrigger("Cast");
  Frame(6);
  EXPECT_TRUE(a->GetBool("Cast"));
  EXPECT_EQ(a->currentStateName(), "Cast");
  Frame(120);
  // The second trigger comes about 0.1 s into the first cast and is still pending at 0.2 s. The
  // remaining 0.8 s plus a second cast of 1 s fit in the 120 frames (2 s), giving 2 × 4 events.
  EXPECT_EQ(log_->got.size(), 8u) << "two whole casts";
  EXPECT_FALSE(a->GetBool("Cast"));
  EXPECT_EQ(a->currentStateName(), "Idle");

  // The game resets every trigger through the parameter list.
  a->SetTrigger("Cast");
  for (auto& p : a->parameters())
    if (p.type == AnimatorParameterType::Trigger) a->ResetTrigger(p.name);
  Frame();
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_EQ(a->parameterCount(), 3);
}

TEST_F(AnimatorTest, BoolDrivesTransitionsAndSpeedTimesFloatParameterSetsPlayback) {
  Clip("Walk", R"({"length": 4, "loop": true, "curves": [
      {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [4, 8, 0, 0]]}]})");
  Animator* a = Hero(Controller(kCastController));
  a->SetBool("Moving", true);
  Frame();
  EXPECT_EQ(a->currentStateName(), "Walk");
  a->SetFloat("Mul", 1.5f);
  a->speed = 0.5f;
  float t0 = a->stateTime();
  Frame(60);
  // 60 frames are 1 s, so the playhead should move 1 × 0.5 × 2 × 1.5 = 1.5 s.
  EXPECT_NEAR(a->stateTime() - t0, 1.0f * 0.5f * 2 * 1.5f, 1e-4f) << "animator speed × state speed × parameter";
  EXPECT_NEAR(a->normalizedTime(), a->stateTime() / 4, 1e-6f);
  EXPECT_FALSE(a->isBlending());
  // The curve goes from 0 to 8 over 4 s, hence x is twice the state time.
  EXPECT_NEAR(arm_->localPosition().x, 2 * a->stateTime(), 1e-3f) << "posed at the playhead";
  a->speed = -1;
  float t1 = a->stateTime();
  Frame(10);
  EXPECT_EQ(a->stateTime(), t1) << "a negative speed plays nothing";
  a->speed = 1;
  a->SetBool("Moving", false);
  Frame();
  EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, BlendStartsFromThePoseAtTheSwitch) {
  Clip("Idle", R"({"length": 1, "loop": true, "curves": [
      {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})");
  Clip("Walk", R"({"length": 1, "loop": true, "curves": [
      {"path": "Arm", "property": "position", "keys": [[0, 0, 5, 0]]},
      {"path": "Arm", "property": "rotation", "keys": [[0, 0, 90, 0]]}]})");
  Animator* a = Hero(Controller(kCastController));
  Frame(30);
  EXPECT_NEAR(arm_->localPosition().x, 0.5f, 1e-4f);
  a->SetBool("Moving", true);
  Frame(6);
  EXPECT_TRUE(a->isBlending());
  // Six frames are 0.1 s of the 0.2 s blend, so the pose is half way: x from 0.5 to 0 gives 0.25,
  // y from 0 to 5 gives 2.5, and the turn from 0 to 90 gives 45. If Idle kept playing under the
  // blend, x would be about 0.3 instead.
  EXPECT_NEAR(arm_->localPosition().x, 0.25f, 1e-3f);
  EXPECT_NEAR(arm_->localPosition().y, 2.5f, 1e-3f);
  EXPECT_NEAR(arm_->localEulerAngles().y, 45, 0.05f);
  Frame(6);
  EXPECT_EQ(arm_->localPosition(), Vec3(0, 5, 0));
  EXPECT_FALSE(a->isBlending());
}

// Every event fires exactly once per pass, in time order, whatever the frame step.
class AnimatorEventSteps : public AnimatorTest, public ::testing::WithParamInterface<float> {};

TEST_P(AnimatorEventSteps, EachEventOncePerPassInOrderAndTheLastBeforeTheNextState) {
  const float dt = GetParam();
  Clip("Cast", kCastClip);
  Clip("Walk", R"({"length": 1, "loop": true, "events": [
      {"time": 0.75, "function": "Mark", "string": "y"}, {"time": 0.25, "function": "Mark", "string": "x"}]})");
  Animator* a = Hero(Controller(kCastController));
  Run(dt, dt);
  a->SetTrigger("Cast");
  Run(2, dt);
  const std::vector<std::string> cast = {"a@Cast", "b@Cast", "c@Cast", "d@Cast"};
  // With the 2.5 s step a single frame enters Cast, passes the whole clip and leaves for Idle. All
  // four events must still fire, and "d@Cast" shows that the last one goes out before the state
  // changes.
  EXPECT_EQ(log_->got, cast);
  EXPECT_EQ(a->currentStateName(), "Idle");
  log_->got.clear();
  a->SetTrigger("Cast");
  Run(2, dt);
  EXPECT_EQ(log_->got, cast) << "a second pass fires them all again";

  log_->got.clear();
  a->SetBool("Moving", true);
  a->SetFloat("Mul", 0.5f);  // walk plays at 2 × 0.5: one pass per second
  Run(dt, dt);               // the switch happens on this step
  log_->got.clear();
  // The switching frame may already have moved the playhead, by up to 2.5 s at the largest step,
  // so the expected events are worked out from this value instead of from 0.
  const float start = a->stateTime();
  Run(5, dt);
  // The state time keeps counting across loops instead of wrapping at the clip's length of 1,
  // which is what lets it serve as a timeline below.
  ASSERT_NEAR(a->stateTime() - start, 5, 1e-3f);
  std::vector<std::string> want;
  // An event counts when it lies after start and no later than start + 5, so none is counted twice
  // at a frame border. As start is at most 2.5, the window ends by 7.5 and k up to 7 covers it.
  for (int k = 0; k <= 7; ++k) {
    if (k + 0.25f > start && k + 0.25f <= start + 5) want.push_back("x@Walk");
    if (k + 0.75f > start && k + 0.75f <= start + 5) want.push_back("y@Walk");
  }
  EXPECT_GE(want.size(), 9u);
  EXPECT_EQ(log_->got, want);
}

// One step much shorter than the clip, one exactly as long, and one that spans two and a half
// passes in a single frame.
INSTANTIATE_TEST_SUITE_P(FrameSteps, AnimatorEventSteps, ::testing::Values(1.0f / 30, 1.0f, 2.5f));

TEST_F(AnimatorTest, DisabledAnimatorNeitherPosesNorFiresAndHandlersCanStopTheStep) {
  Clip("Cast", R"({"length": 1, "curves": [{"path": "Arm", "property": "scale", "keys": [[0, 1, 1, 1], [1, 3, 3, 3]]}],
      "events": [{"time": 0.2, "function": "Off"}, {"time": 0.4, "function": "Mark", "string": "late"},
                 {"time": 0.5, "function": "Num", "float": 2.5}]})");
  Animator* a = Hero(Controller(kCastController));
  a->SetEnabled(false);
  // The trigger set while disabled is not lost: it stays pending and starts the cast once the
  // animator is enabled again.
  a->SetTrigger("Cast");
  Frame(90);
  EXPECT_TRUE(log_->got.empty());
  EXPECT_EQ(arm_->localScale(), Vec3(1));
  EXPECT_EQ(a->currentStateName(), "Idle");

  a->SetEnabled(true);
  // One frame of 1 s would cross all three events, but the first, at 0.2, disables the animator.
  Run(1, 1);
  EXPECT_EQ(log_->got, std::vector<std::string>{"off"}) << "disabled by its own event: the rest of the step is dropped";
  EXPECT_FALSE(a->enabled());
  Vec3 held = arm_->localScale();
  Frame(30);
  EXPECT_EQ(arm_->localScale(), held);
  a->SetEnabled(true);
  // 40 frames are about 0.67 s. Resuming at 0.2 s passes the events at 0.4 and 0.5 but not the end
  // of the clip, so Cast is still the state.
  Frame(40);
  EXPECT_EQ(log_->got, (std::vector<std::string>{"off", "late@Cast", "num 2.5"})) << "resumes where it stopped";
}

TEST_F(AnimatorTest, MissingReceiversAndBrokenContentAreReportedAndSkipped) {
  LogCapture cap;
  Clip("Cast", R"({"length": 0.5, "events": [{"time": 0.1, "function": "Nobody"},
      {"time": 0.2, "function": "Mark", "string": "ok"}, {"time": 9, "function": "Mark", "string": "end"},
      {"time": -1, "function": "Mark"}, {"function": "Mark"}],
      "curves": [{"path": "Gone", "property": "position", "keys": [[0, 1, 1, 1]]},
                 {"path": "Arm", "property": "colour", "keys": [[0, 1, 1, 1]]},
                 {"path": "Arm", "property": "position", "keys": [[0, "x", 1, 1]]}]})");
  // The event at -1 and the one without a time are dropped. The one at 9 is kept and moved to 0.5,
  // and "Nobody" is kept because a missing receiver shows only when the event fires.
  EXPECT_EQ(clips_["Cast"]->events.size(), 3u);
  // The unknown property and the non-numeric key cost their curves. The curve for "Gone" survives
  // loading and is reported when the animator binds it.
  EXPECT_EQ(clips_["Cast"]->curves.size(), 1u);
  EXPECT_EQ(clips_["Cast"]->events.back().time, 0.5f) << "moved back to the end";
  Animator* a = Hero(Controller(R"({
      "parameters": [{"name": "Cast", "type": "trigger"}, {"name": "Odd", "type": "colour"}],
      "states": [{"name": "Idle"}, {"name": "Cast"}, {"name": "Idle"}],
      "transitions": [{"from": "any", "to": "Cast", "conditions": [{"parameter": "Cast"}]},
                      {"from": "Cast", "to": "Nowhere", "exitTime": 1},
                      {"from": "Cast", "to": "Idle", "conditions": [{"parameter": "Cast", "mode": "greater"}]},
                      {"from": "Idle", "to": "Cast"},
                      {"from": "Cast", "to": "Idle", "exitTime": 1}]})"));
  // The second "Idle" is dropped, as state names must be unique for transitions to refer to them.
  EXPECT_EQ(ctl_->states.size(), 2u);
  // Kept are any to Cast and the exit from Cast to Idle. Dropped are the unknown target, the
  // "greater" test on a trigger, and Idle to Cast, which has neither a condition nor an exit time.
  EXPECT_EQ(ctl_->transitions.size(), 2u);
  EXPECT_TRUE(cap.Contains("'test.controller'"));
  EXPECT_TRUE(cap.Contains("'Gone', which is not there"));
  for (int pass = 0; pass < 2; ++pass) {
    a->SetTrigger("Cast");
    // 40 frames outlast the 0.5 s clip, so the state is back in Idle before the next trigger.
    Frame(40);
  }
  EXPECT_EQ(log_->got, (std::vector<std::string>{"ok@Cast", "end@Cast", "ok@Cast", "end@Cast"}));
  EXPECT_EQ(cap.Count("event 'Nobody'"), 1) << "logged once, skipped every time";
  a->SetTrigger("Nope");
  a->SetTrigger("Nope");
  a->SetBool("Cast", true);
  EXPECT_EQ(cap.Count("unknown parameter 'Nope'"), 1);
  EXPECT_TRUE(cap.Contains("parameter 'Cast' of another type"));
  EXPECT_FALSE(a->GetBool("Cast"));
}

TEST_F(AnimatorTest, RebindFindsRenamedChildrenAndRestoresDefaults) {
  Clip("Idle", R"({"length": 1, "loop": true, "curves": [{"path": "Arm", "property": "position", "keys": [[0, 0, 7, 0]]}]})");
  AnimatorController* c = Controller(kCastController);
  GameObject* go = world().CreateGameObject("Hero");
  Transform* arm = world().CreateGameObject("Hand", go->transform())->transform();
  Animator* a = go->AddComponent<Animator>();
  LogCapture cap;
  a->SetController(c);
  // Binding happens inside SetController, so the missing child is reported before any frame has
  // run.
  EXPECT_TRUE(cap.Contains("'Arm', which is not there"));
  Frame();
  EXPECT_EQ(arm->localPosition(), Vec3(0));
  a->SetBool("Moving", true);
  a->SetFloat("Mul", 3);
  Frame();
  EXPECT_EQ(a->currentStateName(), "Walk");
  arm->gameObject()->SetName("Arm");
  // Rebind looks the children up again and also restarts the controller: the first state, and
  // parameters at their defaults, so Mul goes from 3 back to 1.
  a->Rebind();
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("Moving"));
  EXPECT_EQ(a->GetFloat("Mul"), 1.0f);
  Frame();
  EXPECT_EQ(arm->localPosition(), Vec3(0, 7, 0));
  // Play changes the state at once, without a frame or a transition in between.
  a->Play("Cast", 0.5f);
  EXPECT_EQ(a->currentStateName(), "Cast");
}

// Bound bones are kept as pointers between frames: one destroyed is skipped from then on (the
// others still move), and an object made in its place, likely where it was in memory, is not
// animated until a Rebind finds it.
TEST_F(AnimatorTest, ADestroyedBoneIsSkippedAndAnObjectMadeInItsPlaceIsNotAnimated) {
  Clip("Idle", R"({"length": 1, "loop": true, "curves": [
      {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 10, 0]]},
      {"path": "Leg", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]}]})");
  Animator* a = Hero(Controller(kCastController));
  Transform* leg = world().CreateGameObject("Leg", a->transform())->transform();
  // Leg was added after Hero() had bound the controller, so it needs this Rebind to be animated.
  a->Rebind();
  Frame();
  Frame();
  EXPECT_GT(arm_->localPosition().y, 0.0f);
  world().DestroyImmediate(arm_->gameObject());
  Transform* again = world().CreateGameObject("Arm", a->transform())->transform();
  const Quat legBefore = leg->localRotation();
  Frame();
  // Losing one bone must not stop the others in the same clip.
  EXPECT_NE(leg->localRotation(), legBefore);
  EXPECT_EQ(again->localPosition(), Vec3(0));
  // Destroyed at the end of a frame, with other objects destroyed in between.
  Destroy(leg->gameObject());
  Destroy(world().CreateGameObject("Other"));
  Frame();
  Frame();
  EXPECT_EQ(again->localPosition(), Vec3(0));
  a->Rebind();
  Frame();
  // The curve is 0 at time 0, and Rebind starts the state over, so y turns positive only once the
  // playhead has moved on.
  Frame();
  EXPECT_GT(again->localPosition().y, 0.0f);
}

TEST_F(AnimatorTest, AssetsLoadByPathAndTemplatesNameTheController) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(::testing::TempDir()) / "sc-anim-content";
  fs::create_directories(root / "Anim");
  std::ofstream(root / "Anim" / "Broken.clip") << "{ \"length\": 1, ";
  std::ofstream(root / "Anim" / "Broken.controller") << "[1, 2";
  // The roots are static and shared with other tests, so they are kept here and put back at the
  // end.
  auto roots = Resources::Roots();
  Resources::SetRoots({root, SC_TEST_CONTENT_DIR});
  LogCapture cap;
  AnimationClip* broken = Resources::Load<AnimationClip>("Anim/Broken");
  // A file that fails to parse still yields an asset, only an empty one, so callers get an object
  // instead of null.
  ASSERT_NE(broken, nullptr);
  EXPECT_TRUE(broken->curves.empty());
  EXPECT_TRUE(cap.Contains("'Anim/Broken': not valid JSON"));
  AnimatorController* bc = Resources::Load<AnimatorController>("Anim/Broken");
  ASSERT_NE(bc, nullptr);
  EXPECT_TRUE(bc->states.empty());

  const char* tmpl = R"({"name": "Mage", "components": [{"type": "Animator", "controller": "Animations/Demo", "speed": 1.5}],
      "children": [{"name": "Torso", "children": [{"name": "Head"}, {"name": "ArmR"}]}]})";
  GameObject* t = TemplateLoader::BuildTree(Json::parse(tmpl), "Mage.json");
  ASSERT_NE(t, nullptr);
  // The checks run on the copy, which shows that the controller and the speed of 1.5 carry over
  // from the template.
  GameObject* mage = world().Instantiate(t);
  auto* a = mage->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->controller.get(), nullptr);
  EXPECT_EQ(a->speed, 1.5f);
  EXPECT_EQ(a->parameterCount(), 3);
  EXPECT_EQ(a->currentStateName(), "Idle");
  a->SetTrigger("Cast");
  Frame(60);
  EXPECT_TRUE(cap.Contains("event 'CastRelease'")) << "nobody on the mage receives the demo's events";
  Transform* head = mage->transform()->Find("Torso/Head");
  Frame(60);
  // At speed 1.5 the two runs of 60 frames play 3 s, enough for the cast to finish and Idle to
  // take over.
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_NE(head->localRotation(), Quat(1, 0, 0, 0)) << "the idle clip moves the head";
  Resources::SetRoots(roots);
}

}  // namespace sc::test
