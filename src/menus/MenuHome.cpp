/*
 * Runs the home screen: Start wires the buttons, and their handlers switch panels, swap the
 * character, set the difficulty or start the level, some of them after an ad. MenuManager shows
 * one panel at a time and moves the carousel camera along with it. The chosen character and
 * difficulty are stored through DATAMANAGER, while the character on show is read afresh from
 * PLAYER whenever it is needed. Two random bonuses are drawn on each enable and kept in leftReward
 * and rightReward until FillUlti hands one over.
 */
#include "menus/MenuHome.h"

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "enemies/FxDictionnary.h"
#include "menus/SpellDexManager.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/KXManager.h"
#include "services/PlatformServices.h"
#include "services/SettingManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

// The quoted names are plain strings, separate from the C++ members: renaming a member does not
// rename its entry here, and whatever looks an entry up by name depends on the string.
SC_REGISTER(MenuHome, AMenu) {
  t.Field("bPlay", &MenuHome::bPlay);
  t.Field("bSetting", &MenuHome::bSetting);
  t.Field("bPrevious", &MenuHome::bPrevious);
  t.Field("bNext", &MenuHome::bNext);
  t.Field("bUnlock", &MenuHome::bUnlock);
  t.Field("bSkip", &MenuHome::bSkip);
  t.Field("leftUltReward", &MenuHome::leftUltReward);
  t.Field("rightUltReward", &MenuHome::rightUltReward);
  t.Field("bSelect", &MenuHome::bSelect);
  t.Field("bCharacters", &MenuHome::bCharacters);
  t.Field("bBackHome", &MenuHome::bBackHome);
  t.Field("bHomeDifficulty", &MenuHome::bHomeDifficulty);
  t.Field("bDifficulty", &MenuHome::bDifficulty);
  t.Field("bNormal", &MenuHome::bNormal);
  t.Field("bHard", &MenuHome::bHard);
  t.Field("bExtreme", &MenuHome::bExtreme);
  t.Field("bDex", &MenuHome::bDex);
  t.Field("bHomeDex", &MenuHome::bHomeDex);
  t.Field("leftRender", &MenuHome::leftRender);
  t.Field("rightRender", &MenuHome::rightRender);
  t.Field("leftRenderType", &MenuHome::leftRenderType);
  t.Field("rightRenderType", &MenuHome::rightRenderType);
  t.Field("ultInfo", &MenuHome::ultInfo);
  t.Field("specialInfo", &MenuHome::specialInfo);
  t.Field("textUlt", &MenuHome::textUlt);
  t.Field("textSpecial", &MenuHome::textSpecial);
  t.Field("none", &MenuHome::none);
  t.Field("dash", &MenuHome::dash);
  t.Field("mountain", &MenuHome::mountain);
  t.Field("demon", &MenuHome::demon);
  t.Field("shadow", &MenuHome::shadow);
  t.Field("genki", &MenuHome::genki);
  t.Field("sword", &MenuHome::sword);
  t.Field("doubleCharge", &MenuHome::doubleCharge);
  t.Field("doubleAnim", &MenuHome::doubleAnim);
  t.Field("mindControl", &MenuHome::mindControl);
  t.Field("slowTime", &MenuHome::slowTime);
  t.Field("copyLast", &MenuHome::copyLast);
  t.Field("ghostBall", &MenuHome::ghostBall);
  t.Field("ultSprite", &MenuHome::ultSprite);
  t.Field("specialSprite", &MenuHome::specialSprite);
  t.Field("ultColor", &MenuHome::ultColor);
  t.Field("bgUltColor", &MenuHome::bgUltColor);
  t.Field("shadowUltColor", &MenuHome::shadowUltColor);
  t.Field("specialColor", &MenuHome::specialColor);
  t.Field("bgSpecialColor", &MenuHome::bgSpecialColor);
  t.Field("shadowSpecialColor", &MenuHome::shadowSpecialColor);
  t.Field("baseHome", &MenuHome::baseHome);
  t.Field("baseSelect", &MenuHome::baseSelect);
  t.Field("baseDifficulty", &MenuHome::baseDifficulty);
  t.Field("baseDex", &MenuHome::baseDex);
  t.Field("unlockPreviousFeedback", &MenuHome::unlockPreviousFeedback);
  t.Field("camMenuOffset", &MenuHome::camMenuOffset);
  t.Method("Play", &MenuHome::Play);
  t.Method("ChangeUltText", &MenuHome::ChangeUltText);
  t.Method("MenuManager", &MenuHome::MenuManager);
  t.Method("FillUlti", &MenuHome::FillUlti);
}

namespace {

// Both forms of Show skip an unset reference, so a screen lacking one of its parts still works.
// The component form below switches the whole object the component sits on, not just the
// component.
void Show(const sc::Ref<sc::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
template <class T>
void Show(const sc::Ref<T>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

Character* CurrentCharacter() { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }

// A button's handler, skipped while a full-screen ad holds the screen.
template <class F>
void OnClick(MenuHome* owner, const sc::Ref<sc::ui::Button>& b, F f) {
  if (b) b->onClick.Subscribe(owner, std::move(f));
}

}  // namespace

void MenuHome::Start() {
  for (sc::ui::Button* arrow : {bPrevious.get(), bNext.get()}) {
    if (!arrow) continue;
    // With endless Yoyo loops the arrow swells to 1.15 and shrinks back to its starting scale,
    // over and over.
    sc::Tweens::Scale(arrow->transform(), 1.15f, 1).SetLoops(-1, sc::LoopType::Yoyo).SetEase(sc::Ease::InOutQuad);
  }
  OnClick(this, bPlay, [this] { Play(); });
  OnClick(this, bSetting, [] {
    PlayButtonSound();
    if (KXMANAGER && KXMANAGER->settingManager) KXMANAGER->settingManager->Show();
  });
  OnClick(this, bNext, [this] {
    PlayButtonSound();
    ChangeCharacter(1);
    ChangeUltText();
  });
  OnClick(this, bPrevious, [this] {
    PlayButtonSound();
    ChangeCharacter(-1);
    ChangeUltText();
  });
  OnClick(this, bUnlock, [this] {
    PlayButtonSound();
    // The ad's answer can come long after the tap, so the menu is held through a reference that is
    // tested before use instead of a bare this.
    sc::Ref<MenuHome> self(this);
    ShowRewardedThen([self](bool granted) {
      if (!self || !granted) return;
      PlayButtonSound("JingleSpecialAttack1");
      // The character is looked up when the ad ends, not when the button was tapped, so the unlock
      // goes to the one on show at that moment.
      Character* chara = CurrentCharacter();
      if (chara && DATAMANAGER) DATAMANAGER->SetCharaUnlock(chara->characterId);
      // The buttons are switched by hand to the state CheckUnlock gives an available character, so
      // the player can go on without leaving the carousel.
      Show(self->bUnlock, false);
      Show(self->bPlay, true);
      Show(self->bSelect, true);
    });
  });
  // One handler body serves both bonus buttons. The side is captured by value because the handlers
  // run long after the loop variable is gone.
  for (bool left : {true, false}) {
    OnClick(this, left ? leftUltReward : rightUltReward, [this, left] {
      PlayButtonSound();
      sc::Ref<MenuHome> self(this);
      ShowRewardedThen([self, left](bool granted) {
        if (!self || !granted) return;
        PlayButtonSound("JingleSpecialAttack1");
        self->FillUlti(left ? "left" : "right");
      });
    });
  }
  // A skip from the home screen skips the level shown: it starts and is won at once, so the
  // next level (and its progress) follows as after any win.
  OnClick(this, bSkip, [] {
    ShowRewardedThen([](bool granted) {
      PlayButtonSound();
      if (!granted || !GAME) return;
      if (GAME->state() == Game::States::Home) GAME->set_state(Game::States::Playing);
      GAME->Win();
    });
  });
  OnClick(this, bCharacters, [this] {
    PlayButtonSound();
    // Remembered before the carousel opens: OldCharacter puts this id back if the player leaves
    // with bBackHome. Leaving with bSelect goes through "Home", which skips that step and so keeps
    // the new character.
    if (Character* chara = CurrentCharacter()) _oldCharaID = chara->characterId;
    MenuManager("SelectCharacter");
  });
  OnClick(this, bSelect, [this] {
    PlayButtonSound();
    MenuManager("Home");
  });
  OnClick(this, bBackHome, [this] {
    MenuManager("BackHome");
    PlayButtonSound();
  });
  OnClick(this, bDifficulty, [this] {
    MenuManager("Difficulty");
    PlayButtonSound();
  });
  OnClick(this, bHomeDifficulty, [this] {
    MenuManager("Home");
    PlayButtonSound();
  });
  OnClick(this, bNormal, [this] {
    ChangeDifficulty(Difficulty::normal, bNormal.get(), 1);
    PlayButtonSound();
  });
  OnClick(this, bHard, [this] {
    ChangeDifficulty(Difficulty::hard, bHard.get(), 2);
    PlayButtonSound();
  });
  OnClick(this, bExtreme, [this] {
    ChangeDifficulty(Difficulty::extreme, bExtreme.get(), 3);
    PlayButtonSound();
  });
  OnClick(this, bDex, [this] {
    MenuManager("Dex");
    PlayButtonSound();
  });
  OnClick(this, bHomeDex, [this] {
    MenuManager("Home");
    PlayButtonSound();
  });

  if (GAME && GAME->dexManager) GAME->dexManager->AdoptEarlierDiscoveries();
  // A stored character that may not be played falls back to the first one.
  Character* chara = CurrentCharacter();
  if (chara && !IsAvailable(chara->characterId) && DATAMANAGER && PLAYER) {
    DATAMANAGER->SetCharaID(0);
    // InitCharacter takes no id, so the fallback has to be stored first. The old chara pointer is
    // not used after this call.
    PLAYER->InitCharacter();
  }
  // Without a data manager, or with a stored 0, the choice becomes normal. ChangeDifficulty then
  // writes it back, so a stored 0 turns into 1.
  switch (DATAMANAGER ? DATAMANAGER->GetCurrentDifficulty() : 0) {
    case 0:
    case 1: ChangeDifficulty(Difficulty::normal, bNormal.get(), 1); break;
    case 2: ChangeDifficulty(Difficulty::hard, bHard.get(), 2); break;
    case 3: ChangeDifficulty(Difficulty::extreme, bExtreme.get(), 3); break;
    default:
      // DATAMANAGER can be used unchecked here: without it the switch value is 0, which is handled
      // above.
      sc::Log::Warning(sc::Str("MenuHome: stored difficulty ", DATAMANAGER->GetCurrentDifficulty(), " is unknown; left as it is"));
      break;
  }
}

// Runs whenever the menu's object is activated, so coming back to the home screen draws two new
// bonuses and refreshes the info line.
void MenuHome::OnEnable() {
  ChangeRewarded();
  ChangeUltText();
}

void MenuHome::LateUpdate() {
  // The connection check is held back while a full-screen ad is up; otherwise it runs once a
  // frame.
  if (AdOnScreen()) return;
  if (KXMANAGER && KXMANAGER->noInternetManager) KXMANAGER->noInternetManager->CheckInternet();
}

void MenuHome::Play() {
  // The sound and the state change wait in the callback, so the level does not start behind the
  // ad. A tap made while an ad is already up is dropped by ShowInterstitialThen.
  ShowInterstitialThen([] {
    PlayButtonSound();
    if (GAME) GAME->set_state(Game::States::Playing);
  });
}

// ---- panels ----------------------------------------------------------------------------------

void MenuHome::MenuManager(const std::string& menuType) {
  if (menuType == "SelectCharacter") {
    // CamMenu must come before ChangeStance: it hangs the cut-scene camera under the pivot, and
    // ChangeStance applies the carousel offset only to a camera that hangs there.
    CamMenu();
    ChangeStance(true);
    Show(baseHome, false);
    Show(baseSelect, true);
  } else if (menuType == "BackHome" || menuType == "Home") {
    // The old character is put back before the camera returns, because ChangeStance aims its move
    // at whichever character is current when it is called.
    if (menuType == "BackHome") OldCharacter();
    ChangeStance(false);
    Show(baseHome, true);
    Show(baseDex, false);
    Show(baseSelect, false);
    Show(baseDifficulty, false);
  } else if (menuType == "Difficulty") {
    Show(baseHome, false);
    Show(baseDex, false);
    Show(baseSelect, false);
    Show(baseDifficulty, true);
  } else if (menuType == "Dex") {
    Show(baseHome, false);
    Show(baseDex, true);
    Show(baseSelect, false);
    Show(baseDifficulty, false);
  }
}

void MenuHome::ChangeDifficulty(Difficulty diff, sc::ui::Button* b, int diffPP) {
  // The value is stored for later runs of Start and also set on GAME below for the current game.
  // For example, bHard stores 2, sets Difficulty::hard and leaves bNormal and bExtreme clickable.
  if (DATAMANAGER) DATAMANAGER->SetDifficulty(diffPP);
  for (sc::ui::Button* each : {bNormal.get(), bHard.get(), bExtreme.get()})
    if (each) each->interactable = true;
  // The current choice is marked by making its button unclickable. This has to follow the loop,
  // which makes the three clickable again.
  if (b) b->interactable = false;
  if (GAME) GAME->currentDifficulty = diff;
}

// ---- carousel --------------------------------------------------------------------------------

sc::Transform* MenuHome::CamMenuPivot() {
  // A non-null result therefore also means that CAM and camCutscene exist; ChangeStance relies on
  // this when it uses them after testing just the pivot.
  if (!CAM || !CAM->camCutscene) return nullptr;
  // The cut-scene camera hangs below a pivot that the carousel swings; the pivot is made once.
  static constexpr const char* kName = "CamMenuPivot";
  sc::Transform* rig = CAM->transform();
  for (sc::Transform* c : rig->children())
    if (c->gameObject()->name() == kName) return c;
  return sc::World::Current().CreateGameObject(kName, rig)->transform();
}

void MenuHome::CamMenu() {
  Character* chara = CurrentCharacter();
  if (!CAM || !CAM->camCutscene || !chara) return;
  sc::Transform* pivot = CamMenuPivot();
  // The pivot starts with the main camera's rotation, so the view does not turn abruptly when the
  // cut-scene camera takes over. Without a main camera the character's own rotation serves.
  const sc::Quat mainRot = CAM->kxCamera ? CAM->kxCamera->transform()->rotation() : chara->transform()->rotation();
  if (CAM->kxCamera) CAM->kxCamera->gameObject()->SetActive(false);
  CAM->camCutscene->SetActive(true);
  pivot->SetPositionAndRotation(chara->transform()->position(), mainRot);
  CAM->camCutscene->transform()->SetParent(pivot, false);
  // With no rotation of its own, the camera looks exactly where the pivot looks, so turning the
  // pivot is enough to aim it. Its local position is left to ChangeStance.
  CAM->camCutscene->transform()->SetLocalRotation(sc::Quat(1, 0, 0, 0));
}

void MenuHome::ChangeStance(bool select) {
  Character* chara = CurrentCharacter();
  sc::Transform* pivot = CamMenuPivot();
  if (!chara || !pivot) return;
  sc::Transform* cam = CAM->camCutscene->transform();
  // "Home" also leads back from the difficulty and dex panels, where the camera may not hang under
  // the pivot; it must not be shifted then.
  if (cam->parent() == pivot) cam->SetLocalPosition(camMenuOffset);
  // Panels can change faster than a swing ends. Without this, the old move and the new one would
  // pull the pivot two ways at once.
  sc::Tweens::Kill(pivot);
  sc::Transform* ct = chara->transform();
  sc::Ref<Character> charaRef(chara);
  sc::Ref<Cam> rig = CAM;
  if (select) {
    // CamMenu has just put the pivot on the character. With the character at the origin, forward
    // (0, 0, 1) and right (1, 0, 0), the target is (5, 3, 5); the move that follows then sinks it
    // by 4, to a height of -1.
    const sc::Vec3 to = pivot->position() + ct->forward() * 5.0f + ct->right() * 5.0f + sc::Vec3(0, 3, 0);
    sc::Tweens::Move(pivot, to, 0.5f)
        .SetLink(this)
        .OnUpdate([pivot, charaRef] {
          // Aiming again on each update keeps the character in view while the pivot travels. The
          // offset turns the view to a point beside and above the character's position.
          if (charaRef) pivot->LookAt(charaRef->transform()->position() + sc::Vec3(2.27f, 2, 0));
        })
        .OnComplete([pivot, this] {
          sc::Tweens::MoveY(pivot, pivot->position().y - 4, 1.5f).SetLink(this);
        });
  } else {
    sc::Tweens::Move(pivot, ct->position(), 0.5f)
        .SetLink(this)
        .OnUpdate([pivot, rig] {
          if (rig && rig->kxCamera) sc::Tweens::Rotate(pivot, rig->kxCamera->transform()->eulerAngles(), 0.5f).SetLink(rig.get());
        })
        .OnComplete([rig, pivot] {
          if (!rig) return;
          // The main camera comes on before the cut-scene camera goes off, so the screen is not
          // left without a camera between the two.
          if (rig->kxCamera) rig->kxCamera->gameObject()->SetActive(true);
          if (rig->camCutscene) {
            // Back under the rig as the ultimates expect it.
            if (rig->camCutscene->transform()->parent() == pivot) rig->camCutscene->transform()->SetParent(rig->transform(), true);
            rig->camCutscene->SetActive(false);
          }
        });
  }
}

void MenuHome::ChangeCharacter(int changeValue) {
  if (!DATAMANAGER || !PLAYER) return;
  // Without a resources manager there is just one character, so a step in either direction ends on
  // id 0.
  const int max = RESOURCESMANAGER ? RESOURCESMANAGER->characterMax : 1;
  int id = DATAMANAGER->GetCurrentCharaID() + changeValue;
  // With characterMax 5, a step forward from 4 gives 5 and wraps to 0, and a step back from 0
  // gives -1 and wraps to 4. A larger overshoot would also land on the first or last id, not be
  // carried over.
  if (id > max - 1) id = 0;
  else if (id < 0) id = max - 1;
  DATAMANAGER->SetCharaID(id);
  PLAYER->InitCharacter();
  // The smoke comes last because HitSmoke looks up the current character itself and must find the
  // new one.
  HitSmoke();
}

// Relies on the id noted by the bCharacters handler. If the carousel was not opened that way,
// _oldCharaID is still 0 and the first character is chosen.
void MenuHome::OldCharacter() {
  if (!DATAMANAGER || !PLAYER) return;
  DATAMANAGER->SetCharaID(_oldCharaID);
  PLAYER->InitCharacter();
  HitSmoke();
}

void MenuHome::HitSmoke() {
  Character* chara = CurrentCharacter();
  if (!chara) return;
  sc::Transform* parent = GAME && GAME->map ? GAME->map->transform() : nullptr;
  const sc::Vec3 at = chara->transform()->position() + chara->transform()->up() * 3.0f;
  if (sc::GameObject* fx = FxDictionnary::Instantiate("HitSmoke", at, sc::Quat(1, 0, 0, 0), parent))
    fx->transform()->SetLocalScale({10, 10, 10});
}

// PreviousInChain has these ids built into its cases, so a change to this set has to be carried
// over there.
bool MenuHome::IsDemon(int id) { return id == 2 || id == 7 || id == 10 || id == 11; }

bool MenuHome::IsAvailable(int id) { return IsDemon(id) || (DATAMANAGER && DATAMANAGER->IsCharaUnlock(id)); }

int MenuHome::PreviousInChain(const Character& chara) {
  // This test comes first, so a character without a previous skin has no condition, whatever its
  // id.
  if (!chara.previousSkin) return -1;
  // The demons are always there, so the chain steps over them.
  switch (chara.characterId) {
    case 3:
    // 3 gives 1 and 8 gives 6, stepping over the demons 2 and 7. Likewise 12 gives 9 below,
    // stepping over 10 and 11.
    case 8: return chara.characterId - 2;
    case 12: return 9;
    default: return chara.previousSkin->characterId;
  }
}

std::string MenuHome::Localized(const std::string& key) {
  if (KXMANAGER && KXMANAGER->i18nManager) return KXMANAGER->i18nManager->GetString(key);
  return key;
}

void MenuHome::CheckUnlock(Character* character) {
  if (!character) return;
  if (IsAvailable(character->characterId)) {
    Show(unlockPreviousFeedback, false);
    Show(bUnlock, false);
    Show(bPlay, true);
    Show(bSelect, true);
    return;
  }
  Show(bPlay, false);
  Show(bSelect, false);
  const int previous = PreviousInChain(*character);
  // For a locked character 3 the previous one is 1: if 1 is locked too, the notice shows; if 1 is
  // available, or there is no previous one, the unlock button shows.
  NeedUnlock(previous >= 0 && !IsAvailable(previous));
}

// The notice and the unlock button exclude each other, so a character cannot be unlocked through
// an ad ahead of its turn.
void MenuHome::NeedUnlock(bool needUnlock) {
  Show(unlockPreviousFeedback, needUnlock);
  Show(bUnlock, !needUnlock);
  if (!needUnlock || !unlockPreviousFeedback || unlockPreviousFeedback->transform()->childCount() == 0) return;
  sc::GameObject* first = unlockPreviousFeedback->transform()->GetChild(0)->gameObject();
  if (auto* text = first->GetComponent<sc::ui::Text>()) text->text = Localized("Unlock previous skin first");
}

// ---- info line and bonuses -------------------------------------------------------------------

sc::Sprite* MenuHome::UltIcon(UltType t) const {
  // There is no default case, so a compiler can warn when a new ultimate is missing here.
  // ChangeUltText needs a matching case for its text key.
  switch (t) {
    case UltType::Dash: return dash.get();
    case UltType::Genkidama: return genki.get();
    case UltType::MountainCrush: return mountain.get();
    case UltType::MasterSword: return sword.get();
    case UltType::ShadowKill: return shadow.get();
    case UltType::DemonKill: return demon.get();
  }
  return nullptr;
}

sc::Sprite* MenuHome::SpecialIcon(SpecialMove m) const {
  switch (m) {
    case SpecialMove::simple: return none.get();
    case SpecialMove::ghostBall: return ghostBall.get();
    case SpecialMove::doubleCharge: return doubleCharge.get();
    case SpecialMove::doubleAnim: return doubleAnim.get();
    case SpecialMove::copyLast: return copyLast.get();
    case SpecialMove::mindControl: return mindControl.get();
    case SpecialMove::slowTime: return slowTime.get();
  }
  return nullptr;
}

void MenuHome::ChangeUltText() {
  Character* chara = CurrentCharacter();
  if (!chara) return;
  const char* ultKey = nullptr;
  if (chara->ultimateManager) {
    switch (chara->ultimateManager->currentUltType) {
      case UltType::Dash: ultKey = "DASH"; break;
      case UltType::Genkidama: ultKey = "MASSIVE"; break;
      case UltType::MountainCrush: ultKey = "EARTH"; break;
      case UltType::MasterSword: ultKey = "SWORD"; break;
      case UltType::ShadowKill: ultKey = "SHADOW"; break;
      case UltType::DemonKill: ultKey = "DEMON"; break;
    }
  }
  // A key is found only when ultimateManager exists, so it can be used unchecked inside. Without a
  // key the line keeps its former text and icon.
  if (ultKey) {
    if (textUlt) textUlt->text = Localized(ultKey);
    if (ultInfo) ultInfo->sprite = sc::Ref<sc::Sprite>(UltIcon(chara->ultimateManager->currentUltType));
  }
  const char* specialKey = nullptr;
  switch (chara->currentSpecialMove) {
    case SpecialMove::simple: specialKey = "NONE"; break;
    case SpecialMove::ghostBall: specialKey = "GHOSTBALL"; break;
    case SpecialMove::doubleCharge: specialKey = "QUICK CHARGE"; break;
    case SpecialMove::doubleAnim: specialKey = "QUICK SPELL"; break;
    case SpecialMove::copyLast: specialKey = "COPY"; break;
    case SpecialMove::mindControl: specialKey = "MIND CONTROL"; break;
    case SpecialMove::slowTime: specialKey = "TIME SLOW"; break;
  }
  if (specialKey) {
    if (textSpecial) textSpecial->text = Localized(specialKey);
    if (specialInfo) specialInfo->sprite = sc::Ref<sc::Sprite>(SpecialIcon(chara->currentSpecialMove));
  }
}

void MenuHome::ChangeRewarded() {
  for (Reward* r : {&leftReward, &rightReward}) {
    // The two sides are drawn independently and may offer the same bonus. Only the field of the
    // drawn kind is renewed; the other keeps an earlier value, so readers must look at ult first.
    r->ult = sc::Random::value() > 0.5f;
    // The number is cast straight to the enum, so these bounds and those of the special moves
    // below depend on the enums' values and must follow when one is added.
    if (r->ult) r->ultType = UltType(sc::Random::Range(0, 6));
    else r->specialType = SpecialMove(sc::Random::Range(1, 7));
  }
  ChangeVisualReward(leftRender.get(), leftRenderType.get(), leftReward);
  ChangeVisualReward(rightRender.get(), rightRenderType.get(), rightReward);
}

void MenuHome::ChangeVisualReward(sc::ui::Image* img, sc::ui::Image* imgType, const Reward& rewarded) {
  const bool ult = rewarded.ult;
  if (imgType) {
    imgType->color = ult ? ultColor : specialColor;
    if (auto* sh = imgType->GetComponent<sc::ui::Shadow>()) sh->effectColor = ult ? shadowUltColor : shadowSpecialColor;
    sc::Transform* t = imgType->transform();
    // The badge's children are found by position, so their order matters. Counting them first
    // means a badge with fewer children just goes without that part of the colouring.
    if (t->childCount() > 0)
      if (auto* bg = t->GetChild(0)->gameObject()->GetComponent<sc::ui::Image>()) bg->color = ult ? bgUltColor : bgSpecialColor;
    if (t->childCount() > 1) {
      if (auto* kind = t->GetChild(1)->gameObject()->GetComponent<sc::ui::Image>()) {
        kind->color = ult ? ultColor : specialColor;
        kind->sprite = ult ? ultSprite : specialSprite;
      }
    }
  }
  if (!img) return;
  sc::Sprite* icon = nullptr;
  if (ult) icon = UltIcon(rewarded.ultType);
  else if (rewarded.specialType != SpecialMove::simple) icon = SpecialIcon(rewarded.specialType);
  // With no icon to show, the image keeps the sprite it had instead of going blank.
  if (icon) img->sprite = sc::Ref<sc::Sprite>(icon);
}

void MenuHome::FillUlti(const std::string& reward) {
  PlayButtonSound();
  // The level starts before the character is checked, so without a character it still begins, just
  // without the bonus.
  if (GAME) GAME->set_state(Game::States::Playing);
  const Reward& r = reward == "left" ? leftReward : rightReward;
  Character* chara = CurrentCharacter();
  if (!chara) return;
  if (!r.ult) {
    // The move is set before SpecialSkill is called, since that call is not told which move was
    // won.
    chara->currentSpecialMove = r.specialType;
    chara->SpecialSkill();
    return;
  }
  // The type is switched before the points are added, so that the charge goes to the ultimate that
  // was won and not to the character's former one.
  if (chara->ultimateManager) chara->ultimateManager->currentUltType = r.ultType;
  if (GAME && GAME->menuGame) GAME->menuGame->AddUltimatePoints(100);
}

}  // namespace Oxvale
