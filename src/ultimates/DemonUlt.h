#pragma once
// DemonUlt: the demon of the demon ultimate. Landed from the sky, it opens a dark pool, rises
// from it, frightens the wave, pulls it into its black hole and blows it apart, then sinks
// back and removes itself.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"

namespace Oxvale {

class Enemy;
class Step;

class DemonUlt : public KXBehaviour {
  SC_OBJECT(DemonUlt)
 public:
  sc::Ref<sc::Animator> demonAnim;
  sc::Ref<sc::GameObject> demon;        // the body, inactive until the pool has opened
  sc::Ref<sc::Transform> shadowObj;     // the dark pool under the demon
  sc::Ref<sc::GameObject> blackHole;    // inactive until summoned
  sc::Ref<sc::GameObject> meteorPoint;  // the falling-star marker, gone when the demon shows

  // Plays the demon's sequence against `enemyList`, the running ultimate's own target list,
  // which belongs to `owner` (the list is read only while its step lives).
  void LaunchDemon(std::vector<sc::Ref<Enemy>>& enemyList, Step* owner);

 private:
  // The target list as it stands now (empty once its step is gone).
  std::vector<sc::Ref<Enemy>> Targets() const;
  void Suck();
  void Blow();
  void Leave();

  std::vector<sc::Ref<Enemy>>* _list = nullptr;
  sc::Ref<Step> _owner;
  bool _hasOwner = false;
  std::vector<sc::Ref<Enemy>> _caught;
};

}  // namespace Oxvale
