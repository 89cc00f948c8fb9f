#pragma once
// Light: the directional light of the scene, shining along its object's forward (+Z). One is
// used: the first enabled. RenderSettings: ambient light and linear fog (fog is off while
// fogEnd <= fogStart). Without a RenderSettings in the scene the defaults below apply.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class Light : public Behaviour {
  SC_OBJECT(Light)
 public:
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  void OnEnable() override;
  void OnDisable() override;
  // The light used this frame, or null.
  static Light* main();
};

struct RenderSettingsValues {
  Color ambient{0.42f, 0.45f, 0.52f, 1};
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  float fogStart = 0;
  float fogEnd = 0;
  bool fogEnabled() const { return fogEnd > fogStart; }
};

class RenderSettings : public Behaviour {
  SC_OBJECT(RenderSettings)
 public:
  Color ambient = RenderSettingsValues{}.ambient;
  Color fogColor = RenderSettingsValues{}.fogColor;
  float fogStart = 0;
  float fogEnd = 0;
  void OnEnable() override;
  void OnDisable() override;
  // The values of the first enabled RenderSettings, or the defaults.
  static RenderSettingsValues Current();
};

}  // namespace sc
