#pragma once
#include "core/KXBehaviour.h"
#include "engine/physics/Collision.h"

namespace Oxvale {

// SismicDamage: on each stratum; what it strikes is hurt and thrown into the air.
class SismicDamage : public KXBehaviour {
  SC_OBJECT(SismicDamage)
 public:
  float damage = 0;

  void Awake() override;
  void OnCollisionEnter(const sc::Collision& c) override;
};

}  // namespace Oxvale
