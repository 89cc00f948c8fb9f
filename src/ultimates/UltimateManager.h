#pragma once
// UltimateManager: the character's cinematic super attack — start and end of the ultimate
// mode, the hand-over to the cut-scene camera, the mode's scene elements and the targets.
#include <functional>
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"
#include "ultimates/UltType.h"

namespace Oxvale {

class Character;
class Enemy;
class Step;
class MenuGame;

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
  void GenkiUltimate();
  void UltiMountain();
  void UltiSword();
  // Drops one spawned sword after `delay` seconds.
  void SwordManager(sc::GameObject* swordParent, float delay);
  void ShadowUlt();
  void DemonUlt();

  // Whether currentUltType names an attack.
  bool HasAttack() const;
  // Whether the mode started last is still waiting for its end.
  bool modeRunning() const { return _modeRunning; }

  // The cut-scene camera's triggers, one per attack, and the character's: what the content
  // check holds the controllers to.
  static const std::vector<std::string>& CutsceneTriggers();
  static const std::vector<std::string>& CharacterTriggers();
  // Index in ResourcesManager::ultis of each spawned template.
  enum UltiIndex { kUltiBall = 0, kUltiSword = 1, kUltiMountain = 2, kUltiShadow = 3, kUltiDemon = 4, kUltiCount = 5 };

 private:
  // The node the cut-scene camera hangs from while an attack runs: its clips pose the camera
  // relative to the character's place and facing at the start of the attack.
  sc::Transform* CutscenePivot();
  void Play(const std::string& sound, float volume, float pitch);
  // Drains the HUD gauge image to 0 over `duration`, linearly; `done` runs when it is empty.
  void DrainGauge(float duration, std::function<void()> done = {});
  // Ends this run of the mode after `delay`, on the HUD or on this component. A run ends once:
  // a later end of the same run (the dash's, once it has ended itself) does nothing.
  void EndModeLater(float delay, bool onHud);
  void EndMode(int run);
  // A copy of an ultis template under the map, with identity rotation.
  sc::GameObject* SpawnUlti(int index, const sc::Vec3& position);
  void PlayAttached(const std::string& sound, float volume, float pitch, sc::Transform* at, bool loop, const std::string& key);
  void CinemaShake(float duration, float strength);

  bool _modeRunning = false;
  int _run = 0;
};

}  // namespace Oxvale
