#include "casting/Character.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(Character, KXBehaviour) {
  t.Field("characterId", &Character::characterId);
  t.Field("isMan", &Character::isMan);
  t.Field("handRPos", &Character::handRPos);
  t.Field("handLPos", &Character::handLPos);
  t.Field("camPos", &Character::camPos);
  t.Field("currentSpecialMove", &Character::currentSpecialMove);
  t.Field("animatorSpeed", &Character::animatorSpeed);
}

void Character::Awake() { KXBehaviour::Awake(); }
void Character::OnEnable() {}
void Character::AddPointID(const std::string&) { SC_PENDING(); }
void Character::TestSkill() { SC_PENDING(); }
bool Character::UseSkill(const std::string&, const std::string&, int) { SC_PENDING(); return false; }
void Character::UseSkill(const std::string&, int) { SC_PENDING(); }
void Character::CreateSkill(int&, int, const std::string&, const std::string&, int) { SC_PENDING(); }
void Character::ClearSkillChoice() { SC_PENDING(); }
void Character::CleanTransform() { SC_PENDING(); }
void Character::ResetAllTriggers() { SC_PENDING(); }
void Character::SpellFeedBack() { SC_PENDING(); }
void Character::Die() { SC_PENDING(); }
void Character::SpecialSkill() { SC_PENDING(); }

}  // namespace Oxvale
