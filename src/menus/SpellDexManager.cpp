/*
 * Connects the spell cards, the category tabs and the coin popup of the dex. A spell is named by
 * its tier word and a number counted from 1; CardsOf turns the word into a card list, and the
 * number less one is the index into it. UnlockSpellUpgrade opens a card for a new discovery, while
 * AdoptEarlierDiscoveries catches up from the counts and patterns in DATAMANAGER. Both end in
 * SetSpell on the card, which stores the level and the pattern.
 */
#include "menus/SpellDexManager.h"

#include <algorithm>

#include "casting/Player.h"
#include "core/DataManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "menus/AMenu.h"
#include "menus/MenuHome.h"
#include "menus/SpellUpgrade.h"
#include "services/AdsManager.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(SpellDexManager, KXBehaviour) {
  t.Field("spellsLVL2", &SpellDexManager::spellsLVL2);
  t.Field("spellsLVL3", &SpellDexManager::spellsLVL3);
  t.Field("spellsLVL4", &SpellDexManager::spellsLVL4);
  t.Field("spellsLVL5", &SpellDexManager::spellsLVL5);
  t.Field("popUpCoin", &SpellDexManager::popUpCoin);
  t.Field("bReward", &SpellDexManager::bReward);
  t.Field("bOpenPopUp", &SpellDexManager::bOpenPopUp);
  t.Field("bClose", &SpellDexManager::bClose);
  t.Field("categories", &SpellDexManager::categories);
  t.Field("categoryTabs", &SpellDexManager::categoryTabs);
  t.Field("categoryPages", &SpellDexManager::categoryPages);
  t.Field("coinText", &SpellDexManager::coinText);
  t.Method("ShowCategory", &SpellDexManager::ShowCategory);
}

void SpellDexManager::Start() {
  if (bOpenPopUp) bOpenPopUp->onClick.Subscribe(this, [this] {
      if (popUpCoin) popUpCoin->SetActive(true);
    });
  if (bClose) bClose->onClick.Subscribe(this, [this] {
      if (popUpCoin) popUpCoin->SetActive(false);
    });
  if (bReward) {
    bReward->onClick.Subscribe(this, [] {
      if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Button", 1, 1, "", 0.03f);
      // A tap on the ad's close button must not ask for a second ad.
      if (KXMANAGER && KXMANAGER->adsManager && KXMANAGER->adsManager->IsInterstitialOrRewardedVisible()) return;
      if (!KXMANAGER || !KXMANAGER->adsManager) {
        sc::Log::Warning("SpellDexManager: no ads service; no coins");
        return;
      }
      // The callback captures nothing of the dex and looks PLAYER up when the ad reports back, so
      // it does not depend on this object. Coins are added only when the reward was granted.
      KXMANAGER->adsManager->ShowRewarded([](bool granted) {
        if (granted && PLAYER) PLAYER->ManageCoins(kRewardCoins);
      });
    });
  }
  const std::string category = MenuHome::Localized("Category");
  for (size_t i = 0; i < categories.size(); ++i)
    if (categories[i]) categories[i]->text = category + " " + std::to_string(i + 1);
  for (size_t i = 0; i < categoryTabs.size(); ++i) {
    if (!categoryTabs[i]) continue;
    // The index is captured by value, so each tab keeps its own page number after the loop has
    // moved on.
    categoryTabs[i]->onClick.Subscribe(this, [this, i] {
      ShowCategory(int(i));
      if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Button", 1, 1, "", 0.03f);
    });
  }
  if (!categoryPages.empty()) ShowCategory(0);
}

void SpellDexManager::LateUpdate() {
  // The cast drops any fraction of the balance: 149.9 coins show as 149.
  if (coinText && PLAYER) coinText->text = std::to_string(int(PLAYER->coinCount));
}

// The tab of the shown page is made non-interactable, which marks it and stops a second tap. An
// index that matches no page hides them all and leaves every tab enabled.
void SpellDexManager::ShowCategory(int index) {
  for (size_t i = 0; i < categoryPages.size(); ++i)
    if (categoryPages[i]) categoryPages[i]->SetActive(int(i) == index);
  for (size_t i = 0; i < categoryTabs.size(); ++i)
    if (categoryTabs[i]) categoryTabs[i]->interactable = int(i) != index;
}

void SpellDexManager::AdoptEarlierDiscoveries() {
  if (!DATAMANAGER) return;
  struct TierKeys {
    const char* word;
    const char* countKey;
    int length;
  };
  static constexpr TierKeys kTiers[] = {{"duoSkill", "currentDuoSkillMax", 2}, {"trioSkill", "currentTrioSkillMax", 3},
                                        {"quadraSkill", "currentQuadraSkillMax", 4}, {"pentaSkill", "currentPentaSkillMax", 5}};
  for (const TierKeys& tier : kTiers) {
    std::vector<sc::Ref<SpellUpgrade>>* cards = CardsOf(tier.word);
    // Spells are numbered without gaps, so a count of 3 means spells 1 to 3, cards 0 to 2. The
    // smaller value keeps a count above the number of cards from running past the list.
    const int known = std::min(DATAMANAGER->GetWhateverInt(tier.countKey), int(cards->size()));
    for (int i = 0; i < known; ++i) {
      SpellUpgrade* card = (*cards)[size_t(i)].get();
      // A card that has a level is left alone, because SetSpell would put it back to 1. This also
      // makes a repeated run harmless to bought levels.
      if (!card || sc::PlayerPrefs::GetInt(card->levelKey(), 0) > 0) continue;
      // Every ordering of `length` distinct points out of five, looked up for spell i + 1.
      std::string found;
      std::string digits = "01234";
      do {
        const std::string pattern = digits.substr(0, size_t(tier.length));
        if (DATAMANAGER->GetWhateverInt(tier.word + pattern) == i + 1) found = pattern;
        // Reversing the tail puts it in its last order, so next_permutation must change the prefix
        // and each pattern is tried once. For length 2, "01234" becomes "01432" and the next
        // permutation is "02134", giving "02" after "01"; the duo tier needs at most 20 lookups
        // instead of 120. For length 5 the tail is empty and nothing is reversed.
        std::reverse(digits.begin() + tier.length, digits.end());
      } while (found.empty() && std::next_permutation(digits.begin(), digits.end()));
      sc::Log::Info(sc::Str("SpellDexManager: ", tier.word, " spell ", i + 1, " was discovered before the dex; its card opens at level 1"));
      // If no pattern matched, found is still empty: the card opens all the same, with no point
      // lit.
      card->SetSpell(found);
    }
  }
}

std::vector<sc::Ref<SpellUpgrade>>* SpellDexManager::CardsOf(const std::string& spellLevel) {
  if (spellLevel == "duoSkill") return &spellsLVL2;
  if (spellLevel == "trioSkill") return &spellsLVL3;
  if (spellLevel == "quadraSkill") return &spellsLVL4;
  if (spellLevel == "pentaSkill") return &spellsLVL5;
  return nullptr;
}

void SpellDexManager::UnlockSpellUpgrade(int currentMax, int /*resourcesMax*/, const std::string& spellLevel, const std::string& skillID) {
  std::vector<sc::Ref<SpellUpgrade>>* cards = CardsOf(spellLevel);
  if (!cards) return;
  // Discovery number 3 opens card 2. A number of 0 or one past the list is logged and changes
  // nothing.
  const int i = currentMax - 1;
  if (i < 0 || size_t(i) >= cards->size() || !(*cards)[size_t(i)]) {
    sc::Log::Warning(sc::Str("SpellDexManager: no card ", i, " for ", spellLevel));
    return;
  }
  (*cards)[size_t(i)]->SetSpell(skillID);
}

}  // namespace Oxvale
