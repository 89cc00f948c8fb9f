#pragma once
// QuickSpell: a one-button shortcut of the HUD. It offers one spell the player already knows,
// shown by its icon; a press casts it without a pattern, then the button rolls a new offer with
// a short slot-machine run of icons. Hidden while no spell is known.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "core/Spell.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Oxvale {

// A known spell with the casting prefix of its tier.
struct SpellLine {
  std::string line;
  Spell spell;
};

class QuickSpell : public KXBehaviour {
  SC_OBJECT(QuickSpell)
 public:
  static constexpr float kRollTime = 2.0f;   // a new offer follows a press after this roll
  static constexpr float kRollStep = 0.15f;  // each icon of the roll stays this long

  sc::Ref<sc::ui::Button> bQuickSpell;
  sc::Ref<sc::ui::Image> iSpellIcon;
  int iteration = 0;
  bool scroll = false;
  std::vector<SpellLine> spells;

  void OnEnable() override;
  void Start() override;

  void SetNewSkill();
  void CreateSpell();
  sc::Task StartScrolling();

  // The offer the button casts (meaningful while it is interactable).
  const SpellLine* offered() const { return _offered < spells.size() ? &spells[_offered] : nullptr; }

 private:
  void ShowIcon(size_t i);
  size_t _offered = size_t(-1);
};

}  // namespace Oxvale
