#pragma once
// UltimateManager: the character's cinematic super attack — start and end of the ultimate
// mode, the hand-over to the cut-scene camera, the mode's scene elements and the targets.
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"
#include "ultimates/UltType.h"

namespace Oxvale {

class Character;
class Enemy;
class Step;

class UltimateManager : public KXBehaviour {
  SC_OBJECT(UltimateManager)
 public:
  std::vector<sc::Ref<sc::GameObject>> ultimateModeElements;
  sc::Ref<sc::GameObject> camPos;
  sc::Vec3 _camPosBase{0, 0, 0};
  sc::Vec3 _camRotBase{0, 0, 0};
  sc::Ref<sc::Animator> animator;
  sc::Ref<Oxvale::Character> character;
  sc::Ref<Enemy> _nextTarget;
  // While an ultimate runs: the current step's own enemy list (the same list, not a copy);
  // empty otherwise.
  std::vector<sc::Ref<Enemy>>& ultimateTargets();
  sc::Ref<Step> _targetStep;
  bool ultimateState = false;
  int mask = ~0;
  UltType currentUltType = UltType::Dash;

  void Awake() override;
  void Start() override;

  // Brings the cut-scene camera back onto the character and the main camera back on.
  void ResetCamCutscene();
  // Removes a dying enemy from the running ultimate's targets.
  void RemoveTarget(Enemy* e);
};

}  // namespace Oxvale
