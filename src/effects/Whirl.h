#pragma once
// Whirl: a spinning blade zone around the caster that hurts every enemy inside it on every
// physics step, swinging its blades with a repeating sound until the cast removes it.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Whirl : public KXBehaviour {
  SC_OBJECT(Whirl)
 public:
  int damages = 10;

  void Start() override;
  void OnTriggerStay(sc::Collider& other) override;

  void WhirlSound();
  void SetDamages();
};

}  // namespace Oxvale
