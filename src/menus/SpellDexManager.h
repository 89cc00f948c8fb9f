#pragma once
// SpellDexManager: the spell dex of the home screen, one card per spell of the catalogue by
// tier. Discovery in play unlocks the card of the new spell; a coin popup offers coins for a
// rewarded ad.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class SpellUpgrade;

class SpellDexManager : public KXBehaviour {
  SC_OBJECT(SpellDexManager)
 public:
  static constexpr float kRewardCoins = 500;

  // Card i belongs to spell i + 1 of the duo, trio, quadra and penta tiers.
  std::vector<sc::Ref<SpellUpgrade>> spellsLVL2, spellsLVL3, spellsLVL4, spellsLVL5;
  sc::Ref<sc::GameObject> popUpCoin;
  sc::Ref<sc::ui::Button> bReward;
  sc::Ref<sc::ui::Button> bOpenPopUp;
  sc::Ref<sc::ui::Button> bClose;
  std::vector<sc::Ref<sc::ui::Text>> categories;
  // One tier group shown at a time: tab i shows page i.
  std::vector<sc::Ref<sc::ui::Button>> categoryTabs;
  std::vector<sc::Ref<sc::GameObject>> categoryPages;
  // The coin balance, kept up to date while the dex is open.
  sc::Ref<sc::ui::Text> coinText;

  void Start() override;
  void LateUpdate() override;
  void ShowCategory(int index);

  // A pattern discovered spell number `currentMax` of the tier `spellLevel` ("duoSkill" …
  // "pentaSkill"); `skillID` is the pattern. `resourcesMax` is not needed.
  void UnlockSpellUpgrade(int currentMax, int resourcesMax, const std::string& spellLevel, const std::string& skillID);
  // Spells discovered by a save from before the dex have no card level: unlock their cards at
  // level 1 with the pattern bound to them (found among the tier's possible patterns).
  void AdoptEarlierDiscoveries();
  // The card list of a tier word; null for an unknown word.
  std::vector<sc::Ref<SpellUpgrade>>* CardsOf(const std::string& spellLevel);
};

}  // namespace Oxvale
