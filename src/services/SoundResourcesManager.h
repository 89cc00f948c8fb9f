#pragma once
// SoundResourcesManager: the clip catalogues, every clip of "Sounds/Effects" and of
// "Sounds/Musics" keyed by its asset name, loaded when the component is created.
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class SoundResourcesManager : public sc::Behaviour {
  SC_OBJECT(SoundResourcesManager)
 public:
  std::map<std::string, sc::Ref<sc::AudioClip>> effects;
  std::map<std::string, sc::Ref<sc::AudioClip>> musics;

  void Awake() override;
};

}  // namespace Oxvale::Brisklib
