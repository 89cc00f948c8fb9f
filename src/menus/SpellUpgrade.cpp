/*
 * Shows one spell card in its locked or unlocked state and sells its levels. The stored level
 * decides the state: 0 or absent is locked, anything above is unlocked. Start restores it,
 * SetSpell sets it on discovery and LevelUpSpell raises it. _spellPrefsLvl mirrors the stored
 * level, and the level text and the price are derived from it, so it must be current before Unlock
 * or PriceManager runs.
 */
#include "menus/SpellUpgrade.h"

#include "casting/Player.h"
#include "engine/prefs/PlayerPrefs.h"
#include "menus/MenuHome.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale {

SC_REGISTER(SpellUpgrade, KXBehaviour) {
  t.Field("spellIcon", &SpellUpgrade::spellIcon);
  t.Field("spellNameText", &SpellUpgrade::spellNameText);
  t.Field("spellLevel", &SpellUpgrade::spellLevel);
  t.Field("spellPrice", &SpellUpgrade::spellPrice);
  t.Field("pointList", &SpellUpgrade::pointList);
  t.Field("upgradeButton", &SpellUpgrade::upgradeButton);
  t.Field("imgLock", &SpellUpgrade::imgLock);
  t.Field("contentSpell", &SpellUpgrade::contentSpell);
  t.Field("spellName", &SpellUpgrade::spellName);
  t.Field("buy", &SpellUpgrade::buy);
  t.Field("price", &SpellUpgrade::price);
  t.Method("LevelUpSpell", &SpellUpgrade::LevelUpSpell);
}

void SpellUpgrade::Start() {
  _started = true;
  _spellPrefsLvl = sc::PlayerPrefs::GetInt(levelKey(), 0);
  Unlock(_spellPrefsLvl > 0);
  if (buy) {
    buy->onClick.Subscribe(this, [this] {
      LevelUpSpell();
      // Whether or not the purchase went through.
      if (KXMANAGER && KXMANAGER->soundManager) KXMANAGER->soundManager->PlayEffect("Button", 1, 1, "", 0.03f);
    });
  }
}

// Writes level 1 whatever was stored before, so it belongs to a first discovery only. Both the
// level and the pattern must be set before Unlock, which shows the one and reads the other back
// from the preferences.
void SpellUpgrade::SetSpell(const std::string& pointsID) {
  sc::PlayerPrefs::SetInt(levelKey(), 1);
  _spellPrefsLvl = 1;
  sc::PlayerPrefs::SetString(patternKey(), pointsID);
  Unlock(true);
}

void SpellUpgrade::Unlock(bool unlock) {
  if (!unlock) {
    if (contentSpell) contentSpell->SetActive(false);
    if (imgLock) imgLock->SetActive(true);
    if (upgradeButton) upgradeButton->interactable = false;
    return;
  }
  if (imgLock) imgLock->SetActive(false);
  if (contentSpell) contentSpell->SetActive(true);
  if (spellIcon) spellIcon->color = sc::Color::White();
  if (spellNameText) spellNameText->text = MenuHome::Localized(spellName);
  if (upgradeButton) upgradeButton->interactable = true;
  if (spellLevel) spellLevel->text = "LVL " + std::to_string(_spellPrefsLvl);
  PlacePoints(sc::PlayerPrefs::GetString(patternKey(), ""));
  PriceManager();
}

void SpellUpgrade::PriceManager() {
  // The price grows with the level owned: going from level 3 to 4 costs 300.
  price = _spellPrefsLvl * 100;
  if (spellPrice) spellPrice->text = std::to_string(price);
}

void SpellUpgrade::LevelUpSpell() {
  // A locked card has nothing to level (its button is off, but a call by name is not).
  if (_spellPrefsLvl <= 0 || !PLAYER) return;
  if (PLAYER->coinCount < float(price) || _spellPrefsLvl >= kMaxLevel) return;
  // The old price is charged before PriceManager replaces it. With 350 coins at level 3, the
  // player pays 300, keeps 50, and the card then shows level 4 and a price of 400.
  PLAYER->ManageCoins(-float(price));
  _spellPrefsLvl += 1;
  sc::PlayerPrefs::SetInt(levelKey(), _spellPrefsLvl);
  if (spellLevel) spellLevel->text = "LVL " + std::to_string(_spellPrefsLvl);
  PriceManager();
}

// Dims the whole grid first, so no point of an earlier pattern stays lit. The pattern "204" then
// lights points 2, 0 and 4 and numbers them 1, 2 and 3.
void SpellUpgrade::PlacePoints(const std::string& pointsID) {
  for (const auto& node : pointList)
    if (node) ActivatePoint(false, node.get());
  int k = 0;
  for (char ch : pointsID) {
    // Counted before the check, so a skipped character still uses up its number: "2x4" labels its
    // points 1 and 3.
    ++k;
    const int d = ch - '0';
    // A damaged pattern lights nothing for its bad characters.
    if (d < 0 || d > 9 || size_t(d) >= pointList.size() || !pointList[size_t(d)]) continue;
    sc::GameObject* node = pointList[size_t(d)].get();
    node->SetActive(true);
    ActivatePoint(true, node);
    if (auto* text = node->GetComponentInChildren<sc::ui::Text>(true)) {
      text->text = std::to_string(k);
      text->color = sc::Color::White();
    }
  }
}

void SpellUpgrade::ActivatePoint(bool activation, sc::GameObject* tPoint) {
  if (!tPoint) return;
  sc::Transform* t = tPoint->transform();
  // Only the children are switched; the point itself stays as it is and turns grey, so the unused
  // points of the grid can remain visible.
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(activation);
  if (auto* img = tPoint->GetComponent<sc::ui::Image>())
    img->color = activation ? sc::Color::White() : sc::Color(0.5f, 0.5f, 0.5f, 1);
}

}  // namespace Oxvale
