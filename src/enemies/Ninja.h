#pragma once
// Ninja: every six to eight seconds the enemy it drives vanishes in a puff of smoke and comes
// back a few units closer to the character. It does not jump when it is already close, nor
// when it cannot be stopped (stunned, bubbled, dead); during a jump it cannot be hurt.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class Ninja : public KXBehaviour {
  SC_OBJECT(Ninja)
 public:
  void Awake() override;
  void Update() override;

  float hideTimer() const { return _HideTimer; }
  const sc::GameObject* smokeFx() const { return _SmokeFx.get(); }
  float currentHideTimer() const { return _CurrentHideTimer; }
  // Starts a period of the given length now (tests and tools).
  void RestartPeriod(float t) {
    _HideTimer = t;
    _CurrentHideTimer = 0;
  }

 private:
  friend struct NinjaFields;
  void TP_Ninja();
  void RandomHideTimer();
  void SpawnFX();

  sc::Ref<Enemy> _Enemy;
  sc::Ref<sc::GameObject> _SmokeFx;  // template
  float _HideTimer = 7;
  float _CurrentHideTimer = 0;
  sc::Vec3 _BaseScale{1, 1, 1};
};

}  // namespace Oxvale
