// The home screen's carousel, unlock chain, difficulty and rewarded bonuses, the spell dex's
// cards and purchases, and the thirteen authored characters.
#include <gtest/gtest.h>

#include <set>

#include "../common/HeadlessGameTest.h"
#include "MenusFixture.h"
#include "core/Cam.h"
#include "core/ResourcesManager.h"
#include "effects/EffectConventions.h"
#include "effects/WindBlow.h"
#include "engine/ui/Selectable.h"
#include "menus/SpellDexManager.h"
#include "menus/SpellUpgrade.h"
#include "services/KXRatePopup.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale::test {

namespace {
// Thirteen bare characters chained like the real ones (each after the one before it), so the
// carousel and the unlock chain act without the puppets.
class HomeTest : public MenusTest {
 protected:
  // The files go into the folder the base SetUp prepares, and must be written before a test calls
  // StartGame, which loads them. Ultimate and special types repeat by remainder: character 7 gets
  // special move 0 (7 % 7) and ultimate 1 (7 % 6).
  void SetUp() override {
    MenusTest::SetUp();
    const auto chars = dir_ / "content" / "Characters";
    for (int i = 0; i < 13; ++i) {
      // The quotes are part of the value, so character 0 gets a bare JSON null while character 3
      // gets "Characters/Chara2" as a string.
      std::string prev = i == 0 ? "null" : "\"Characters/Chara" + std::to_string(i - 1) + "\"";
      std::ofstream(chars / ("Chara" + std::to_string(i) + ".json"))
          << R"({ "components": [ { "type": "Character", "characterId": )" << i << R"(, "currentSpecialMove": )" << (i % 7)
          << R"(, "previousSkin": )" << prev << R"( }, { "type": "UltimateManager", "currentUltType": )" << (i % 6) << " } ] }";
    }
  }
  DataManager* data() const { return KXBehaviour::DATAMANAGER.get(); }
  SpellDexManager* dex() const { return game()->dexManager.get(); }
  // Watches the next rewarded ad to its end (granted) or closes it early (aborted).
  void FinishRewarded(bool watch) {
    // Closing after 2.2 s counts as watched and after 0.5 s as aborted; the frame after the close
    // lets the outcome reach the game before the caller checks it.
    Seconds(watch ? 2.2f : 0.5f);
    CloseAd();
    Frame();
  }
};
}  // namespace

TEST_F(HomeTest, TheCarouselWrapsAroundBothWays) {
  StartGame();
  // This is a count, so the highest id is 12. Previous from 0 must land on 12, and next from 12
  // must return to 0.
  ASSERT_EQ(KXBehaviour::RESOURCESMANAGER->characterMax, 13);
  home()->bCharacters->Press();
  home()->bPrevious->Press();
  EXPECT_EQ(data()->GetCurrentCharaID(), 12);
  ASSERT_NE(chara(), nullptr);
  EXPECT_EQ(chara()->characterId, 12);
  home()->bNext->Press();
  EXPECT_EQ(chara()->characterId, 0);
  home()->bNext->Press();
  home()->bNext->Press();
  EXPECT_EQ(chara()->characterId, 2);
  EXPECT_EQ(data()->GetCurrentCharaID(), 2);
  // The info line follows the character shown.
  EXPECT_EQ(home()->textUlt->text, MenuHome::Localized("EARTH"));
}

TEST_F(HomeTest, LockedCharactersShowUnlockOrAskForTheOneBefore) {
  StartGame();
  MenuHome* h = home();
  // One row: the character shown, the ids unlocked beforehand, and which of the three outcomes the
  // screen offers. The play flag covers both the Play and the Select button.
  struct Case {
    int id;
    std::vector<int> unlocked;
    bool play, unlock, notice;
  };
  const Case cases[] = {
      {1, {}, false, true, false},       // after character 0, always open
      {3, {}, false, false, true},       // asks for 1 (the demon 2 is stepped over)
      {3, {1}, false, true, false},
      {4, {1}, false, false, true},      // asks for 3
      {8, {1, 3, 4, 5}, false, false, true},  // asks for 6
      {8, {6}, false, true, false},
      {12, {}, false, false, true},      // asks for 9
      {12, {9}, false, true, false},
      {2, {}, true, false, false},       // demons are always open
      {7, {}, true, false, false},
      {10, {}, true, false, false},
      {11, {}, true, false, false},
      {5, {5}, true, false, false},      // unlocked
  };
  for (const Case& c : cases) {
    // Unlocks are stored in the preferences and would carry over from the row before, so the keys
    // of characters 1 to 12 are cleared first. The key for character 3, for example, is "Chara31".
    for (int i = 1; i < 13; ++i) sc::PlayerPrefs::DeleteKey("Chara" + std::to_string(i) + "1");
    for (int u : c.unlocked) data()->SetCharaUnlock(u);
    data()->SetCharaID(c.id);
    // Rebuilds the character from the id just stored, which refreshes the buttons without stepping
    // through the carousel.
    KXBehaviour::PLAYER->InitCharacter();
    ASSERT_NE(chara(), nullptr);
    EXPECT_EQ(h->bPlay->gameObject()->activeSelf(), c.play) << c.id;
    EXPECT_EQ(h->bSelect->gameObject()->activeSelf(), c.play) << c.id;
    EXPECT_EQ(h->bUnlock->gameObject()->activeSelf(), c.unlock) << c.id;
    EXPECT_EQ(h->unlockPreviousFeedback->activeSelf(), c.notice) << c.id;
  }
  // Read after the loop, as the wording does not depend on the row: the notice's first child holds
  // the text.
  EXPECT_EQ(h->unlockPreviousFeedback->transform()->GetChild(0)->gameObject()->GetComponent<sc::ui::Text>()->text,
            MenuHome::Localized("Unlock previous skin first"));
}

TEST_F(HomeTest, ARewardedUnlockUnlocksOnlyWhenWatched) {
  StartGame();
  ASSERT_TRUE(WaitRewardedReady());
  home()->bCharacters->Press();
  home()->bNext->Press();
  ASSERT_EQ(chara()->characterId, 1);
  ASSERT_TRUE(home()->bUnlock->gameObject()->activeSelf());
  home()->bUnlock->Press();
  FinishRewarded(false);
  // The aborted ad must leave everything as it was: no stored unlock, the Unlock button still
  // offered and Select still hidden.
  EXPECT_FALSE(data()->IsCharaUnlock(1));
  EXPECT_TRUE(home()->bUnlock->gameObject()->activeSelf());
  EXPECT_FALSE(home()->bSelect->gameObject()->activeSelf());

  // Readiness is awaited again before the second press, so that the press does not fail merely for
  // want of an ad.
  ASSERT_TRUE(WaitRewardedReady());
  home()->bUnlock->Press();
  FinishRewarded(true);
  EXPECT_TRUE(data()->IsCharaUnlock(1));
  EXPECT_FALSE(home()->bUnlock->gameObject()->activeSelf());
  EXPECT_TRUE(home()->bSelect->gameObject()->activeSelf());
  EXPECT_TRUE(Played("JingleSpecialAttack1"));
}

TEST_F(HomeTest, BackFromTheCarouselRestoresTheCharacterAndTheMainCamera) {
  StartGame();
  home()->bCharacters->Press();
  EXPECT_TRUE(Active(home()->baseSelect.get()));
  EXPECT_FALSE(Active(home()->baseHome.get()));
  home()->bNext->Press();
  home()->bNext->Press();
  home()->bNext->Press();  // 3, locked
  Seconds(2);
  ASSERT_EQ(chara()->characterId, 3);
  home()->bBackHome->Press();
  // The character and the stored id are back right after the press, while the panels and the
  // camera are checked a second later.
  EXPECT_EQ(chara()->characterId, 0);
  EXPECT_EQ(data()->GetCurrentCharaID(), 0);
  Seconds(1);
  EXPECT_TRUE(Active(home()->baseHome.get()));
  EXPECT_FALSE(Active(home()->baseSelect.get()));
  EXPECT_TRUE(KXBehaviour::CAM->kxCamera->gameObject()->activeInHierarchy());
  // Select keeps the character shown.
  home()->bCharacters->Press();
  home()->bPrevious->Press();
  home()->bPrevious->Press();  // 11, a demon
  home()->bSelect->Press();
  // Two steps back from 0 go through 12 to 11. Being always open, 11 can be selected with no
  // unlock, and its id is what stays stored.
  EXPECT_EQ(data()->GetCurrentCharaID(), 11);
}

TEST_F(HomeTest, AStoredCharacterThatIsNotAvailableFallsBackToTheFirst) {
  // Must be stored before StartGame, which reads it. Character 5 has no unlock here, so both the
  // character shown and the stored id must fall back to 0.
  sc::PlayerPrefs::SetInt("CharaID1", 5);
  StartGame();
  Frame();
  EXPECT_EQ(chara()->characterId, 0);
  EXPECT_EQ(data()->GetCurrentCharaID(), 0);
}

// One start of the game: the value found in the preferences, the difficulty it gives, the value
// stored afterwards and the button marked as current. A stored value of 0 means that no key is
// written at all.
struct StoredDifficulty {
  int stored;
  Difficulty expected;
  int storedAfter;
  int marked;  // 0 normal, 1 hard, 2 extreme, -1 none
};
class HomeDifficultyTest : public HomeTest, public ::testing::WithParamInterface<StoredDifficulty> {};

TEST_P(HomeDifficultyTest, TheStoredDifficultyIsRestoredAtStart) {
  const StoredDifficulty& c = GetParam();
  // Skipping the write for 0 tests a first run, where the key is missing; the game is then
  // expected to report 1, normal.
  if (c.stored) sc::PlayerPrefs::SetInt("Difficulty1", c.stored);
  StartGame();
  Frame();
  EXPECT_EQ(game()->currentDifficulty, c.expected);
  EXPECT_EQ(data()->GetCurrentDifficulty(), c.storedAfter);
  sc::ui::Button* buttons[] = {home()->bNormal.get(), home()->bHard.get(), home()->bExtreme.get()};
  // The current choice is marked by making its button not interactable. With marked at -1 no index
  // matches, so all three must remain pressable.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i]->interactable, i != c.marked) << i;
}
// The last row holds an unknown value: 7 plays as normal, yet it stays stored as 7 and marks no
// button.
INSTANTIATE_TEST_SUITE_P(Stored, HomeDifficultyTest,
                         ::testing::Values(StoredDifficulty{0, Difficulty::normal, 1, 0}, StoredDifficulty{2, Difficulty::hard, 2, 1},
                                           StoredDifficulty{3, Difficulty::extreme, 3, 2}, StoredDifficulty{7, Difficulty::normal, 7, -1}));

TEST_F(HomeTest, DifficultyButtonsStoreAndApplyTheChoice) {
  StartGame();
  home()->bDifficulty->Press();
  EXPECT_TRUE(Active(home()->baseDifficulty.get()));
  home()->bExtreme->Press();
  EXPECT_EQ(game()->currentDifficulty, Difficulty::extreme);
  EXPECT_EQ(data()->GetCurrentDifficulty(), 3);
  EXPECT_FALSE(home()->bExtreme->interactable);
  EXPECT_TRUE(home()->bNormal->interactable);
  home()->bHard->Press();
  EXPECT_EQ(game()->currentDifficulty, Difficulty::hard);
  // Choosing another difficulty has to free the button chosen before, or the player could never go
  // back to it.
  EXPECT_TRUE(home()->bExtreme->interactable);
  home()->bHomeDifficulty->Press();
  EXPECT_TRUE(Active(home()->baseHome.get()));
  EXPECT_FALSE(Active(home()->baseDifficulty.get()));
}

TEST_F(HomeTest, AnUltimateBonusStartsTheLevelWithAFullGaugeOfItsTypeForThatLevelOnly) {
  StartGame();
  // The reward is set by hand because the real one is drawn at random, and FillUlti is called
  // directly, so no ad is involved.
  home()->rightReward = {true, UltType::ShadowKill, SpecialMove::copyLast};
  home()->FillUlti("right");
  EXPECT_EQ(game()->state(), Game::States::Playing);
  EXPECT_EQ(chara()->ultimateManager->currentUltType, UltType::ShadowKill);
  // The special-move field of the roll is not read.
  EXPECT_EQ(chara()->currentSpecialMove, SpecialMove::simple);
  // The gauge is given a little over half a second before it is expected to be full.
  Seconds(0.6f);
  EXPECT_TRUE(hud()->_ultimateReady);
  // Home again: the character is made anew with its own ultimate.
  game()->Lose();
  game()->set_state(Game::States::Home);
  Frame();
  // Character 0 was written with ultimate type 0, which is Dash, so the borrowed ShadowKill has
  // not stuck to it.
  EXPECT_EQ(chara()->ultimateManager->currentUltType, UltType::Dash);
}

TEST_F(HomeTest, ASpecialBonusGivesTheDrawnMoveForThatLevelOnly) {
  StartGame();
  // With the first field false the special move counts and the ultimate type is ignored: the
  // character keeps Dash although DemonKill is named here, and the gauge does not start full.
  home()->leftReward = {false, UltType::DemonKill, SpecialMove::slowTime};
  home()->FillUlti("left");
  EXPECT_EQ(game()->state(), Game::States::Playing);
  EXPECT_EQ(chara()->currentSpecialMove, SpecialMove::slowTime);
  EXPECT_EQ(chara()->ultimateManager->currentUltType, UltType::Dash);
  EXPECT_FALSE(hud()->_ultimateReady);
  game()->Lose();
  game()->set_state(Game::States::Home);
  Frame();
  EXPECT_EQ(chara()->currentSpecialMove, SpecialMove::simple);
}

TEST_F(HomeTest, BonusesAreDrawnAnewAtEveryShowingAndTakenOnlyAfterAWatchedAd) {
  StartGame();
  std::set<int> ults, specials;
  // The draw is random, so 200 rolls of two rewards give 400 samples, enough for every value to
  // turn up in practice.
  for (int i = 0; i < 200; ++i) {
    home()->ChangeRewarded();
    for (const MenuHome::Reward* r : {&home()->leftReward, &home()->rightReward}) {
      if (r->ult) ults.insert(int(r->ultType));
      else specials.insert(int(r->specialType));
    }
  }
  EXPECT_EQ(ults, (std::set<int>{0, 1, 2, 3, 4, 5}));
  // Special move 0 is missing on purpose: it is the simple move character 0 already has, so it
  // would be no bonus.
  EXPECT_EQ(specials, (std::set<int>{1, 2, 3, 4, 5, 6}));
  // The badge shows the kind of the bonus.
  home()->leftReward = {true, UltType::Genkidama, SpecialMove::ghostBall};
  // Redraws the badge from the reward just set by hand; the sprite depends on the ultimate type
  // and the colour on the kind of bonus.
  home()->ChangeVisualReward(home()->leftRender.get(), home()->leftRenderType.get(), home()->leftReward);
  EXPECT_EQ(home()->leftRender->sprite.get(), home()->genki.get());
  EXPECT_EQ(home()->leftRenderType->color, home()->ultColor);

  ASSERT_TRUE(WaitRewardedReady());
  home()->leftUltReward->Press();
  FinishRewarded(false);
  // Still at home after an aborted ad; only the watched one further down starts the level.
  EXPECT_EQ(game()->state(), Game::States::Home);
  ASSERT_TRUE(WaitRewardedReady());
  home()->leftUltReward->Press();
  FinishRewarded(true);
  EXPECT_EQ(game()->state(), Game::States::Playing);
}

// ---- spell dex -------------------------------------------------------------------------------

TEST_F(HomeTest, DiscoveryUnlocksTheCardWithLevelPriceAndDrawingOrder) {
  StartGame();
  home()->bDex->Press();
  Frame();
  SpellUpgrade* card = dex()->spellsLVL2[2].get();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->contentSpell->activeSelf());
  EXPECT_TRUE(card->imgLock->activeSelf());
  EXPECT_FALSE(card->upgradeButton->interactable);

  // Two duo spells known already: the next new duo pattern is the third.
  chara()->currentDuoSkillMax = 2;
  chara()->currentSkillID = "31";
  chara()->TestSkill();
  EXPECT_EQ(sc::PlayerPrefs::GetInt(card->spellName + "Upgrade"), 1);
  EXPECT_EQ(sc::PlayerPrefs::GetString(card->spellName + "UpgradePointsID"), "31");
  EXPECT_TRUE(card->contentSpell->activeSelf());
  EXPECT_FALSE(card->imgLock->activeSelf());
  EXPECT_EQ(card->spellLevel->text, "LVL 1");
  EXPECT_EQ(card->spellPrice->text, "100");
  EXPECT_EQ(card->spellNameText->text, MenuHome::Localized(card->spellName));
  // The pattern "31" is read digit by digit as point indices in drawing order: point 3 is lit and
  // labelled 1, point 1 is lit and labelled 2, and points 0, 2 and 4 stay dark.
  for (int k = 0; k < 5; ++k) {
    sc::GameObject* p = card->pointList[size_t(k)].get();
    const bool lit = k == 3 || k == 1;
    EXPECT_EQ(p->transform()->GetChild(0)->gameObject()->activeSelf(), lit) << k;
    if (lit) {
      EXPECT_EQ(p->GetComponentInChildren<sc::ui::Text>(true)->text, k == 3 ? "1" : "2");
    }
  }
  // Other cards stay locked; an unknown tier word unlocks nothing.
  EXPECT_EQ(sc::PlayerPrefs::GetInt(dex()->spellsLVL2[3]->spellName + "Upgrade"), 0);
  // Every other argument looks like a valid discovery, so the tier word alone must stop it.
  dex()->UnlockSpellUpgrade(1, 10, "hexaSkill", "012345");
  EXPECT_EQ(sc::PlayerPrefs::GetInt(dex()->spellsLVL3[0]->spellName + "Upgrade"), 0);
}

TEST_F(HomeTest, PurchasesTakeTheCoinsAndAreRefusedWhenShortOrAtTheTop) {
  StartGame();
  SpellUpgrade* card = dex()->spellsLVL2[0].get();  // "Wind", read by the wind blow
  ASSERT_EQ(card->spellName, "Wind");
  card->SetSpell("01");
  Player* player = KXBehaviour::PLAYER.get();

  // ManageCoins adds its argument, so passing the difference sets the purse to exactly 99 whatever
  // it held, one coin short of the price of 100.
  player->ManageCoins(99 - player->coinCount);
  card->LevelUpSpell();
  EXPECT_EQ(card->_spellPrefsLvl, 1);
  EXPECT_FLOAT_EQ(player->coinCount, 99);

  // The 100th coin makes the purse equal to the price. Equality is enough to buy, and the purse
  // ends at 0, both in memory and in the preferences.
  player->ManageCoins(1);
  card->LevelUpSpell();
  EXPECT_FLOAT_EQ(player->coinCount, 0);
  EXPECT_FLOAT_EQ(sc::PlayerPrefs::GetFloat("Coins"), 0);
  EXPECT_EQ(sc::PlayerPrefs::GetInt("WindUpgrade"), 2);
  EXPECT_EQ(card->spellLevel->text, "LVL 2");
  EXPECT_EQ(card->spellPrice->text, "200");

  // The next wind blow is made with the bought level.
  auto* tmpl = sc::Resources::LoadTemplate("Effects/WindBlow");
  ASSERT_NE(tmpl, nullptr);
  // Taken from the template, so the test follows the authored damage if it changes, and the
  // expected value is then worked out with UpgradeInt for level 2.
  const int authored = tmpl->GetComponent<WindBlow>()->damages;
  sc::GameObject* blow = sc::Instantiate(tmpl, sc::Vec3(0, 0, 0), sc::Quat(1, 0, 0, 0), nullptr);
  EXPECT_EQ(blow->GetComponent<WindBlow>()->damages, Effects::UpgradeInt(authored, 2));

  // The card keeps its own copy of the level, so the preference and the field are both set, and
  // PriceManager then brings the card in line with them.
  sc::PlayerPrefs::SetInt("WindUpgrade", 99);
  card->_spellPrefsLvl = 99;
  card->PriceManager();
  // The purse was empty, so it now holds exactly 20000. A refused purchase must leave both this
  // sum and the level untouched.
  player->ManageCoins(20000);
  card->LevelUpSpell();
  EXPECT_EQ(sc::PlayerPrefs::GetInt("WindUpgrade"), 99);
  EXPECT_FLOAT_EQ(player->coinCount, 20000);

  // A locked card buys nothing.
  SpellUpgrade* locked = dex()->spellsLVL5[0].get();
  locked->LevelUpSpell();
  EXPECT_EQ(sc::PlayerPrefs::GetInt(locked->spellName + "Upgrade"), 0);
  EXPECT_FLOAT_EQ(player->coinCount, 20000);
}

TEST_F(HomeTest, TheCoinPopupGivesFiveHundredCoinsOnlyForAWatchedAd) {
  StartGame();
  home()->bDex->Press();
  Frame();
  dex()->bOpenPopUp->Press();
  EXPECT_TRUE(dex()->popUpCoin->activeSelf());
  Player* player = KXBehaviour::PLAYER.get();
  // Compared against the starting sum, so the test does not depend on what the player begins with.
  const float before = player->coinCount;
  ASSERT_TRUE(WaitRewardedReady());
  dex()->bReward->Press();
  FinishRewarded(false);
  EXPECT_FLOAT_EQ(player->coinCount, before);
  ASSERT_TRUE(WaitRewardedReady());
  dex()->bReward->Press();
  FinishRewarded(true);
  EXPECT_FLOAT_EQ(player->coinCount, before + 500);
  dex()->bClose->Press();
  EXPECT_FALSE(dex()->popUpCoin->activeSelf());
  EXPECT_EQ(dex()->categories[0]->text, MenuHome::Localized("Category") + " 1");
}

TEST_F(HomeTest, EveryCardKeyIsOneTheEffectsRead) {
  StartGame();
  // The keys the effects read (a card outside this list levels a spell whose effect has no
  // upgrade).
  const std::set<std::string> read = {
      "BlackHole", "Fear", "MegaPunch", "Tornado", "Vortex", "Whirl", "Wind", "Impact Push", "Fire Punch", "Lightning",
      "Ground Impact", "Grenade", "Landmine", "Cloud", "Blue FireBall", "Bubble Missile", "Flash Grenade", "Kunai Storm",
      "Kunais", "Meteor", "Poison Balls", "Amateratsu Orb", "Ice Laser", "Laser Shot", "Laser", "Light Beam", "Storm ",
      "Ice Ground", "Ice Rock", "Ice Trail", "Sismic Rock", "Throw Rock", "Fire Trail", "Fire Wave", "FireWall",
      "Splash Attack", "Wave", "Decoy", "Tsunami"};
  // Being a set, it drops repeated names: four tiers of ten cards give 40 entries only if no two
  // cards share a key.
  std::set<std::string> names;
  for (auto* tier : {&dex()->spellsLVL2, &dex()->spellsLVL3, &dex()->spellsLVL4, &dex()->spellsLVL5}) {
    ASSERT_EQ(tier->size(), 10u);
    for (auto& c : *tier) {
      ASSERT_TRUE(c);
      names.insert(c->spellName);
      EXPECT_EQ(c->pointList.size(), 5u) << c->spellName;
    }
  }
  EXPECT_EQ(names.size(), 40u);
  // Runs from the list to the cards, so it fails when an effect's key has no card, not when a card
  // has no listed effect. Names must match exactly, including the space that ends "Storm ".
  for (const std::string& key : read) EXPECT_TRUE(names.count(key)) << "no card writes " << key;
}

TEST_F(HomeTest, ASaveFromBeforeTheDexOpensTheCardsOfItsKnownSpellsAndPlaysOn) {
  // Level 4, character 0, two duo spells and one penta spell found, no card keys, no difficulty.
  sc::PlayerPrefs::SetInt("LEVEL1", 4);
  // The count says how many duo spells are known, and each pattern key stores its spell's number:
  // pattern 42 holds 2, so it belongs to the second duo card.
  sc::PlayerPrefs::SetInt("currentDuoSkillMax1", 2);
  sc::PlayerPrefs::SetInt("duoSkill011", 1);
  sc::PlayerPrefs::SetInt("duoSkill421", 2);
  sc::PlayerPrefs::SetInt("currentPentaSkillMax1", 1);
  sc::PlayerPrefs::SetInt("pentaSkill024131", 1);
  sc::PlayerPrefs::SetFloat("Coins", 300);
  StartGame();
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(chara()->characterId, 0);
  EXPECT_EQ(game()->currentDifficulty, Difficulty::normal);
  const auto level = [](SpellUpgrade* c) { return sc::PlayerPrefs::GetInt(c->levelKey()); };
  // No card key was saved, so level 1 here must have been filled in at start from the old pattern
  // keys. Cards of spells not yet found stay at 0.
  EXPECT_EQ(level(dex()->spellsLVL2[0].get()), 1);
  EXPECT_EQ(sc::PlayerPrefs::GetString(dex()->spellsLVL2[0]->patternKey()), "01");
  EXPECT_EQ(sc::PlayerPrefs::GetString(dex()->spellsLVL2[1]->patternKey()), "42");
  EXPECT_EQ(level(dex()->spellsLVL2[2].get()), 0);
  EXPECT_EQ(sc::PlayerPrefs::GetString(dex()->spellsLVL5[0]->patternKey()), "02413");
  EXPECT_EQ(level(dex()->spellsLVL3[0].get()), 0);
  // The old bindings still cast, and a new pattern discovers the third duo spell.
  chara()->currentSkillID = "13";
  chara()->TestSkill();
  // Two spells were known, so the new pattern takes number 3 and opens the card at index 2.
  EXPECT_EQ(sc::PlayerPrefs::GetInt("duoSkill131"), 3);
  EXPECT_EQ(level(dex()->spellsLVL2[2].get()), 1);
  dex()->spellsLVL2[0]->LevelUpSpell();
  // The saved 300 coins minus the first price of 100, which shows that a card opened from an old
  // save can be upgraded normally.
  EXPECT_FLOAT_EQ(KXBehaviour::PLAYER->coinCount, 200);
}

TEST_F(HomeTest, TheFirstHomeOfARunAtLevelFiveShowsTheRatePopup) {
  // Stored before the start, so the very first home screen already sees level 5.
  sc::PlayerPrefs::SetInt("LEVEL1", 5);
  StartGame();
  ASSERT_TRUE(game()->ratePopup);
  EXPECT_TRUE(game()->ratePopup->gameObject()->activeSelf());
  EXPECT_TRUE(game()->ratePopup->GetRatePopupShown());
}

TEST_F(HomeTest, TheCoinIconPulsesBackToItsRestScale) {
  StartGame();
  sc::Transform* icon = KXBehaviour::PLAYER->_iCoin->transform();
  // The rest scale is read once, before any pulse. Comparing all three gains with it catches a
  // drift that builds up when each pulse starts from where the last one ended.
  const sc::Vec3 rest = icon->localScale();
  for (int gain = 0; gain < 3; ++gain) {
    KXBehaviour::PLAYER->ManageCoins(3);
    Seconds(0.1f);
    EXPECT_NE(icon->localScale(), rest) << "it pulses";
    Seconds(1);
    EXPECT_NEAR(icon->localScale().x, rest.x, 1e-4f) << gain;
  }
}

// ---- the authored characters -----------------------------------------------------------------

namespace {
// Starts the engine alone, with no call to StartGame: the test below only reads the loaded
// templates and never puts a character in a scene.
class CharactersTest : public HeadlessGameTest {
 protected:
  void SetUp() override { StartEngine("characters", 3); }
};
}  // namespace

TEST_F(CharactersTest, ThirteenCharactersInAChainWithEveryUltimateAndSpecialMove) {
  std::set<int> ults, specials;
  for (int id = 0; id < 13; ++id) {
    auto* tmpl = sc::Resources::LoadTemplate("Characters/Chara" + std::to_string(id));
    ASSERT_NE(tmpl, nullptr) << id;
    auto* c = tmpl->GetComponent<Character>();
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->characterId, id);
    // The first character ends the chain and has no previous skin; each later one must point at
    // the id just below its own.
    if (id == 0) EXPECT_FALSE(c->previousSkin);
    else {
      ASSERT_TRUE(c->previousSkin) << id;
      EXPECT_EQ(c->previousSkin->characterId, id - 1);
    }
    auto* u = tmpl->GetComponent<UltimateManager>();
    ASSERT_NE(u, nullptr) << id;
    ults.insert(int(u->currentUltType));
    specials.insert(int(c->currentSpecialMove));
    // Every puppet keeps the shared rig the clips move.
    EXPECT_NE(tmpl->transform()->Find("Model/Hips/Torso/Head"), nullptr) << id;
  }
  // Sets ignore repeats, so thirteen characters must between them cover 6 different ultimates and
  // 7 different special moves, the simple one included.
  EXPECT_EQ(ults.size(), 6u);
  EXPECT_EQ(specials.size(), 7u);
}

}  // namespace Oxvale::test
