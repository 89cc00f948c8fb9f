#pragma once
// SoundEffectSetup: one sound effect request. A request is dropped when the same sound name and
// key played less than `delta` seconds of game time ago.
#include <string>

#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

struct SoundEffectSetup {
  float delta = 0.03f;  // seconds of game time
  std::string key;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  sc::Ref<sc::Transform> spacialParent;  // none: not spatial
  float spacialMaxDistance = 10;
};

}  // namespace Oxvale::Brisklib
