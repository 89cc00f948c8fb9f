/*
 * Holds the throwing and settling steps shared by such devices, and the grenade built on them.
 * Start throws it; the first contact with ground or an enemy settles it, spawns the impact visual
 * and switches on the first child as the blast. The object itself is not destroyed here, since the
 * blast is its child.
 */
#include "effects/Grenade.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/render/MeshRenderer.h"

namespace Oxvale {

SC_REGISTER(Grenade, KXBehaviour) {
  t.Field("force", &Grenade::force);
  t.Field("fxImpact", &Grenade::fxImpact);
}

void ThrowDevice(sc::Rigidbody* rb, sc::Transform* t, float force, const sc::Vec3& spinAxis) {
  if (!rb) return;
  // With force 15 and forward (0, 0, 1) this is (0, 15, 22.5), a throw rising at about 34 degrees.
  rb->AddForce(t->forward() * force * 1.5f + sc::Vec3(0, 1, 0) * force);
  rb->AddTorque(spinAxis * 500.0f);
}

void SettleDevice(sc::GameObject* device, sc::Rigidbody* rb) {
  if (auto* mr = device->GetComponent<sc::MeshRenderer>()) mr->SetEnabled(false);
  // Only components on the device itself are disabled; colliders on its children, such as the
  // blast, are left alone.
  for (auto* col : device->GetComponents<sc::Collider>()) col->SetEnabled(false);
  // Without its collider the hidden device would fall through the ground, taking its blast.
  if (rb) {
    // Motion is cleared before the body becomes kinematic, so the device stops where it struck.
    rb->SetVelocity(sc::Vec3(0));
    rb->isKinematic = true;
  }
}

void Grenade::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
}

void Grenade::Start() {
  ThrowDevice(_rb.get(), transform(), float(force), transform()->right());
  Effects::PlaySpatial(this, "ShootGrenade", 0.5f, Effects::Range(1.0f, 1.5f), transform(), 500);
}

void Grenade::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  if (_exploded) return;
  // A contact with anything else leaves the grenade live for a later one.
  if (!IsGround(c.gameObject) && !EnemyOf(c)) return;
  _exploded = true;
  SettleDevice(gameObject(), _rb.get());
  if (fxImpact) {
    if (sc::GameObject* fx = SpawnUnderMap(fxImpact.get(), transform()->position(), sc::Quat(1, 0, 0, 0)))
      fx->transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
  }
  if (sc::Transform* blast = transform()->GetChild(0)) {
    blast->gameObject()->SetActive(true);
    PlaySpatial(this, "GrenadeExplo", 1, Range(0.7f, 1.2f), blast, 500);
  }
}

}  // namespace Oxvale
