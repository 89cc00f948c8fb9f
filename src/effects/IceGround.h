#pragma once
// IceGround: the waiting ice sheet of the ice ground spell. It follows the aim point with a
// marker on the ground below; its impact spreads a sheet of slippery ice there (SlippyGround)
// and removes the marker. The sheet then belongs to the map and removes itself.
#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"

namespace Oxvale {

class IceGround : public KXBehaviour {
  SC_OBJECT(IceGround)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::GameObject> iceGround;
  int mask = sc::Physics::DefaultRaycastLayers;
  sc::RaycastHit HitInfo;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Impact();

  // Width and length of the spread sheet (grows with the spell's level).
  float spread() const { return _spread; }

 private:
  bool _impacted = false;
  float _spread = 20;
};

}  // namespace Oxvale
