/*
 * Runs two spells that wait above the aim point and are then let go: a single lightning bolt and a
 * drifting thunder cloud. Both put themselves in the player's AnimEvent on Awake, follow the aim
 * in Update and lay their marker in FixedUpdate until a flag, `_struck` or `_activated`, stops the
 * following. Impact releases the bolt at once, while Cloud::Activation starts a chain of tweens, a
 * rise and then a drift, during which Strike is called on a timer.
 */
#include "effects/Lighning.h"

#include "effects/EffectConventions.h"
#include "casting/Character.h"
#include "enemies/AnimEvent.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(Lighning, KXBehaviour) {
  t.Field("zoneImpact", &Lighning::zoneImpact);
  t.Field("lightning", &Lighning::lightning);
  t.Field("impactEffect", &Lighning::impactEffect);
  t.Field("mask", &Lighning::mask);
  t.Method("Impact", &Lighning::Impact);
}

SC_REGISTER(Cloud, KXBehaviour) {
  t.Field("zoneImpact", &Cloud::zoneImpact);
  t.Field("cloudSpell", &Cloud::cloudSpell);
  t.Field("cloud", &Cloud::cloud);
  t.Field("impactEffect", &Cloud::impactEffect);
  t.Field("mask", &Cloud::mask);
  t.Field("timerThunder", &Cloud::timerThunder);
  t.Method("Activation", &Cloud::Activation);
}

namespace {
// Puts the marker on the ground under `from` (at most 200 below), turned like what it lies on.
void PlaceMarker(const sc::Vec3& from, sc::Transform* zone, int mask, sc::RaycastHit& hit) {
  if (!zone) return;
  // With no hit within range the marker is not touched. The 0.35 lift keeps it clear of the
  // surface: ground at height 2 puts it at 2.35.
  if (sc::Physics::Raycast(from, sc::Vec3(0, -1, 0), hit, 200, mask)) {
    zone->SetPosition(hit.point + sc::Vec3(0, 0.35f, 0));
    if (sc::Transform* t = hit.transform()) zone->SetRotation(t->rotation());
  }
}
float CharacterHeight() {
  Character* c = Effects::PlayerCharacter();
  return c ? c->transform()->position().y : 0.0f;
}
}  // namespace

// ---- lightning ------------------------------------------------------------------------------

void Lighning::Awake() {
  KXBehaviour::Awake();
  if (lightning) lightning->SetActive(false);
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->lighning = sc::Ref<sc::Behaviour>(this);
}

void Lighning::Update() {
  if (!_struck) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void Lighning::FixedUpdate() {
  if (!_struck) PlaceMarker(transform()->position(), zoneImpact.get(), mask, HitInfo);
}

void Lighning::Impact() {
  if (_struck) return;
  _struck = true;
  if (lightning) {
    // Moved to the map so that the bolt outlasts this object, which is destroyed shortly after.
    lightning->transform()->SetParent(Effects::MapTransform(), true);
    lightning->SetActive(true);
  }
  // Without a marker the impact effect lands at this object's own position, and the object is
  // destroyed at once, with no shrinking to wait for.
  sc::Transform* zone = zoneImpact ? zoneImpact.get() : transform();
  if (impactEffect) Effects::SpawnUnderMap(impactEffect.get(), zone->position(), zone->rotation());
  sc::GameObject* go = gameObject();
  auto destroySelf = [self = sc::Ref<sc::GameObject>(go)] {
    if (self) sc::Destroy(self.get());
  };
  if (zoneImpact) sc::Tweens::Scale(zoneImpact.get(), 0.1f, 0.25f).SetLink(go).OnComplete(destroySelf);
  else destroySelf();
}

// ---- thunder cloud --------------------------------------------------------------------------

void Cloud::Awake() {
  KXBehaviour::Awake();
  if (cloudSpell) cloudSpell->gameObject()->SetActive(false);
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->cloud = sc::Ref<sc::Behaviour>(this);
  SetDamages();
}

// Shortens the interval between strikes; no damage value is touched. Level 2 gives 10 / 12, about
// 0.83 s, and level 10 gives 0.5 s, while below level 2 the authored interval stands.
void Cloud::SetDamages() {
  const int level = Effects::UpgradeLevel("Wind");
  if (level >= 2) timerThunder = 10.0f / float(level + 10);
}

void Cloud::Update() {
  if (!_activated) transform()->SetPosition(Effects::AimPoint() + sc::Vec3(0, 5, 0));
}

void Cloud::FixedUpdate() {
  if (!_activated) PlaceMarker(transform()->position(), zoneImpact.get(), mask, HitInfo);
}

void Cloud::Activation() {
  if (_activated || !cloudSpell) return;
  _activated = true;
  sc::GameObject* go = gameObject();
  // Released, the cloud no longer belongs to the caster: the next pattern must not sweep it away.
  transform()->SetParent(Effects::MapTransform(), true);
  sc::Transform* travel = cloudSpell.get();
  travel->SetParent(Effects::MapTransform(), true);
  travel->SetLocalScale(sc::Vec3(1));
  _timer = 0;
  travel->gameObject()->SetActive(true);
  // Done in 0.9 s, before the 1 s rise ends, so the breathing below starts from the full scale of
  // 3.
  if (cloud) sc::Tweens::Scale(cloud.get(), sc::Vec3(3), 0.9f).SetLink(go);
  Effects::PlaySpatial(this, "FallFlat", 1, 0.25f, transform(), 250);
  sc::Tweens::MoveY(travel, CharacterHeight() + 15, 1.0f).SetLink(go).OnComplete([this] {
    sc::GameObject* self = gameObject();
    if (cloud) {
      // The strike clock hangs on this tween, so without `cloud` nothing strikes, and no time is
      // counted during the rise.
      sc::Tweens::Scale(cloud.get(), sc::Vec3(3, 2, 3), 0.5f)
          .SetLoops(-1, sc::LoopType::Yoyo)
          .SetLink(self)
          .OnUpdate([this] {
            // The strike clock runs on frame time, in step with the cloud's breathing.
            _timer += sc::Time::deltaTime();
            if (_timer > timerThunder) Strike();
          });
    }
    if (!cloudSpell) return;
    // The facing is read once, at the end of the rise; turning later does not bend the path.
    // Facing (0, 0, 1) sends the cloud 150 along z at an unchanged height.
    const sc::Vec3 f = Effects::CharacterForward();
    const sc::Vec3 to = cloudSpell->position() + sc::Vec3(150 * f.x, 0, 150 * f.z);
    sc::Tweens::Move(cloudSpell.get(), to, 10.0f).SetEase(sc::Ease::InQuad).SetLink(self).OnComplete([this] {
      // `cloudSpell` was moved under the map, so destroying this object alone would leave it
      // behind.
      if (cloudSpell) sc::Destroy(cloudSpell->gameObject());
      sc::Destroy(gameObject());
    });
  });
  if (zoneImpact) sc::Tweens::Scale(zoneImpact.get(), 0.01f, 0.26f).SetLink(go);
}

void Cloud::Strike() {
  _timer = 0;
  Effects::PlaySpatial(this, "Thunder", 0.5f, Effects::Range(0.5f, 1.2f), transform(), 250);
  // The strike points are expected under the second child, and those past the third are ignored.
  // The thunder has already sounded even if no point is found.
  if (!cloudSpell || cloudSpell->childCount() < 2) return;
  sc::Transform* points = cloudSpell->GetChild(1);
  const int n = std::min(3, points->childCount());
  if (n <= 0) return;
  sc::Transform* at = points->GetChild(sc::Random::Range(0, n));
  if (auto* ps = at->GetComponent<sc::ParticleSystem>()) ps->Play();
  const sc::Vec3 p = at->position();
  const sc::Quat r = zoneImpact ? zoneImpact->rotation() : sc::Quat(1, 0, 0, 0);
  // The blast takes x and z from the point but its height from the caster, without a raycast:
  // point (4, 15, 7) with the caster at height 0 gives (4, 0, 7).
  if (impactEffect) Effects::SpawnUnderMap(impactEffect.get(), sc::Vec3(p.x, CharacterHeight(), p.z), r);
}

}  // namespace Oxvale
