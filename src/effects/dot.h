#pragma once
// dot: the burn a fire effect leaves on an enemy. Copied as a child of the enemy, it hurts it a
// few times a second apart, showing a small flame each time, and removes itself after 7.5 s.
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
  // One burn tick.
  void Activation();

  // Copies `tmpl` as a child of `e` and sets the copy's enemy; null without a template or enemy.
  static dot* Attach(const sc::GameObject* tmpl, Enemy* e);
};

}  // namespace Oxvale
