#pragma once
// Grenade: thrown in an arc; on the ground or an enemy it hides, leaves its impact visual and
// switches on its first child, the blast.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

// The throw shared by the grenades and the land mine: forward × force × 1.5 + up × force, and a
// spin about `spinAxis` × 500.
void ThrowDevice(sc::Rigidbody* rb, sc::Transform* t, float force, const sc::Vec3& spinAxis);
// Hides the device's meshes, disables its colliders and holds it where it went off.
void SettleDevice(sc::GameObject* device, sc::Rigidbody* rb);

class Grenade : public KXBehaviour {
  SC_OBJECT(Grenade)
 public:
  int force = 15;
  sc::Ref<sc::GameObject> fxImpact;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;

  bool exploded() const { return _exploded; }

 private:
  sc::Ref<sc::Rigidbody> _rb;
  bool _exploded = false;
};

}  // namespace Oxvale
