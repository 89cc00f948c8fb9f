#pragma once
// BubbleMissile: a bubble shot forward that swallows the first active enemy it touches, kills it
// at once, and carries it 50 up over 10 s before vanishing with it.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class BubbleMissile : public KXBehaviour {
  SC_OBJECT(BubbleMissile)
 public:
  int force = 3000;
  sc::Ref<sc::GameObject> fxImpact;
  sc::Ref<sc::Transform> bubblePoint;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;

  bool captured() const { return _once; }

 private:
  void SetDamages();
  void Carry(sc::Ref<Enemy> enemy);
  sc::Ref<sc::Rigidbody> _rb;
  bool _once = false;
};

}  // namespace Oxvale
