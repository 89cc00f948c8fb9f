#pragma once
// Character: the player's hand-seal caster in the level. It turns pattern points into a
// pattern, discovers and binds spells, asks the skill catalogue to cast them, and owns the
// death of the player (a ragdoll fall).
#include <set>
#include <string>
#include <vector>

#include "casting/SpecialMove.h"
#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

class Enemy;
class UltimateManager;

class Character : public KXBehaviour {
  SC_OBJECT(Character)
 public:
  int characterId = 0;
  // The character before this one in the unlocking chain (a template); none for the first.
  sc::Ref<Character> previousSkin;
  bool isMan = true;
  sc::Ref<sc::GameObject> handRPos;
  sc::Ref<sc::GameObject> handLPos;
  sc::Ref<sc::GameObject> camPos;
  SpecialMove currentSpecialMove = SpecialMove::simple;
  float animatorSpeed = 1.5f;
  std::string currentSkillID;
  std::string _previousID = "-1";
  sc::Ref<sc::Animator> animator;
  // The skill catalogue on this object; casting operations are called on it by name.
  sc::Ref<sc::Behaviour> _skillManager;
  sc::Ref<UltimateManager> ultimateManager;
  int currentDuoSkillMax = 0;
  int currentTrioSkillMax = 0;
  int currentQuadraSkillMax = 0;
  int currentPentaSkillMax = 0;

  void Awake() override;
  void OnEnable() override;

  void AddPointID(const std::string& pointID);
  void TestSkill();
  bool UseSkill(const std::string& skill, const std::string& use, int linesNum);
  void UseSkill(const std::string& use, int spellNum);
  void CreateSkill(int& currentMax, int resourceMax, const std::string& currentMaxString, const std::string& skill, int linesNum);
  void ClearSkillChoice();
  void CleanTransform();
  void ResetAllTriggers();
  void SpellFeedBack();
  void Die();

  // Applies the special move in force: the HUD's special button, the casting-clip speed.
  void SpecialSkill();
  // Special moves: a ghost ball from the right hand (with each accepted point), and the actions
  // of the HUD's special button.
  void GhostBall();
  void CopyLastSpell();
  void MindControl();
  // The delayed half of MindControl: the blast turns one enemy of the current step, if any.
  void MindControlStrike();
  void SlowTime();

 private:
  int StoredInt(const std::string& key) const;
  void StoreInt(const std::string& key, int value);
  // Stores spell n of the tier of `linesNum` points under its powerName (marks it known).
  void StorePowerName(int linesNum, int n);
  // The component on this object that publishes `operation`, if any.
  sc::Behaviour* FindCaster(const std::string& operation) const;
  // Calls `operation` by name on this object 0.5 s of game time from now.
  void CastLater(const std::string& operation);
  // The enemies of the current step still listed (none when no step is left).
  std::vector<Enemy*> CurrentStepEnemies() const;
  // Where the mind-control and slow-time visuals burst: ahead of and above the character.
  sc::Vec3 SpecialFxPosition() const;
  std::set<std::string> _warnedCasts;
  sc::Tween _diskShake;  // the disk feedback shake in progress
};

}  // namespace Oxvale
