/*
 * Turns touches on a disk point into a growing pattern. A press can only begin a pattern and an
 * entry can only extend one, told apart by whether the character's currentSkillID is empty; both
 * go through AddJutsuToCharacter, and a release has the character test the result.
 */
#include "casting/Point.h"

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"

namespace Oxvale {

SC_REGISTER(Point, KXBehaviour) {}

namespace {
Character* PlayerCharacter() { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }
}  // namespace

void Point::Start() {
  _bt = sc::Ref<sc::ui::Button>(GetComponent<sc::ui::Button>());
  if (!_bt) sc::Log::Warning(sc::Str("Point '", gameObject()->name(), "': no Button; the point is never usable"));
}

// False as well until Start has found the button.
bool Point::Usable() const { return _bt && _bt->IsInteractable(); }

void Point::OnPointerDown(const sc::ui::PointerEventData&) {
  Character* chara = PlayerCharacter();
  // The sibling index is the point's id, so reordering the points in the hierarchy changes the
  // patterns they produce.
  if (chara && chara->currentSkillID.empty() && Usable()) AddJutsuToCharacter(transform()->GetSiblingIndex());
}

void Point::OnPointerEnter(const sc::ui::PointerEventData&) {
  Character* chara = PlayerCharacter();
  if (chara && !chara->currentSkillID.empty() && Usable()) AddJutsuToCharacter(transform()->GetSiblingIndex());
}

void Point::OnPointerUp(const sc::ui::PointerEventData&) {
  if (Character* chara = PlayerCharacter()) chara->TestSkill();
}

void Point::AddJutsuToCharacter(int index) {
  if (!PLAYER || PLAYER->usingPower) return;
  Character* chara = PLAYER->Character();
  if (!chara) return;
  MenuGame* hud = GAME ? GAME->menuGame.get() : nullptr;
  // The old line must end here before CreateLine starts the next from the same point. Pressing
  // point 0 and sliding to 2 closes the line from 0 at 2, then opens one from 2.
  if (hud && hud->line) hud->StopLine(this);
  if (KXMANAGER) {
    if (KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Sign", 1, sc::Random::Range(0.8f, 1.2f), "", 0.03f);
    if (KXMANAGER->vibrationManager) KXMANAGER->vibrationManager->SoftImpact(0.03f, "");
  }
  if (hud) hud->CreateLine(this);
  const std::string id = std::to_string(index);
  chara->AddPointID(id);
  if (sc::Animator* anim = chara->animator.get()) {
    anim->SetBool("Jutsuing", true);
    anim->SetTrigger("Jutsu");
    anim->SetTrigger("Jutsu" + id);
  }
}

}  // namespace Oxvale
