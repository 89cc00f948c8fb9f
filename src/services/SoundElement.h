#pragma once
// SoundElement: one effect player (one audio source) per sound name + key, made from the sound
// manager's template. `time` is the game time before which a new request for it is dropped.
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class SoundElement : public sc::Behaviour {
  SC_OBJECT(SoundElement)
 public:
  sc::Ref<sc::AudioSource> audioSource;
  float time = 0;
  // Called when the element's object is destroyed.
  std::function<void()> onDestroyAction;

  void OnDestroy() override;
};

}  // namespace Oxvale::Brisklib
