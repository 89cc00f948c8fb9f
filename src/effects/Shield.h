#pragma once
// Shield: the periodic guard of a shield-bearing enemy. Once its bearer walks, it counts a
// random 5 to 8.5 s, stops the bearer, raises a shield in front of it for 1.5 to 2.5 s, then
// lets it walk on, again and again, until the bearer dies or a storm strips the shield.
#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"

namespace Oxvale {

class Enemy;

class Shield : public KXBehaviour {
  SC_OBJECT(Shield)
 public:
  bool shielding = false;  // the shield is up
  sc::Ref<sc::Animator> _Animator;
  sc::Ref<Enemy> _Enemy;
  sc::Ref<sc::GameObject> _ShieldFX;
  sc::Ref<sc::GameObject> _CurrentShieldFX;
  float _ShieldTimer = 1;
  float _CurentShieldTimer = -1;  // -1: not counting

  bool finalStop() const { return _finalStop; }

  void Start() override;
  void Update() override;
  void OnDestroyNotQuitting() override;

  void ActivateShield();
  void UnactivateShield();
  void DropShield();
  void RandomShieldTimer();

 private:
  bool _finalStop = false;  // the bearer is gone for good: the shield never rises again
};

}  // namespace Oxvale
