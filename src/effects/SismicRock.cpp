/*
 * Runs the quake in two phases split by _activated. Before activation, Update hovers the object
 * above the aim point and FixedUpdate casts a ray down from there to lay the marker on the ground.
 * Activation freezes both, moves the object onto the marker and starts the three rises.
 * Annulation, timed from Awake, sinks whatever is there and destroys the object.
 */
#include "effects/SismicRock.h"

#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "core/Cam.h"
#include "engine/tween/Tween.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(SismicRock, KXBehaviour) {
  t.Field("zoneImpact", &SismicRock::zoneImpact);
  t.Field("impactEffect", &SismicRock::impactEffect);
  t.Field("mask", &SismicRock::mask);
  t.Field("diskVisual", &SismicRock::diskVisual);
  t.Field("strateOne", &SismicRock::strateOne);
  t.Field("strateTwo", &SismicRock::strateTwo);
  t.Field("strateThree", &SismicRock::strateThree);
  t.Method("Activation", &SismicRock::Activation);
  t.Method("Annulation", &SismicRock::Annulation);
}

namespace {
sc::AudioSource* PlayLooping(const sc::Object* owner, const std::string& name, sc::Transform* parent) {
  auto* kx = Brisklib::KXManager::instance.get();
  auto* sm = kx ? kx->soundManager.get() : nullptr;
  if (!sm) return nullptr;
  // The last name joins the sound and the owner's instance id, so two quakes playing the same
  // sound ask for it under different names.
  return sm->PlayEffect(name, 1, 1, parent, 500, true, name + std::to_string(owner->GetInstanceID()), Effects::kSoundDelta);
}
}  // namespace

void SismicRock::Awake() {
  KXBehaviour::Awake();
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->sismicRock = sc::Ref<sc::Behaviour>(this);
  InvokeCallback(5.0f, [this] { Annulation(); });
  // Each bought level adds a tenth of a tenth of the authored size.
  const int level = Effects::UpgradeLevel("Sismic Rock");
  // Level 1 keeps the authored size. At level 3 a size of 2 becomes 2 + 0.3 * 0.2 = 2.06.
  if (level >= 2) {
    const float s = transform()->localScale().x;
    transform()->SetLocalScale(sc::Vec3(s + (float(level) / 10.0f) * (s / 10.0f)));
  }
}

void SismicRock::Update() {
  // The 5 units of height give the downward ray in FixedUpdate a start above the aimed ground.
  if (!_activated) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void SismicRock::FixedUpdate() {
  if (_activated || !zoneImpact) return;
  if (sc::Physics::Raycast(transform()->position(), sc::Vec3(0, -1, 0), HitInfo, 200, mask)) {
    zoneImpact->SetPosition(HitInfo.point + sc::Vec3(0, 0.35f, 0));
    if (sc::Transform* hitT = HitInfo.transform()) zoneImpact->SetRotation(hitT->rotation());
  }
}

void SismicRock::Activation() {
  using namespace Effects;
  if (_activated) return;
  _activated = true;
  sc::Transform* map = MapTransform();
  transform()->SetParent(map, true);
  if (diskVisual) diskVisual->gameObject()->SetActive(false);
  if (zoneImpact) {
    // The marker leaves this object before the object moves onto it; as a child it would be
    // carried along by the move and the turn. It is attached again once both are done.
    zoneImpact->SetParent(map, true);
    transform()->SetPosition(zoneImpact->position());
    // Only the marker's turn about the vertical axis.
    const sc::Quat q = zoneImpact->rotation();
    transform()->SetRotation(glm::normalize(sc::Quat(q.w, 0, q.y, 0)));
    zoneImpact->SetParent(transform(), true);
  }
  if (impactEffect) {
    impactEffect->SetActive(true);
    _quakeSound = sc::Ref<sc::AudioSource>(PlayLooping(this, "EarthQuake2", impactEffect->transform()));
  }
  if (CAM) CAM->CamShake(1, 1);
  // The three rises start together; their durations of 1, 1.5 and 2 s make them arrive one after
  // the other.
  Raise(strateOne.get(), 1.0f, 0.15f, false);
  Raise(strateTwo.get(), 1.5f, 0.5f, false);
  Raise(strateThree.get(), 2.0f, 1.0f, true);
}

void SismicRock::Raise(sc::Transform* strate, float duration, float settle, bool heavy) {
  if (!strate) return;
  sc::Ref<sc::Transform> s(strate);
  // Each stratum overshoots to local Z -1, then drops back to its settle height in 0.1 s as the
  // burst, sound and shake play. The reference is tested again because the stratum may be gone by
  // then.
  sc::Tweens::LocalMoveZ(strate, -1, duration).SetLink(gameObject()).OnComplete([this, s, settle, heavy] {
    using namespace Effects;
    PlaySpatial(this, "SismicRock", 1, 1, transform(), 500);
    const sc::Vec3 at = zoneImpact ? zoneImpact->position() : transform()->position();
    FxDictionnary::Instantiate("DirtExplosion", at, sc::Quat(1, 0, 0, 0), MapTransform());
    CamShake(heavy ? Shake::Heavy : Shake::Light);
    if (s) sc::Tweens::LocalMoveZ(s.get(), settle, 0.1f).SetLink(gameObject());
  });
}

void SismicRock::Annulation() {
  if (_quakeSound) _quakeSound->Pause();
  if (impactEffect) PlayLooping(this, "EarthQuake", impactEffect->transform());
  // The target is a world height 7.5 below the marker, or below the object itself when there is no
  // marker.
  const float y = (zoneImpact ? zoneImpact->position().y : transform()->position().y) - 7.5f;
  sc::GameObject* go = gameObject();
  // The rise may still be playing on a quake activated late: the sinking wins.
  for (sc::Transform* s : {strateOne.get(), strateTwo.get(), strateThree.get()})
    if (s) sc::Tweens::Kill(s);
  if (strateThree) sc::Tweens::MoveY(strateThree.get(), y, 0.5f).SetLink(go);
  if (strateTwo) sc::Tweens::MoveY(strateTwo.get(), y, 1.0f).SetLink(go);
  sc::Ref<sc::GameObject> self(go);
  auto remove = [self] {
    if (self) sc::Destroy(self.get());
  };
  // The first stratum sinks slowest, 1.5 s against 1 and 0.5, so its end is the moment to remove
  // the object. Without it nothing would trigger the removal, hence the direct call.
  if (strateOne) sc::Tweens::MoveY(strateOne.get(), y, 1.5f).SetLink(go).OnComplete(remove);
  else remove();
}

}  // namespace Oxvale
