#pragma once
// LandMine: thrown in an arc; it arms where it lands on the ground and blinks, and explodes when
// an enemy or a blast touches it, setting off the mines its own blast reaches.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace Oxvale {

class LandMine : public KXBehaviour {
  SC_OBJECT(LandMine)
 public:
  int force = 15;
  sc::Ref<sc::GameObject> fxImpact;
  sc::Ref<sc::MeshRenderer> bipMine;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;
  void OnTriggerEnter(sc::Collider& other) override;

  bool armed() const { return _armed; }
  bool exploded() const { return _exploded; }

 private:
  void Explosion();
  void LaunchMine();
  sc::Ref<sc::Rigidbody> _rb;
  bool _armed = false;
  bool _exploded = false;
};

}  // namespace Oxvale
