#pragma once
// Activable: an interactive world object that spells find like an enemy (it is one, marked as
// props) but that a hit does not hurt: the hit fires its action instead. TNT boxes blow up or
// flash, a cage frees the allied soldier it holds, a citizen must not be hurt, a coin box and a
// lucky cat pay coins. Only an object of the current wave fires, and each fires once (the lucky
// cat reacts to every hit, one reaction at a time, until it has shrunk away).
#include "enemies/Enemy.h"

namespace Oxvale {

enum class TypeOfActivable { tntBoom = 0, tntFlash = 1, rescueSoldier = 2, citizen = 3, coinBox = 4, maneki = 5 };

class Activable : public Enemy {
  SC_OBJECT(Activable)
 public:
  TypeOfActivable activeType = TypeOfActivable::tntBoom;
  sc::Ref<sc::GameObject> fxExplosion;
  sc::Ref<sc::Transform> fracture;
  sc::Ref<Enemy> soldier;

  // None of the enemy's creation or activation runs: no agent, no bar, no difficulty.
  void Awake() override {}
  void Activation() override {}
  void Start() override;

  // Fires the object's action; raised through its own OnDie by every hit.
  void ActivableActivated();

  bool fired() const { return _once; }
  bool manekiReacting() const { return _onceManeki; }

 private:
  void BoxActivation();
  void GainCoin();
  void FracturationExplode(sc::Transform* fractureParent);
  float Distance(sc::Transform* pointA, sc::Transform* pointB) const;
  // The step of the wave enemy nearest to the object, or null when the map holds none.
  Step* NearestEnemyStep();
  void HideMesh();
  void PlayAtAnchor(const std::string& name, float volume);

  bool _once = false;
  sc::Quat _baseRot{1, 0, 0, 0};
  bool _onceManeki = false;
  sc::Ref<sc::Animator> _ownAnimator;
};

}  // namespace Oxvale
