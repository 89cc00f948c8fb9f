#pragma once
// Meteor: the waiting meteor. It follows the aim point high above the ground, marking where the
// rock will fall; its activation drops the rock onto the marker.
#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"

namespace Oxvale {

class Meteor : public KXBehaviour {
  SC_OBJECT(Meteor)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::Transform> meteor;
  sc::Ref<sc::GameObject> impactEffect;
  int mask = sc::Physics::DefaultRaycastLayers;
  sc::RaycastHit HitInfo;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Activation();

 private:
  bool _dropped = false;
};

}  // namespace Oxvale
