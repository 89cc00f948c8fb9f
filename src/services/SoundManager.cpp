/*
 * Plays effects through a map of reusable players and music through one looping source made on
 * first use. An effect request passes the configuration switch and the stored toggle, then the
 * clip lookup, then a time gate kept on the player, and only then reaches an audio source. Players
 * remove themselves from the map when destroyed, and dead entries are swept out before each effect
 * request. Awake has to run first, because clip lookups find nothing until it has created the
 * resource holder.
 */
#include "services/SoundManager.h"

#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(SoundManager, BaseManager) {
  t.Field("pfSoundElement", &SoundManager::pfSoundElement);
}

namespace {
const KXConfig* Config() {
  KXManager* m = KXManager::instance.get();
  return m ? m->kxConfig.get() : nullptr;
}
}  // namespace

void SoundManager::Awake() {
  if (KXManager* m = kxManager()) m->soundManager = sc::Ref<SoundManager>(this);
  else sc::Log::Warning("[Brisklib] SoundManager : no facade to register with");
  // The holder is created as a child of this manager and fills the role of clip table for both
  // lookups below.
  sc::GameObject* go = sc::World::Current().CreateGameObject("SoundResourcesManager", transform());
  _rc = sc::Ref<SoundResourcesManager>(go->AddComponent<SoundResourcesManager>());
}

bool SoundManager::CanEffects() const {
  const KXConfig* c = Config();
  // Both the configuration switch and the stored toggle must be on; without a configuration
  // effects are silent.
  return c && c->SoundEffect && ADataManager::GetInt(KXDataManager::SOUNDEFFECT, KXDataManager::DEFAULT_SOUNDEFFECT) == 1;
}

// Same pair of conditions as for effects. PlayMusic and UnPauseMusic both ask it before making
// sound.
bool SoundManager::CanMusic() const {
  const KXConfig* c = Config();
  return c && c->SoundMusic && ADataManager::GetInt(KXDataManager::SOUNDMUSIC, KXDataManager::DEFAULT_SOUNDMUSIC) == 1;
}

// Removes entries whose player or audio source is gone. PlayEffect relies on this sweep, since it
// uses a found player without a null test.
void SoundManager::DropDeadEffects() {
  std::erase_if(_effects, [](const auto& e) { return !e.second || !e.second->audioSource; });
}

// Packs the arguments into a setup record; the gate and the playing live in the overload that
// takes the record.
sc::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, sc::Transform* spacialParent,
                                          float spacialMaxDistance, bool loop, const std::string& key, float delta) {
  SoundEffectSetup s;
  s.volume = volume;
  s.pitch = pitch;
  s.spacialParent = sc::Ref<sc::Transform>(spacialParent);
  s.spacialMaxDistance = spacialMaxDistance;
  s.loop = loop;
  s.key = key;
  s.delta = delta;
  return PlayEffect(soundName, s);
}

// Pitch, looping and placement keep the record's defaults: 1, off and not spatial.
sc::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, const std::string& key, float delta) {
  SoundEffectSetup s;
  s.volume = volume;
  s.key = key;
  s.delta = delta;
  return PlayEffect(soundName, s);
}

sc::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key, float delta) {
  SoundEffectSetup s;
  s.volume = volume;
  s.pitch = pitch;
  s.key = key;
  s.delta = delta;
  return PlayEffect(soundName, s);
}

// Makes the player for one element key and enters it in the map. It copies the template if one is
// set, or builds a bare object after a warning, and returns null if no player results.
SoundElement* SoundManager::CreateElement(const std::string& elementKey, const std::string& soundName) {
  SoundElement* element = nullptr;
  if (pfSoundElement) {
    element = sc::Instantiate(pfSoundElement.get(), transform());
    if (element) element->gameObject()->SetActive(true);  // the template is kept switched off
  } else {
    sc::Log::Warning("[SOUNDMANAGER] no pfSoundElement template; using a plain audio source");
    sc::GameObject* go = sc::World::Current().CreateGameObject("AudioSourceEffects", transform());
    element = go->AddComponent<SoundElement>();
  }
  if (!element) return nullptr;
  // The source is looked for in three steps: the template's own reference, then a component on the
  // object, then a newly added one. PlayEffect can therefore use it without a test.
  if (!element->audioSource) element->audioSource = sc::Ref<sc::AudioSource>(element->GetComponent<sc::AudioSource>());
  if (!element->audioSource) element->audioSource = sc::Ref<sc::AudioSource>(element->gameObject()->AddComponent<sc::AudioSource>());
  element->gameObject()->SetName("AudioSourceEffects-" + soundName);
  sc::Ref<SoundManager> self(this);
  // The key is captured by value because the action outlives this call. It runs from the player's
  // OnDestroy and does nothing once the manager itself is gone.
  element->onDestroyAction = [self, elementKey] {
    if (self) self->_effects.erase(elementKey);
  };
  _effects[elementKey] = sc::Ref<SoundElement>(element);
  return element;
}

sc::AudioSource* SoundManager::PlayEffect(const std::string& soundName, const SoundEffectSetup& setup) {
  DropDeadEffects();
  // Tested before the clip lookup, so a switched-off effect with an unknown name logs no error.
  if (!CanEffects()) return nullptr;
  sc::AudioClip* clip = GetEffectAudioClip(soundName);
  if (!clip) {
    sc::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND " + soundName);
    return nullptr;
  }
  // The key follows the name with no separator: "hit" with key "2" is stored as "hit2", the string
  // that pausing and stopping expect. Different keys give one sound several independent players.
  const std::string elementKey = soundName + setup.key;
  const float now = sc::Time::time();
  auto it = _effects.find(elementKey);
  // With a delta of 0.03, a play at 5.00 sets the gate to 5.03: a request at 5.02 is dropped, one
  // at 5.04 plays on the same player. A dropped request does not move the gate, so steady calls
  // cannot block the sound for good.
  if (it != _effects.end() && now < it->second->time) return nullptr;
  SoundElement* element = it != _effects.end() ? it->second.get() : CreateElement(elementKey, soundName);
  if (!element) return nullptr;
  element->time = now + setup.delta;
  sc::AudioSource* source = element->audioSource.get();
  source->volume = setup.volume;
  source->pitch = setup.pitch;
  if (sc::Transform* parent = setup.spacialParent.get()) {
    // Attached at the parent's origin, so the sound moves with the parent. The player then belongs
    // to that object rather than to this manager's.
    element->transform()->SetParent(parent, false);
    element->transform()->SetLocalPosition({0, 0, 0});
    source->maxDistance = setup.spacialMaxDistance;
    source->spatialBlend = 1;
  }
  if (setup.loop) {
    source->clip = sc::Ref<sc::AudioClip>(clip);
    // PauseEffect and UnPauseEffect look at this flag and refuse a source that does not loop.
    source->loop = true;
    source->Play();
  } else {
    source->PlayOneShot(clip);
  }
  return source;
}

// An unknown element key is ignored without a message; a known one that is not looping, or has
// lost its source, is logged as an error.
void SoundManager::PauseEffect(const std::string& soundName) {
  auto it = _effects.find(soundName);
  if (it == _effects.end()) return;
  sc::AudioSource* s = it->second ? it->second->audioSource.get() : nullptr;
  if (s && s->loop) s->Pause();
  else sc::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + soundName);
}

void SoundManager::UnPauseEffect(const std::string& soundName) {
  auto it = _effects.find(soundName);
  if (it == _effects.end()) return;
  sc::AudioSource* s = it->second ? it->second->audioSource.get() : nullptr;
  if (s && s->loop) s->UnPause();
  else sc::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + soundName);
}

// Unlike pausing, this also works on sources that do not loop, and an unknown key is logged by the
// lookup. The player stays in the map for the next request.
void SoundManager::StopEffect(const std::string& soundName) {
  if (sc::AudioSource* s = GetEffectAudioSource(soundName)) s->Stop();
}

sc::AudioSource* SoundManager::GetEffectAudioSource(const std::string& soundName) {
  auto it = _effects.find(soundName);
  sc::AudioSource* s = (it != _effects.end() && it->second) ? it->second->audioSource.get() : nullptr;
  if (!s) sc::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND " + soundName);
  return s;
}

sc::AudioClip* SoundManager::GetEffectAudioClip(const std::string& soundName) const {
  // Null before Awake has created the holder, which callers see as an unknown name.
  if (!_rc) return nullptr;
  auto it = _rc->effects.find(soundName);
  return it == _rc->effects.end() ? nullptr : it->second.get();
}

sc::AudioClip* SoundManager::GetMusicAudioClip(const std::string& soundName) const {
  if (!_rc) return nullptr;
  auto it = _rc->musics.find(soundName);
  return it == _rc->musics.end() ? nullptr : it->second.get();
}

// The source is made on the first permitted call and reused, so a new track replaces the current
// one.
void SoundManager::PlayMusic(const std::string& musicName, float volume) {
  if (!CanMusic()) return;
  if (!_audioSourceMusics) {
    sc::GameObject* go = sc::World::Current().CreateGameObject("AudioSourceMusics", transform());
    sc::AudioSource* s = go->AddComponent<sc::AudioSource>();
    s->loop = true;
    _audioSourceMusics = sc::Ref<sc::AudioSource>(s);
  }
  sc::AudioClip* clip = GetMusicAudioClip(musicName);
  if (!clip) {
    sc::Log::Error("[SOUNDMANAGER] MUSIC NOT FOUND " + musicName);
    // Leaves before the source is touched, so an unknown name lets the current track play on.
    return;
  }
  _audioSourceMusics->clip = sc::Ref<sc::AudioClip>(clip);
  _audioSourceMusics->volume = volume;
  _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
  if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
  // Asks the toggle again, so resuming after a pause does not bring back music the player has
  // switched off.
  if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
  if (!_audioSourceMusics) return;
  _audioSourceMusics->Stop();
  // Lets go of the clip; the source itself is kept for the next PlayMusic.
  _audioSourceMusics->clip = nullptr;
}

// Brings a running track in line with the stored toggle; the settings panel calls it right after
// flipping that value. It pauses rather than stops, so clip and volume are kept for switching back
// on. Before any track has been started there is no source and nothing happens.
void SoundManager::CheckStartStopMusic() {
  if (!_audioSourceMusics) return;
  if (ADataManager::GetInt(KXDataManager::SOUNDMUSIC, KXDataManager::DEFAULT_SOUNDMUSIC) == 1) _audioSourceMusics->UnPause();
  else _audioSourceMusics->Pause();
}

}  // namespace Oxvale::Brisklib
