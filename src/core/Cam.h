#pragma once
// Cam: the camera rig. It holds the main camera (which rides on the player's character during
// play), the cut-scene camera the ultimates drive, and the full-screen sepia overlay of the
// slow-time move; it offers the named shakes hits and explosions are felt with.
#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class Character;

class Cam : public KXBehaviour {
  SC_OBJECT(Cam)
 public:
  sc::Ref<sc::Camera> kxCamera;
  sc::Ref<sc::GameObject> camCutscene;
  sc::Ref<sc::Animator> cutsceneAnim;
  sc::Ref<sc::SpriteRenderer> sepiaFilter;

  void Awake() override;

  // Shakes the main camera's local position; it comes back to _basePos when the shake ends.
  void CamShake(float duration, float strength);
  void CamShakeMicro() { CamShake(0.1f, 0.025f); }
  void CamShakeMini() { CamShake(0.1f, 0.05f); }
  void CamShakeLight() { CamShake(0.2f, 0.2f); }
  void CamShakeStrong() { CamShake(0.3f, 0.3f); }
  void CamShakeHeavy() { CamShake(0.5f, 0.5f); }
  // Shakes the rig itself (cut-scenes); it comes back to the world origin.
  void CinemaCamShake(float duration, float strength);
  void SetCamBase();
  void SetCamToChara(Character* chara);
  void ResetCam();
  // Fades the sepia overlay's opacity.
  void FadeSepia(float alpha, float duration);

  const sc::Vec3& basePos() const { return _basePos; }
  float baseFOV() const { return _baseFOV; }

 private:
  sc::Vec3 _basePos{0, 0, 0};
  float _baseFOV = 60;
  sc::Ref<Character> _character;
};

}  // namespace Oxvale
