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

  // Starts the mode against the current step's enemies (nothing when it has none).
  void StartUltimateMode();
  // Runs the attack of currentUltType; a type without an attack runs nothing.
  void SwitchUltimate();
  // Hands the view from the main camera to the cut-scene camera, placed on the character.
  void StartCamCutscene();
  // Brings the cut-scene camera back onto the character and the main camera back on.
  void ResetCamCutscene();
  // Called by the ultimate clips at the moment the mode's scenery appears.
  void ActivateUltimateModeElements();
  // Ends the mode: scenery off, the character back on its step with the camera and control.
  void UnactivateUltimateModeElements();
  // Picks _nextTarget among ultimateTargets, never the previous one while another remains.
  void RandomTarget();
  // Removes a dying enemy from the running ultimate's targets.
  void RemoveTarget(Enemy* e);

  // The attacks.
  void DashUltimate();
  void DashOnEnemy();

  // Whether currentUltType has an attack in this build.
  bool HasAttack() const;

 private:
  // The node the cut-scene camera hangs from while an attack runs: its clips pose the camera
  // relative to the character's place and facing at the start of the attack.
  sc::Transform* CutscenePivot();
  void Play(const std::string& sound, float volume, float pitch);
  // Drains the HUD gauge image to 0 over `duration`, linearly.
  void DrainGauge(float duration);
};

}  // namespace Oxvale
