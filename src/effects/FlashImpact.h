#pragma once
// FlashImpact: a stun flash. Every enemy entering it is flashed for `time` seconds; the flash
// goes away half a second after it first catches something.
#include "core/KXBehaviour.h"

namespace Oxvale {

enum class FlashType : int { none = 0, grenade = 1 };

class FlashImpact : public KXBehaviour {
  SC_OBJECT(FlashImpact)
 public:
  float time = 3;
  FlashType currentType = FlashType::none;

  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void SetDamages();

 private:
  bool _closing = false;
};

}  // namespace Oxvale
