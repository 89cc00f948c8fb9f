/*
 * Plays haptic presets through one gate, Vibrate, which checks the game's configuration, then the
 * stored player setting, then a per-key deadline. The public methods only choose a preset and
 * prefix the key with its name, so different presets never block each other even under the same
 * key.
 */
#include "services/VibrationManager.h"

#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(VibrationManager, BaseManager) {}

void VibrationManager::Awake() {
  if (KXManager* m = kxManager()) m->vibrationManager = sc::Ref<VibrationManager>(this);
  else sc::Log::Warning("[Brisklib] VibrationManager : no facade to register with");
}

void VibrationManager::Vibrate(sc::HapticPreset preset, float delta, const std::string& throttleKey) {
  KXManager* m = KXManager::instance.get();
  // A missing facade or configuration counts as vibration switched off.
  if (!m || !m->kxConfig || !m->kxConfig->Vibration) return;
  if (ADataManager::GetInt(KXDataManager::VIBRATION, KXDataManager::DEFAULT_VIBRATION) != 1) return;
  const float now = sc::Time::time();
  // The map holds the game time from which a key may play again, set by the delta of the request
  // that last played. With delta 0.03 at time 10.00 the deadline is 10.03: a request at 10.02 is
  // dropped and leaves the deadline alone, one after 10.03 plays.
  auto it = _vibrations.find(throttleKey);
  if (it != _vibrations.end() && now < it->second) return;
  _vibrations[throttleKey] = now + delta;
  sc::Haptics::Play(preset);
}

void VibrationManager::SoftImpact(float delta, const std::string& key) { Vibrate(sc::HapticPreset::SoftImpact, delta, "SoftImpact-" + key); }
void VibrationManager::LightImpact(float delta, const std::string& key) { Vibrate(sc::HapticPreset::LightImpact, delta, "LightImpact-" + key); }
void VibrationManager::MediumImpact(float delta, const std::string& key) { Vibrate(sc::HapticPreset::MediumImpact, delta, "MediumImpact-" + key); }
void VibrationManager::HeavyImpact(float delta, const std::string& key) { Vibrate(sc::HapticPreset::HeavyImpact, delta, "HeavyImpact-" + key); }
void VibrationManager::RigidImpact(float delta, const std::string& key) { Vibrate(sc::HapticPreset::RigidImpact, delta, "RigidImpact-" + key); }
void VibrationManager::Failure(float delta, const std::string& key) { Vibrate(sc::HapticPreset::Failure, delta, "Failure-" + key); }
void VibrationManager::Selection(float delta, const std::string& key) { Vibrate(sc::HapticPreset::Selection, delta, "Selection-" + key); }
void VibrationManager::Success(float delta, const std::string& key) { Vibrate(sc::HapticPreset::Success, delta, "Success-" + key); }
void VibrationManager::Warning(float delta, const std::string& key) { Vibrate(sc::HapticPreset::Warning, delta, "Warning-" + key); }

void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
  // The bounds are exclusive, so exactly 0.66 gives a medium impact.
  if (impact > 0.66f) HeavyImpact(delta, key);
  else if (impact > 0.33f) MediumImpact(delta, key);
  else LightImpact(delta, key);
}

}  // namespace Oxvale::Brisklib
