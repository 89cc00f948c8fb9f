#pragma once
// AudioListener: the ears, at its object's transform (the game puts it on the main camera, so
// it follows the camera). The most recently enabled listener hears; with none, the ears sit at
// the world origin facing +Z. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class AudioListener : public Behaviour {
  SC_OBJECT(AudioListener)
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

  // The listener that hears now, or null.
  static AudioListener* current();
  // World position and rotation of the ears.
  static Vec3 earPosition();
  static Quat earRotation();

  // Master volume 0..1 applied to every source.
  static void SetVolume(float v);
  static float volume();
};

}  // namespace sc
