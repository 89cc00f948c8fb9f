#pragma once
// SoundManager: plays named sound effects and one music track (facade property `soundManager`).
// One effect player (SoundElement) exists per sound name + key; a request for the same name and
// key within `delta` seconds of game time of the last one is dropped. Effects obey
// KXConfig.SoundEffect and the stored effects toggle, music KXConfig.SoundMusic and the stored
// music toggle; a switched-off sound plays nothing but does not stop what already plays.
#include <concepts>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "services/BaseManager.h"
#include "services/SoundEffectSetup.h"
#include "services/SoundElement.h"
#include "services/SoundResourcesManager.h"

namespace Oxvale::Brisklib {

class SoundManager : public BaseManager {
  SC_OBJECT(SoundManager)
 public:
  sc::Ref<SoundElement> pfSoundElement;

  void Awake() override;

  // Each returns the source that plays, or null when nothing was played.
  sc::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, sc::Transform* spacialParent,
                              float spacialMaxDistance, bool loop = false, const std::string& key = "", float delta = 0.03f);
  sc::AudioSource* PlayEffect(const std::string& soundName, float volume = 1, const std::string& key = "", float delta = 0.03f);
  sc::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key = "",
                              float delta = 0.03f);
  // Only a real bool selects the looping form (a text key must not turn into `loop`).
  template <class B>
    requires std::same_as<B, bool>
  sc::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, B loop, const std::string& key = "",
                              float delta = 0.03f) {
    SoundEffectSetup s;
    s.volume = volume;
    s.pitch = pitch;
    s.loop = loop;
    s.key = key;
    s.delta = delta;
    return PlayEffect(soundName, s);
  }
  sc::AudioSource* PlayEffect(const std::string& soundName, const SoundEffectSetup& setup);

  // `soundName` is the element key: the sound name followed by the request's key.
  void PauseEffect(const std::string& soundName);
  void UnPauseEffect(const std::string& soundName);
  void StopEffect(const std::string& soundName);
  sc::AudioSource* GetEffectAudioSource(const std::string& soundName);
  sc::AudioClip* GetEffectAudioClip(const std::string& soundName) const;
  sc::AudioClip* GetMusicAudioClip(const std::string& soundName) const;

  void PlayMusic(const std::string& musicName, float volume = 0.5f);
  void PauseMusic();
  void UnPauseMusic();
  void StopMusic();
  sc::AudioSource* GetMusicAudiosource() const { return _audioSourceMusics.get(); }
  bool CanMusic() const;
  void CheckStartStopMusic();

  // Live effect players, for inspection.
  const std::map<std::string, sc::Ref<SoundElement>>& effects() const { return _effects; }

 private:
  bool CanEffects() const;
  void DropDeadEffects();
  SoundElement* CreateElement(const std::string& elementKey, const std::string& soundName);

  sc::Ref<sc::AudioSource> _audioSourceMusics;
  std::map<std::string, sc::Ref<SoundElement>> _effects;
  sc::Ref<SoundResourcesManager> _rc;
};

}  // namespace Oxvale::Brisklib
