#pragma once
// Storm: a whirling storm sent from the caster's hand. Once released it drifts the way the
// caster faces; an enemy it meets that is weak enough is bubbled and drawn into its spinning
// core, a stronger one is only hurt. 3.5 s after its creation it throws out and kills what it
// holds, shrinks away and is gone.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class Storm : public KXBehaviour {
  SC_OBJECT(Storm)
 public:
  int damages = 5;
  sc::Ref<sc::Transform> pivot;
  sc::Ref<sc::Rigidbody> _rb;
  float force = 10;

  const std::vector<sc::Ref<Enemy>>& enemyList() const { return _enemyList; }
  bool launched() const { return _launch; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void Activation();

 private:
  void SetDamages();
  void Annulation();
  void KillEnemies();
  std::vector<sc::Ref<Enemy>> _enemyList;
  bool _launch = false;
};

// AmateratsuOrb: a black-flame orb held in the hand, then hurled along the caster's facing. Every
// enemy it passes through is set burning, once per entry.
class AmateratsuOrb : public KXBehaviour {
  SC_OBJECT(AmateratsuOrb)
 public:
  sc::Ref<sc::Rigidbody> _rb;
  float force = 10;
  sc::Ref<sc::GameObject> superDot;
  float damages = 1;

  bool launched() const { return _launch; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void Activation();

 private:
  void SetDamages();
  void Annulation();
  bool _launch = false;
};

}  // namespace Oxvale
