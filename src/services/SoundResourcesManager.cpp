/*
 * Fills both clip maps in Awake, one resource folder each; until then the maps are empty for any
 * reader.
 */
#include "services/SoundResourcesManager.h"

#include "services/AResourcesManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(SoundResourcesManager, sc::Behaviour) {}

void SoundResourcesManager::Awake() {
  effects = AResourcesManager::LoadDictionary<sc::AudioClip>("Sounds/Effects");
  musics = AResourcesManager::LoadDictionary<sc::AudioClip>("Sounds/Musics");
}

}  // namespace Oxvale::Brisklib
