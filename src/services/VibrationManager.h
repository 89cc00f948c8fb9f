#pragma once
// VibrationManager: named haptic presets (facade property `vibrationManager`). A request is
// dropped when the same throttle key ("<Preset>-" + key) played less than `delta` seconds of
// game time ago. Obeys KXConfig.Vibration and the stored haptics toggle.
#include <map>
#include <string>

#include "engine/platform/Haptics.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class VibrationManager : public BaseManager {
  SC_OBJECT(VibrationManager)
 public:
  void Awake() override;

  void SoftImpact(float delta = 0.03f, const std::string& key = "");
  void LightImpact(float delta = 0.03f, const std::string& key = "");
  void MediumImpact(float delta = 0.03f, const std::string& key = "");
  void HeavyImpact(float delta = 0.03f, const std::string& key = "");
  void RigidImpact(float delta = 0.03f, const std::string& key = "");
  void Failure(float delta = 0.03f, const std::string& key = "");
  void Selection(float delta = 0.03f, const std::string& key = "");
  void Success(float delta = 0.03f, const std::string& key = "");
  void Warning(float delta = 0.03f, const std::string& key = "");
  // Above 0.66 heavy, above 0.33 medium, otherwise light.
  void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

 private:
  void Vibrate(sc::HapticPreset preset, float delta, const std::string& throttleKey);
  std::map<std::string, float> _vibrations;
};

}  // namespace Oxvale::Brisklib
