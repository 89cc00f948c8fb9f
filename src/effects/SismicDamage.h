#pragma once
// SismicDamage: on each stratum of the quake. A stratum striking an enemy as it moves hurts it
// and throws it into the air, once per enemy; a stratum standing still strikes nobody.
#include <unordered_set>

#include "core/KXBehaviour.h"
#include "engine/physics/Collision.h"

namespace Oxvale {

class Enemy;

class SismicDamage : public KXBehaviour {
  SC_OBJECT(SismicDamage)
 public:
  float damage = 0;

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const sc::Collision& c) override;

 private:
  sc::Vec3 _lastPosition{0};
  float _movedAt = -1;
  std::unordered_set<const Enemy*> _struck;
};

}  // namespace Oxvale
