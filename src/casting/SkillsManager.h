#pragma once
// SkillsManager: the skill catalogue on the character. One casting operation per spell, called
// by name (tier prefix + spell number) half a second after a pattern is accepted; each starts
// the casting animation and, for some spells, spawns the waiting effect, plays a sound or holds
// the character still.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"

namespace Oxvale {

class Character;

class SkillsManager : public KXBehaviour {
  SC_OBJECT(SkillsManager)
 public:
  void Start() override;

  void UseDuoSkill1(); void UseDuoSkill2(); void UseDuoSkill3(); void UseDuoSkill4(); void UseDuoSkill5();
  void UseDuoSkill6(); void UseDuoSkill7(); void UseDuoSkill8(); void UseDuoSkill9(); void UseDuoSkill10();
  void UseTrioSkill1(); void UseTrioSkill2(); void UseTrioSkill3(); void UseTrioSkill4(); void UseTrioSkill5();
  void UseTrioSkill6(); void UseTrioSkill7(); void UseTrioSkill8(); void UseTrioSkill9(); void UseTrioSkill10();
  void UseQuadraSkill1(); void UseQuadraSkill2(); void UseQuadraSkill3(); void UseQuadraSkill4(); void UseQuadraSkill5();
  void UseQuadraSkill6(); void UseQuadraSkill7(); void UseQuadraSkill8(); void UseQuadraSkill9(); void UseQuadraSkill10();
  void UsePentaSkill1(); void UsePentaSkill2(); void UsePentaSkill3(); void UsePentaSkill4(); void UsePentaSkill5();
  void UsePentaSkill6(); void UsePentaSkill7(); void UsePentaSkill8(); void UsePentaSkill9(); void UsePentaSkill10();

  // The trio spells by name.
  void FireBall(); void EnergyBalls(); void ImpactsPush(); void Rock(); void Punch();
  void Kunais(); void Lightning(); void GroundImpacts(); void FireWave(); void Vortex();

  // Instantiates `projectiles`[index] 20 above and 25 ahead of the character, with the
  // orientation of `projectiles`[2], as a child of the character (removed at the next pattern).
  sc::GameObject* SkySpawn(int index);
  // Every casting operation name (used by the content check).
  static const std::vector<std::string>& CastingNames();
  // The animation trigger (or, for the whirl, boolean) each casting operation sets, by name.
  static std::string TriggerOf(const std::string& castingName);

 private:
  Character* Chara();
  void SetTrigger(const char* trigger);
  void Sound(const std::string& name, float volume);
  sc::GameObject* Projectile(int index);
  sc::Ref<Character> _character;
};

}  // namespace Oxvale
