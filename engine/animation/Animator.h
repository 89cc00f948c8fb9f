#pragma once
#include <limits>
// Animator: plays an AnimatorController on its object's transform tree. Template fields:
// "controller" (resource path of a .controller), "speed", "unscaledTime".
//
// Once per frame, in the Update phase after the behaviours and their waits
// (SystemOrder::Animation), each enabled animator on an active object:
//   1. takes the first transition whose conditions hold and that needs no exit time;
//   2. advances the current state by dt × speed × state speed (× its speed parameter),
//      stopping at an exit time whose transition's conditions hold, to switch there and play
//      the rest of the step in the next state (a few switches per frame at most);
//   3. fires each event the playhead passed, once per pass of the clip, in time order, also
//      when one step passes several events or loops; an event at the end of a clip fires
//      before the next state starts;
//   4. poses the bound transforms (blending from the pose at the switch for the transition's
//      blend time).
// Events go to the animator's object with SendMessage; an event nobody receives is logged
// once per name and skipped. An event that disables the animator stops the playhead at its
// time (later events of the step come once it is enabled again); one that destroys it or
// switches its state (Play) drops the rest of that step. Only the current state fires events; a
// state blending out is frozen. A negative speed plays nothing. A disabled animator neither
// poses nor fires events.
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace sc {

class Animator : public Behaviour {
  SC_OBJECT(Animator)
 public:
  Ref<AnimatorController> controller;
  float speed = 1;
  bool unscaledTime = false;

  void SetController(AnimatorController* c);

  // Parameters. An unknown name or a type that does not match is logged once and ignored.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool v);
  void SetFloat(const std::string& name, float v);
  void SetInteger(const std::string& name, int v);
  bool GetBool(const std::string& name) const;  // also a trigger's "set" state
  float GetFloat(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  const std::vector<AnimatorControllerParameter>& parameters() const;
  int parameterCount() const { return int(parameters().size()); }

  // Finds the animated transforms again (after renaming or re-parenting), restores every
  // parameter to its default and restarts the default state.
  void Rebind();
  // Jumps to a state now, at a normalized time, without blending or consuming triggers.
  void Play(const std::string& state, float normalizedTime = 0);

  std::string currentStateName() const;
  bool IsInState(const std::string& state) const { return currentStateName() == state; }
  // Playhead in clip lengths (grows past 1; looping states keep counting).
  float normalizedTime() const;
  float stateTime() const { return stateTime_; }
  bool isBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }

  // Advances by `dt` seconds of its clock (the animation system calls this every frame).
  void Step(float dt);

  ~Animator() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  // What posing one curve needs, packed: the bound transform as a raw pointer (bound
  // transforms are watched: the pointers hold while Object::watchedDestroyed() is where they
  // were last checked, else they are read again from their Refs), the key hint, and the last
  // Euler angles turned into a quaternion (half the rotations a frame repeat).
  struct Binding {
    Transform* transform = nullptr;
    int hint = 0;
    Vec3 lastEuler{std::numeric_limits<float>::quiet_NaN()};
    Quat lastQuat{1, 0, 0, 0};
  };
  const AnimatorState* state() const;
  std::span<const AnimatorTransition* const> Leaving() const { return {curLeaving_, curLeavingCount_}; }
  void Bind();
  void EnsureBound() const;
  bool TryImmediateTransition();
  void ResetParameters();
  void Enter(int stateIndex, float blendSeconds, float startTime = 0);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool Usable(const AnimatorTransition& t) const;
  // Earliest state time >= `from` at which the transition's exit time is reached.
  float ExitCrossing(const AnimatorTransition& t, float from) const;
  void Consume(const AnimatorTransition& t);
  enum class Fired { Go, Stop, Gone };
  // Fires the events in [from, to) (to included when `inclusive`). Stop when the step must
  // stop (the animator was disabled or switched by a handler), Gone when it was destroyed.
  Fired FireEvents(float from, float to, bool inclusive);
  // The bindings of a state's curves, their pointers current.
  Binding* StateBindings(int stateIndex);
  void RefreshBindings();
  void Pose();
  int Param(const std::string& name, AnimatorParameterType type, const char* op) const;
  void WarnOnce(const std::string& key, const std::string& msg) const;

  friend class AnimationSystem;
  // What a frame's step reads comes first, so that it touches few of the animator's lines.
  AnimatorController* bound_ = nullptr;
  int state_ = -1;
  float stateTime_ = 0;
  uint64_t switches_ = 0;  // bumped on every state change
  uint64_t valuesVersion_ = 0;  // bumped on every write of a parameter
  // The last look for an immediate transition found none, at these versions, and none waited
  // for the playhead: until one of them moves the answer stays no.
  uint64_t quietSwitches_ = 0;
  uint64_t quietValues_ = 0;
  bool quiet_ = false;
  bool firstWindow_ = true;  // the next event window includes its start (time of entry)
  float blendDuration_ = 0;
  float blendElapsed_ = 0;
  // The current state's bindings and leaving transitions (into the arrays below).
  Binding* curBindings_ = nullptr;
  const AnimatorTransition* const* curLeaving_ = nullptr;
  uint32_t curLeavingCount_ = 0;
  uint64_t bindingsChecked_ = 0;  // watchedDestroyed() when the binding pointers were read
  std::vector<Value> values_;
  // Every state's curves in one array, state by state (stateFirst_[s] is state s's first).
  std::vector<Binding> bindings_;
  std::vector<uint32_t> stateFirst_;
  std::vector<Ref<Transform>> bindingRefs_;  // beside bindings_, read when a watched object died
  // Per state, the transitions that may leave it (from "any" or from it), in the controller's
  // order: a step tries only these instead of every transition of the controller.
  std::vector<std::vector<const AnimatorTransition*>> leaving_;
  std::vector<Vec3> blendFromVec_;  // per curve of the current state
  std::vector<Quat> blendFromRot_;
  mutable std::unordered_set<std::string> warned_;
  int liveIndex_ = -1;
};

}  // namespace sc
