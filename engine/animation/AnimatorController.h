#pragma once
// AnimatorController: the parameters, states and transitions an Animator plays. Loaded from
// "<path>.controller" files (JSON):
//
//   {
//     "parameters": [
//       { "name": "Jutsu", "type": "trigger" },
//       { "name": "Jutsuing", "type": "bool", "default": false },
//       { "name": "AnimSpeed", "type": "float", "default": 1 },
//       { "name": "Index", "type": "int", "default": 0 }
//     ],
//     "defaultState": "Idle",                     // default: the first state
//     "states": [
//       { "name": "Idle", "clip": "Animations/Idle", "speed": 1,
//         "speedParameter": "AnimSpeed",          // optional float multiplying the speed
//         "loop": true }                          // optional; default: the clip's flag
//     ],
//     "transitions": [
//       { "from": "Idle",                         // a state name, or "any"
//         "to": "Cast",
//         "conditions": [ { "parameter": "Jutsu" },                       // trigger / bool true
//                         { "parameter": "Index", "mode": "equals", "threshold": 3 } ],
//         "exitTime": 0.9,                        // optional, in clip lengths (normalized time)
//         "duration": 0.1,                        // blend time in seconds
//         "canTransitionToSelf": false }
//     ]
//   }
//
// Condition modes: "if", "ifNot" (bools and triggers), "greater", "less" (floats, ints),
// "equals", "notEqual" (ints). Transitions are tried in order, those from "any" first. A
// transition firing consumes the triggers its conditions name. A transition without conditions
// needs an exit time. Broken entries are reported with the file and left out.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Ref.h"

namespace sc {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized
  float duration = 0;  // seconds of blend
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;  // may be null: an empty state that only waits
  float speed = 1;
  int speedParameter = -1;  // float parameter index, or -1
  bool loop = false;
};

class AnimatorController : public Object {
 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // from "any" first, then in file order
  int defaultState = 0;

  int FindParameter(const std::string& name) const;
  int FindState(const std::string& name) const;

  // Reads the JSON form; clips are loaded through Resources. Problems are logged naming
  // `source`; the result may have no states (an Animator with it does nothing).
  static std::unique_ptr<AnimatorController> FromJson(const Json& j, const std::string& source);

 private:
  std::unordered_map<std::string, int> parameterIndex_;
  std::unordered_map<std::string, int> stateIndex_;
};

}  // namespace sc
