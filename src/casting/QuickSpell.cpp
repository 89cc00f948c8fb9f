/*
 * Cycles between an offer and a roll. SetNewSkill disables the button and rebuilds the list of
 * known spells, CreateSpell picks one and enables the button, and a press casts it and calls
 * SetNewSkill again.
 */
#include "casting/QuickSpell.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/DataManager.h"
#include "core/ResourcesManager.h"
#include "engine/core/Coroutine.h"

namespace Oxvale {

SC_REGISTER(QuickSpell, KXBehaviour) {
  t.Field("bQuickSpell", &QuickSpell::bQuickSpell);
  t.Field("iSpellIcon", &QuickSpell::iSpellIcon);
  t.Method("SetNewSkill", &QuickSpell::SetNewSkill);
  t.Method("CreateSpell", &QuickSpell::CreateSpell);
}

void QuickSpell::OnEnable() {
  iteration = 0;
  SetNewSkill();
}

void QuickSpell::Start() { SetNewSkill(); }

void QuickSpell::SetNewSkill() {
  if (bQuickSpell) bQuickSpell->interactable = false;
  spells.clear();
  _offered = size_t(-1);
  if (RESOURCESMANAGER && DATAMANAGER) {
    // A spell counts as known when the number stored under its powerName is above zero.
    for (const SpellType& tier : RESOURCESMANAGER->spells)
      for (const Spell& s : tier.spells)
        if (DATAMANAGER->GetWhateverInt(s.powerName) > 0) spells.push_back({tier.linesNumber, s});
  }
  if (spells.empty()) {
    // Returning before iteration grows means that the next enabling starts again from 0.
    gameObject()->SetActive(false);
    return;
  }
  if (iteration <= 0) {
    CreateSpell();
  } else {
    scroll = true;
    StartCoroutine(StartScrolling());
    InvokeCallback(kRollTime, [this] {
      // Cleared before the offer is shown, so the roll ends at its next wake and cannot draw
      // another icon over the chosen one.
      scroll = false;
      CreateSpell();
    });
  }
  iteration += 1;
}

sc::Task QuickSpell::StartScrolling() {
  while (scroll) {
    if (!spells.empty()) ShowIcon(size_t(sc::Random::Range(0, int(spells.size()))));
    co_await sc::WaitForSeconds(kRollStep);
  }
}

void QuickSpell::ShowIcon(size_t i) {
  if (iSpellIcon && i < spells.size()) iSpellIcon->sprite = spells[i].spell.sPower;
}

void QuickSpell::CreateSpell() {
  if (spells.empty()) return;
  if (bQuickSpell) bQuickSpell->interactable = true;
  _offered = size_t(sc::Random::Range(0, int(spells.size())));
  ShowIcon(_offered);
  if (!bQuickSpell) {
    sc::Log::Warning(sc::Str("QuickSpell '", gameObject()->name(), "': no button; the offer cannot be cast"));
    return;
  }
  // The handler keeps its own copy, because SetNewSkill empties spells.
  const SpellLine offer = spells[_offered];
  // Each offer replaces the previous handler; otherwise one press would cast every earlier offer
  // too.
  bQuickSpell->onClick.UnsubscribeAll(this);
  bQuickSpell->onClick.Subscribe(this, [this, offer] {
    Character* chara = PLAYER ? PLAYER->Character() : nullptr;
    // The number stored under the spell's name is the spell's own number in its tier.
    if (chara && DATAMANAGER) chara->UseSkill(offer.line, DATAMANAGER->GetWhateverInt(offer.spell.powerName));
    SetNewSkill();
  });
}

}  // namespace Oxvale
