#pragma once
// Delta: the enemy takes off on a glider when its wave starts, glides to a landing point and
// walks on from there to where the character stands. Hits during the glide do not break the
// gliding pose; a bubble before the glide keeps it from ever taking off.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class Delta : public KXBehaviour {
  SC_OBJECT(Delta)
 public:
  sc::Ref<sc::Transform> finalPos;
  float timeBeforeFly = 1;
  float flyTime = 3;
  sc::Ref<sc::GameObject> delta;  // the glider model

  void Start() override;

  bool gliding() const { return _gliding; }
  bool landed() const { return _landed; }

 private:
  void CallFly();
  void AnimFly();
  void StartFly();
  void Fly();
  void EndFly();

  sc::Ref<Enemy> _enemy;
  bool _gliding = false;
  bool _landed = false;
};

}  // namespace Oxvale
