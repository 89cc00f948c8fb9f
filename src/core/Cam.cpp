/*
 * Keeps the main camera at a resting place, shakes it around that place, moves it between
 * characters and fades a sepia overlay. The state the methods share is _basePos: Awake records it,
 * SetCamBase and SetCamToChara record it again, and the end of each CamShake puts the camera back
 * on it. Code that moves the camera for good must therefore refresh _basePos, or the next shake
 * undoes the move.
 */
#include "core/Cam.h"

#include "services/KXDataManager.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "engine/tween/Tween.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(Cam, KXBehaviour) {
  t.Field("kxCamera", &Cam::kxCamera);
  t.Field("camCutscene", &Cam::camCutscene);
  t.Field("cutsceneAnim", &Cam::cutsceneAnim);
  t.Field("sepiaFilter", &Cam::sepiaFilter);
  t.Method("CamShakeMicro", &Cam::CamShakeMicro);
  t.Method("CamShakeMini", &Cam::CamShakeMini);
  t.Method("CamShakeLight", &Cam::CamShakeLight);
  t.Method("CamShakeStrong", &Cam::CamShakeStrong);
  t.Method("CamShakeHeavy", &Cam::CamShakeHeavy);
}

void Cam::Awake() {
  KXBehaviour::Awake();
  CAM = sc::Ref<Cam>(this);
  if (kxCamera) {
    _basePos = kxCamera->transform()->localPosition();
    // The field of view is recorded just this once, and ResetCam restores this value and nothing
    // else, neither position nor parent.
    _baseFOV = kxCamera->fieldOfView;
  } else {
    sc::Log::Warning(sc::Str("Cam '", gameObject()->name(), "': no main camera (kxCamera)"));
  }
}

void Cam::CamShake(float duration, float strength) {
  if (!kxCamera || !Brisklib::KXDataManager::GetCameraShake()) return;
  sc::Transform* t = kxCamera->transform();
  sc::Ref<Cam> self(this);
  // Several shakes may overlap; whichever ends last puts the camera back at its base.
  sc::Tweens::ShakePosition(t, duration, strength, 10, 90, false, true).SetLink(this).OnComplete([self, t] {
    if (self) t->SetLocalPosition(self->_basePos);
  });
}

void Cam::CinemaCamShake(float duration, float strength) {
  if (!Brisklib::KXDataManager::GetCameraShake()) return;
  sc::Transform* t = transform();
  sc::Tweens::ShakePosition(t, duration, strength, 10, 90, false, true).OnComplete([t] { t->SetPosition({0, 0, 0}); });
}

// Call it while the camera is at rest, since whatever local position it has now becomes the place
// later shakes return to.
void Cam::SetCamBase() {
  _character = sc::Ref<Character>(PLAYER ? PLAYER->Character() : nullptr);
  if (kxCamera) _basePos = kxCamera->transform()->localPosition();
}

void Cam::SetCamToChara(Character* chara) {
  if (!kxCamera || !chara || !chara->ultimateManager || !chara->ultimateManager->camPos) return;
  sc::Transform* anchor = chara->ultimateManager->camPos->transform();
  sc::Transform* cam = kxCamera->transform();
  Character* current = PLAYER ? PLAYER->Character() : chara;
  // Parent first, then pose, then record. The world pose comes from chara's anchor, but the parent
  // is the player's current character when there is one, so the local position read last is
  // relative to that parent. Reading it earlier would store an offset that belongs to the old
  // parent.
  cam->SetParent(current ? current->transform() : chara->transform(), false);
  cam->SetPositionAndRotation(anchor->position(), anchor->rotation());
  _basePos = cam->localPosition();
}

void Cam::ResetCam() {
  if (kxCamera) kxCamera->fieldOfView = _baseFOV;
}

void Cam::FadeSepia(float alpha, float duration) {
  if (!sepiaFilter) return;
  // The callbacks hold their own reference and test it, so a fade that outlives the overlay reads
  // a default colour and writes nothing.
  sc::Ref<sc::SpriteRenderer> s = sepiaFilter;
  sc::Tweens::ToAlpha([s] { return s ? s->color : sc::Color(); },
                      [s](const sc::Color& c) {
                        if (s) s->color = c;
                      },
                      alpha, duration, sepiaFilter.get());
}

}  // namespace Oxvale
