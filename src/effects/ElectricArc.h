#pragma once
// ElectricArc: an electric trap for authored levels. Armed, it catches the first free enemy that
// walks into it and holds it crackling in its ball; 7 s after its creation it lets go.
// ElecDamage: the crackling field itself, hurting whatever enemy stays in it.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class ElectricArc : public KXBehaviour {
  SC_OBJECT(ElectricArc)
 public:
  sc::Ref<sc::Transform> capturePos;
  sc::Ref<sc::GameObject> ballElec;
  sc::Ref<sc::GameObject> arcElec;

  bool captured() const { return _captured; }
  Enemy* currentEnemy() const { return _currentEnemy.get(); }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void Activation();

 private:
  void Annulation();
  bool _captured = false;
  bool _released = false;
  sc::Ref<Enemy> _currentEnemy;
};

class ElecDamage : public KXBehaviour {
  SC_OBJECT(ElecDamage)
 public:
  void OnTriggerStay(sc::Collider& other) override;
};

}  // namespace Oxvale
