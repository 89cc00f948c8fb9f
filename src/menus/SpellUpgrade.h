#pragma once
// SpellUpgrade: one card of the spell dex. Locked until its spell is discovered; then it shows
// the spell's name, the pattern it was discovered with on a small point grid (with the drawing
// order), its level and the price of the next one, and buys levels with coins. The level is
// stored under `spellName` + "Upgrade", which the spell's effect reads when it is cast.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class SpellUpgrade : public KXBehaviour {
  SC_OBJECT(SpellUpgrade)
 public:
  static constexpr int kMaxLevel = 99;

  sc::Ref<sc::ui::Image> spellIcon;
  sc::Ref<sc::ui::Text> spellNameText;
  sc::Ref<sc::ui::Text> spellLevel;
  sc::Ref<sc::ui::Text> spellPrice;
  // Entry k stands for pattern point k: an image, children lit with it and an order text.
  std::vector<sc::Ref<sc::GameObject>> pointList;
  sc::Ref<sc::ui::Button> upgradeButton;
  sc::Ref<sc::GameObject> imgLock;
  sc::Ref<sc::GameObject> contentSpell;
  // The spell's name: its display key and the prefix of its stored keys.
  std::string spellName;
  sc::Ref<sc::ui::Button> buy;
  int price = 0;
  int _spellPrefsLvl = 0;

  void Start() override;

  // Discovery: level 1 and the pattern stored, the card unlocked.
  void SetSpell(const std::string& pointsID);
  void Unlock(bool unlock);
  // Buys one level when the coins suffice and the level is below the maximum.
  void LevelUpSpell();
  void PriceManager();
  void PlacePoints(const std::string& pointsID);
  void ActivatePoint(bool activation, sc::GameObject* tPoint);

  std::string levelKey() const { return spellName + "Upgrade"; }
  std::string patternKey() const { return spellName + "UpgradePointsID"; }

 private:
  bool _started = false;
};

}  // namespace Oxvale
