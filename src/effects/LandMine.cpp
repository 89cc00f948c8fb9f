/*
 * Carries a mine from throw to blast. Start throws it along its own up axis, the first ground
 * contact arms it through LaunchMine, and an enemy or a blast leads to Explosion. `_armed` limits
 * the landing to once and `_exploded` does the same for the blast; a mine need not be armed to
 * explode.
 */
#include "effects/LandMine.h"

#include <cmath>

#include "effects/EffectConventions.h"
#include "effects/Grenade.h"
#include "effects/ImpactBoom.h"
#include "enemies/Enemy.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

namespace {
// The shortest rotation turning direction `a` onto direction `b`.
sc::Quat FromTo(const sc::Vec3& a, const sc::Vec3& b) {
  const sc::Vec3 na = glm::normalize(a), nb = glm::normalize(b);
  const float d = glm::dot(na, nb);
  if (d > 0.9999f) return sc::Quat(1, 0, 0, 0);
  sc::Vec3 axis = glm::cross(na, nb);
  // Opposite directions have no usable cross product, so a perpendicular axis is chosen: turning
  // (0, 1, 0) onto (0, -1, 0) becomes a half turn about (0, 0, -1).
  if (glm::length(axis) < 1e-5f) axis = glm::abs(na.x) < 0.9f ? glm::cross(na, sc::Vec3(1, 0, 0)) : glm::cross(na, sc::Vec3(0, 1, 0));
  // Rounding can push the dot product just past 1 or -1, where acos gives NaN; hence the clamp.
  return glm::angleAxis(std::acos(glm::clamp(d, -1.0f, 1.0f)), glm::normalize(axis));
}
}  // namespace

SC_REGISTER(LandMine, KXBehaviour) {
  t.Field("force", &LandMine::force);
  t.Field("fxImpact", &LandMine::fxImpact);
  t.Field("bipMine", &LandMine::bipMine);
}

void LandMine::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  Effects::PlaySpatial(this, "Throw", 1, 1, transform(), 500);
}

void LandMine::Start() { ThrowDevice(_rb.get(), transform(), float(force), transform()->up()); }

void LandMine::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  if (_exploded) return;
  if (EnemyOf(c) || IsBlast(c.collider)) {
    Explosion();
  } else if (IsGround(c.gameObject) && !_armed) {
    LaunchMine();
  } else if (c.gameObject && c.gameObject->name().find("LandMine") != std::string::npos && !_armed) {
    // A mine landing on another jumps off.
    if (_rb) _rb->AddForce(transform()->forward() * 150.0f * 1.5f + sc::Vec3(0, 1, 0) * 150.0f);
  }
}

void LandMine::OnTriggerEnter(sc::Collider& other) {
  if (Effects::IsBlast(&other)) Explosion();
}

void LandMine::LaunchMine() {
  if (bipMine) {
    sc::Ref<sc::MeshRenderer> bip = bipMine;
    sc::Tweens::To([bip] { return bip ? bip->material.color : sc::Color(0, 0, 0, 1); },
                   [bip](const sc::Color& col) {
                     if (bip) bip->material.color = col;
                   },
                   sc::Color(0, 0, 0, 1), 0.2f, bip.get())
        .SetLoops(-1, sc::LoopType::Yoyo)
        .SetLink(gameObject());
  }
  _armed = true;
  if (_rb) {
    _rb->SetVelocity(sc::Vec3(0));
    _rb->SetAngularVelocity(sc::Vec3(0));
  }
  sc::RaycastHit hit;
  // The ray starts 0.05 up so that a mine whose origin is level with the surface still finds it. A
  // miss leaves the rotation alone.
  if (sc::Physics::Raycast(transform()->position() + sc::Vec3(0, 0.05f, 0), sc::Vec3(0, -1, 0), hit)) {
    // Multiplying on the left applies the tilt in world space, on top of the rotation the mine
    // landed with.
    const sc::Quat align = FromTo(transform()->up(), hit.normal);
    transform()->SetRotation(align * transform()->rotation());
  }
}

void LandMine::Explosion() {
  using namespace Effects;
  if (_exploded) return;
  _exploded = true;
  if (fxImpact) {
    if (sc::GameObject* fx = SpawnUnderMap(fxImpact.get(), transform()->position(), sc::Quat(1, 0, 0, 0)))
      if (auto* boom = fx->GetComponent<ImpactBoom>()) boom->forceUp = 1500;
  }
  if (sc::Transform* child = transform()->GetChild(0)) {
    child->gameObject()->SetActive(true);
    PlaySpatial(this, "GrenadeExplo", 0.75f, Range(0.7f, 1.2f), child, 500);
    // Moved out before the mine is destroyed, or the child would go with it.
    child->SetParent(MapTransform(), true);
  }
  sc::World::Current().Destroy(gameObject());
}

}  // namespace Oxvale
