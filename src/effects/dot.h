#pragma once
// dot: the burn a fire effect leaves on an enemy. Copied as a child of the enemy, it hurts it
// `dotTimes` times, `dotCouldown` seconds apart, showing a small flame each time. It ends when
// its enemy dies, is bubbled or stops with the end of the level, and in any case 7.5 s after it
// started.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class dot : public KXBehaviour {
  SC_OBJECT(dot)
 public:
  sc::Ref<sc::GameObject> fxDot;
  float dotDamages = 1;
  int dotTimes = 4;
  float dotCouldown = 1;  // seconds between ticks
  sc::Ref<Enemy> enemy;

  void Start() override;
  void OnDestroyNotQuitting() override;
  // One burn tick.
  void Activation();

  // Copies `tmpl` as a child of `e` and sets the copy's enemy; null without a template or enemy.
  static dot* Attach(const sc::GameObject* tmpl, Enemy* e);

 private:
  // The enemy is alive, free and in play: the only kind a tick may touch.
  bool Burning() const;
  // Ends the burn at once: no further tick, and the object goes.
  void Stop();
};

}  // namespace Oxvale
