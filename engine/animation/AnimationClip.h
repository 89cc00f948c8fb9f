#pragma once
// AnimationClip: curves that pose child transforms over time, and events that call operations
// by name at set times. Loaded from "<path>.clip" files (JSON):
//
//   {
//     "length": 1.2,                  // seconds; default: the last key or event
//     "loop": false,
//     "curves": [
//       { "path": "Hips/Torso/ArmR",  // child path from the animator's object; "" = itself
//         "property": "rotation",     // "position" | "rotation" (Euler degrees) | "scale"
//         "interpolation": "linear",  // or "constant" (holds each key until the next)
//         "keys": [[0, 0, 0, 0], [0.5, -90, 0, 0]] }   // [time, x, y, z] or {"time", "value"}
//     ],
//     "events": [
//       { "time": 0.4, "function": "InvokeRock" },
//       { "time": 0.9, "function": "CamShake", "float": 0.2 }   // or "int" / "string"
//     ]
//   }
//
// Keys are sorted by time on load; broken entries are reported with the file and skipped.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace sc {

enum class CurveProperty { Position, Rotation, Scale };

struct AnimationKey {
  float time = 0;
  Vec3 value{0};
};

struct AnimationCurve {
  std::string path;
  CurveProperty property = CurveProperty::Position;
  bool constant = false;
  std::vector<AnimationKey> keys;  // sorted by time, at least one

  // Value at `time` (clamped to the first and last keys). `hint` is the key index used last
  // time (speeds up playback that moves forward); it is updated.
  Vec3 Evaluate(float time, int* hint = nullptr) const;
};

struct AnimationEvent {
  float time = 0;
  std::string function;
  MessageArg arg;  // None, Float, Int or String; numbers fill both f and i
};

class AnimationClip : public Object {
 public:
  float length = 0;
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time (stable)

  // Reads the JSON form; problems are logged naming `source`. Never null for an object.
  static std::unique_ptr<AnimationClip> FromJson(const Json& j, const std::string& source);
};

}  // namespace sc
