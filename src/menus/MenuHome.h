#pragma once
// MenuHome: the screen of the Home state, in front of the idle level — the play button (after
// an interstitial), the character carousel unlocked one character at a time through rewarded
// ads, the difficulty panel, the spell dex, settings and the two rewarded bonuses.
#include <string>

#include "casting/SpecialMove.h"
#include "core/Difficulty.h"
#include "menus/AMenu.h"
#include "ultimates/UltType.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Oxvale {

class Character;

class MenuHome : public AMenu {
  SC_OBJECT(MenuHome)
 public:
  // A rewarded bonus: a ready ultimate (`ult`) or a special move; only the chosen field counts.
  struct Reward {
    bool ult = false;
    UltType ultType = UltType::Dash;
    SpecialMove specialType = SpecialMove::ghostBall;
  };

  sc::Ref<sc::ui::Button> bPlay, bSetting, bPrevious, bNext, bUnlock, bSkip;
  sc::Ref<sc::ui::Button> leftUltReward, rightUltReward;
  sc::Ref<sc::ui::Button> bSelect, bCharacters, bBackHome;
  sc::Ref<sc::ui::Button> bHomeDifficulty, bDifficulty, bNormal, bHard, bExtreme;
  sc::Ref<sc::ui::Button> bDex, bHomeDex;
  // Bonus icons and their badges (a shadowed image whose children are the background, 0, and
  // the kind icon, 1).
  sc::Ref<sc::ui::Image> leftRender, rightRender, leftRenderType, rightRenderType;
  sc::Ref<sc::ui::Image> ultInfo;
  sc::Ref<sc::ui::Image> specialInfo;
  sc::Ref<sc::ui::Text> textUlt;
  sc::Ref<sc::ui::Text> textSpecial;
  // Icons of the ultimates and special moves shown in the info line and on the bonuses.
  sc::Ref<sc::Sprite> none, dash, mountain, demon, shadow, genki, sword;
  sc::Ref<sc::Sprite> doubleCharge, doubleAnim, mindControl, slowTime, copyLast, ghostBall;
  sc::Ref<sc::Sprite> ultSprite, specialSprite;
  sc::Color ultColor{1, 0.82f, 0.25f, 1}, bgUltColor{0.35f, 0.2f, 0.02f, 1}, shadowUltColor{0.6f, 0.35f, 0, 0.8f};
  sc::Color specialColor{0.45f, 0.8f, 1, 1}, bgSpecialColor{0.05f, 0.2f, 0.35f, 1}, shadowSpecialColor{0, 0.3f, 0.6f, 0.8f};
  sc::Ref<sc::GameObject> baseHome, baseSelect, baseDifficulty, baseDex;
  // The "unlock the previous one first" notice; its first child holds the text.
  sc::Ref<sc::GameObject> unlockPreviousFeedback;
  // Where the carousel camera sits below its pivot.
  sc::Vec3 camMenuOffset{2.27f, 2.76f, -6.94f};

  Reward leftReward, rightReward;
  int _oldCharaID = 0;

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;

  // Switches between the home screen's panels: "SelectCharacter", "BackHome", "Home",
  // "Difficulty", "Dex"; anything else does nothing.
  void MenuManager(const std::string& menuType);
  // Stores (as diffPP, 1 to 3) and applies a difficulty; `b` is marked as the current choice.
  void ChangeDifficulty(Difficulty diff, sc::ui::Button* b, int diffPP);
  // The carousel camera: the cut-scene camera takes over at the character.
  void CamMenu();
  // Swings the carousel camera out to face the character (`select`) or back to the main camera.
  void ChangeStance(bool select);
  // One carousel step, wrapping around both ways.
  void ChangeCharacter(int changeValue);
  // Shows again the character that was up when the carousel was opened.
  void OldCharacter();
  // Shows whether the given character may be played, unlocked by an ad, or must wait.
  void CheckUnlock(Character* character);
  void NeedUnlock(bool needUnlock);
  // Shows the name and icon of the current character's ultimate and special move.
  void ChangeUltText();
  // Draws the two bonuses and shows them.
  void ChangeRewarded();
  void ChangeVisualReward(sc::ui::Image* img, sc::ui::Image* imgType, const Reward& rewarded);
  // Starts the level with the "left" or "right" (any other text) bonus.
  void FillUlti(const std::string& reward);
  void Play();

  // Stored unlock flag, or one of the always available demon characters.
  static bool IsAvailable(int characterId);
  static bool IsDemon(int characterId);
  // The character that must be available before `chara` can be unlocked; -1 when none.
  static int PreviousInChain(const Character& chara);
  // The localised text of a display key (the key itself without a localisation service).
  static std::string Localized(const std::string& key);

 private:
  void HitSmoke();
  sc::Sprite* UltIcon(UltType t) const;
  sc::Sprite* SpecialIcon(SpecialMove m) const;
  sc::Transform* CamMenuPivot();
};

}  // namespace Oxvale
