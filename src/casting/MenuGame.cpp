/*
 * Drives the in-level HUD: the trail between pattern points, the ultimate gauge, the special-move
 * button and the level 1 tutorial. CreateLine opens a stretch of trail, held in `line`, and
 * StopLine closes it at the next point; Character calls FinishLine when a cast begins and ResetUI
 * when its casting state is cleared. AddUltimatePoints fills the gauge to 100, UltimateReady swaps
 * the pattern buttons for the ultimate button, StartUltimate hands over to the UltimateManager,
 * and ResetUltimate restores the starting look.
 */
#include "casting/MenuGame.h"

#include <cmath>

#include "casting/Character.h"
#include "casting/Player.h"
#include "casting/Point.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Palette.h"
#include "core/Step.h"
#include "engine/animation/Animator.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "enemies/Enemy.h"
#include "services/KXDataManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(MenuGame, AMenu) {
  t.Field("bBack", &MenuGame::bBack);
  t.Field("skillButtons", &MenuGame::skillButtons);
  t.Field("skillsDisk", &MenuGame::skillsDisk);
  t.Field("lines", &MenuGame::lines);
  t.Field("lineTemplate", &MenuGame::lineTemplate);
  t.Field("ultimateFill", &MenuGame::ultimateFill);
  t.Field("bUltimate", &MenuGame::bUltimate);
  t.Field("diskNormal", &MenuGame::diskNormal);
  t.Field("diskUlti", &MenuGame::diskUlti);
  t.Field("bannerTuto", &MenuGame::bannerTuto);
  t.Field("fingerTuto", &MenuGame::fingerTuto);
  t.Field("fingerCTA", &MenuGame::fingerCTA);
  t.Field("bSkip", &MenuGame::bSkip);
  t.Field("bspecial", &MenuGame::bspecial);
  t.Field("cdSpecial", &MenuGame::cdSpecial);
  t.Field("imgSpecial", &MenuGame::imgSpecial);
  t.Field("spriteHourglass", &MenuGame::spriteHourglass);
  t.Field("spriteReturn", &MenuGame::spriteReturn);
  t.Field("spriteMindControl", &MenuGame::spriteMindControl);
  t.Field("hand3Go", &MenuGame::hand3Go);
  t.Field("hand4Go", &MenuGame::hand4Go);
  t.Field("hand5Go", &MenuGame::hand5Go);
  t.Field("quickSpell", &MenuGame::quickSpell);
  t.Field("cantUlt", &MenuGame::cantUlt);
  t.Method("ResetUI", &MenuGame::ResetUI);
  t.Method("FinishLine", &MenuGame::FinishLine);
  t.Method("DelLine", &MenuGame::DelLine);
  t.Method("StartUltimate", &MenuGame::StartUltimate);
  t.Method("UltimateReady", &MenuGame::UltimateReady);
  t.Method("SpecialButton", &MenuGame::SpecialButton);
  t.Method("LockSystem", &MenuGame::LockSystem);
  t.Method("TutoCTA", &MenuGame::TutoCTA);
}

namespace {

Character* CurrentCharacter() { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }

sc::ui::Image* ImageOf(sc::GameObject* go) { return go ? go->GetComponent<sc::ui::Image>() : nullptr; }

void SetActive(sc::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void MenuGame::Awake() { AMenu::Awake(); }

void MenuGame::Start() {
  if (skillsDisk) _basPos = skillsDisk->transform()->position();
  if (bBack) {
    bBack->onClick.Subscribe(this, [] {
      PlayButtonSound();
      ShowInterstitialThen([] {
        if (GAME) GAME->set_state(Game::States::Home);
      });
    });
  }
  if (bUltimate) bUltimate->onClick.Subscribe(this, [this] { StartUltimate(); });
  if (bSkip) {
    bSkip->onClick.Subscribe(this, [] {
      PlayButtonSound();
      ShowRewardedThen([](bool granted) {
        if (granted && GAME) GAME->Win();
      });
    });
  }
  if (bspecial) bspecial->onClick.Subscribe(this, [this] { SpecialButton(); });
  // The palette and the pad's size follow the settings at once.
  Brisklib::KXDataManager::onDisplaySettings().Subscribe(this, [this] {
    // The pad keeps its size while a stretch is open, since its points are children of the disk
    // and would slide away from the trail being drawn. ResetUI and OnEnable apply the current pad
    // scale later.
    ApplyPalette();
    if (skillsDisk && line.get() == nullptr) skillsDisk->transform()->SetLocalScale(sc::Vec3(Palette::PadScale()));
  });
}

void MenuGame::OnEnable() {
  if (skillsDisk) skillsDisk->transform()->SetLocalScale(sc::Vec3(Palette::PadScale()));
  ApplyPalette();
  // The authored colour is taken once, before UltimateReady's flashing can tint the gauge. Taken
  // again on a later enable, it could be a half-flashed shade, which ResetUltimate would then
  // restore.
  if (!_gaugeColorTaken && ultimateFill) {
    _gaugeColor = ultimateFill->color;
    _gaugeColorTaken = true;
  }
  if (GAME && GAME->menuGame) GAME->menuGame->ResetUI();
  else ResetUI();
  ResetUltimate(false);
  LockSystem();
  SetActive(quickSpell, true);
  // At level 1 TutoCTA shows the banner again, so it has to run after these two lines.
  SetActive(bannerTuto, false);
  SetActive(fingerTuto, false);
  if (DATAMANAGER && DATAMANAGER->GetLevel() == 1) TutoCTA();
  else SetActive(fingerCTA, false);
}

// ---- Trail lines --------------------------------------------------------------------------

void MenuGame::CreateLine(Point* point) {
  if (!point) return;
  if (!lineTemplate || !lines) {
    sc::Log::Warning("MenuGame: no line template or lines parent; the trail is not drawn");
    return;
  }
  sc::GameObject* tmpl = lineTemplate.get();
  sc::GameObject* go = sc::Instantiate(tmpl, point->transform()->position(), tmpl->transform()->rotation(), lines->transform());
  if (!go) return;
  go->SetActive(true);  // the template itself waits inactive in the HUD
  for (sc::ui::Image* img : go->GetComponentsInChildren<sc::ui::Image>(true)) img->color = Palette::Trail();
  line = sc::Ref<sc::GameObject>(go);
}

// Closes the open stretch by turning its Z axis toward the end point and scaling it along Z. The
// reference is dropped before the checks, so a null end point still closes it, and the object
// stays under `lines` until DelLine.
void MenuGame::StopLine(Point* endPoint) {
  sc::GameObject* l = line.get();
  line = sc::Ref<sc::GameObject>();
  if (!l || !endPoint) return;
  sc::Transform* lt = l->transform();
  const sc::Vec3 from = lt->position();
  const sc::Vec3 to = endPoint->transform()->position();
  // Up toward the viewer keeps the line's width in the screen plane whatever its direction.
  lt->LookAt(sc::Vec3(to.x, to.y, from.z), sc::Vec3(0, 0, -1));
  // The distance is divided by the canvas scale because the result is a local scale under that
  // canvas. Points 300 apart in x and 400 in y give d = 500, and at a canvas scale of 2 the Z
  // scale becomes 500 / 1.25 / 2 = 200.
  const float d = std::hypot(to.x - from.x, to.y - from.y);
  lt->SetLocalScale({1, 1, d / 1.25f / CanvasScale()});
}

// Character::UseSkill calls this as a cast begins: the pad shrinks to half its set size and the
// trail changes colour. Killing the disk's tweens first keeps a running ResetUI growth from
// pulling against the shrink.
void MenuGame::FinishLine() {
  if (skillsDisk) {
    sc::Tweens::Kill(skillsDisk->transform());
    sc::Tweens::Scale(skillsDisk->transform(), 0.5f * Palette::PadScale(), 0.25f).SetEase(sc::Ease::InBack);
  }
  if (lines)
    for (sc::ui::Image* img : lines->GetComponentsInChildren<sc::ui::Image>(true)) img->color = Palette::TrailDone();
  TutoCTA();
}

void MenuGame::DelLine() {
  line = sc::Ref<sc::GameObject>();
  if (!lines) return;
  // The child list is copied because destroying a child may change the list being walked.
  for (sc::Transform* c : std::vector<sc::Transform*>(lines->transform()->children())) sc::Destroy(c->gameObject());
}

void MenuGame::ResetUI() {
  if (skillsDisk) {
    sc::Tweens::Kill(skillsDisk->transform());
    sc::Tweens::Scale(skillsDisk->transform(), Palette::PadScale(), 0.25f).SetEase(sc::Ease::OutBack);
  }
  DelLine();
  SetActive(skillsDisk, true);
}

// Walks up from `lines` and overwrites `top` at each canvas met, so the outermost one wins over
// nested canvases. With no canvas, or a scale of zero or less, it returns 1, which spares StopLine
// a division by zero.
float MenuGame::CanvasScale() const {
  sc::ui::Canvas* top = nullptr;
  for (sc::Transform* t = lines ? lines->transform() : transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<sc::ui::Canvas>()) top = c;
  const float s = top ? top->scaleFactor() : 1.0f;
  return s > 0 ? s : 1.0f;
}

// ---- Point locks --------------------------------------------------------------------------

void MenuGame::LockSystem() {
  // The three points are locked first, then the stored progress opens them cumulatively: 2 opens
  // hand3Go, 3 adds hand4Go, 4 adds hand5Go. An absent key reads as 0 and leaves them locked.
  Locking(hand3Go, true);
  Locking(hand4Go, true);
  Locking(hand5Go, true);
  switch (sc::PlayerPrefs::GetInt("unlockZone", 0)) {
    case 2: Locking(hand3Go, false); break;
    case 3:
      Locking(hand3Go, false);
      Locking(hand4Go, false);
      break;
    case 4:
      Locking(hand3Go, false);
      Locking(hand4Go, false);
      Locking(hand5Go, false);
      break;
    default: break;
  }
}

void MenuGame::ApplyPalette() {
  // Open points take the palette's colour; locked ones stay black.
  if (skillsDisk)
    for (Point* p : skillsDisk->GetComponentsInChildren<Point>(true)) {
      auto* b = p->GetComponent<sc::ui::Button>();
      if (sc::Transform* icon = p->transform()->GetChild(1))
        if (auto* img = icon->gameObject()->GetComponent<sc::ui::Image>(); img && b && b->interactable) img->color = Palette::PointIcon();
    }
  LockSystem();
}

// Children are taken by position: child 1 is the tinted icon and child 2 is shown only while
// locked, so their order in the template matters. ApplyPalette reads the interactable flag set
// here to pass over locked points.
void MenuGame::Locking(sc::GameObject* item, bool locking) {
  if (!item) return;
  sc::Transform* t = item->transform();
  if (sc::Transform* c = t->GetChild(1))
    if (auto* img = c->gameObject()->GetComponent<sc::ui::Image>()) img->color = locking ? sc::Color(0, 0, 0, 1) : Palette::PointIcon();
  if (sc::Transform* c = t->GetChild(2)) c->gameObject()->SetActive(locking);
  if (auto* b = item->GetComponent<sc::ui::Button>()) b->interactable = !locking;
}

// ---- Ultimate gauge -----------------------------------------------------------------------

void MenuGame::AddUltimatePoints(float points) {
  // Once ready, further points are ignored until ResetUltimate; starting the ultimate does not
  // clear the flag.
  if (_ultimateReady) return;
  Character* chara = CurrentCharacter();
  const bool doubled = chara && chara->currentSpecialMove == SpecialMove::doubleCharge;
  // Under doubleCharge a gain of 15 counts as 30, so 80 becomes 110 and is then held at 100.
  _ultimatePoints += doubled ? points * 2 : points;
  if (_ultimatePoints >= 100) {
    _ultimatePoints = 100;
    // A gain during the half-second wait starts the wait anew, so one ready call is pending at a
    // time. The delay equals the fill tween's length, letting the gauge fill up before the button
    // appears.
    if (_readyCall) StopCoroutine(_readyCall);
    _readyCall = Invoke(0.5f, [this] {
      _readyCall = 0;
      UltimateReady();
    });
  }
  if (sc::ui::Image* fill = ultimateFill.get()) {
    sc::Ref<sc::ui::Image> f(fill);
    sc::Tweens::To([f] { return f ? f->fillAmount : 0.0f; }, [f](float v) { if (f) f->SetFillAmount(v); },
                   _ultimatePoints / 100.0f, 0.5f, fill);
  }
}

// The first call switches the HUD to the ultimate button; a later one, such as that of its own
// completion handler, only flashes the gauge again. The flashing ends when ResetUltimate clears
// the flag and kills the gauge's tweens, or when the HUD is hidden.
void MenuGame::UltimateReady() {
  if (!_ultimateReady) {
    if (CAM) CAM->CamShakeLight();
    _ultimateReady = true;
    for (auto& b : skillButtons)
      if (b) b->gameObject()->SetActive(false);
    if (bspecial) bspecial->gameObject()->SetActive(false);
    DelLine();
    if (bUltimate) bUltimate->gameObject()->SetActive(true);
  }
  sc::ui::Image* gauge = ultimateFill.get();
  if (!gauge) return;
  const sc::Color before = gauge->color;
  sc::Ref<sc::ui::Image> g(gauge);
  auto get = [g] { return g ? g->color : sc::Color(1, 1, 1, 1); };
  auto set = [g](const sc::Color& c) { if (g) g->color = c; };
  sc::Tweens::To(get, set, sc::Color(1, 0.85f, 0.4f, 1), 0.25f, gauge)
      .SetLoops(2, sc::LoopType::Yoyo)
      .SetLink(this)
      .OnComplete([this, get, set, before, gauge] {
        // A hidden HUD stops flashing; the next level start resets the gauge anyway.
        if (_ultimateReady && isActiveAndEnabled()) UltimateReady();
        else sc::Tweens::To(get, set, before, 0.25f, gauge).SetLink(this);
      });
}

void MenuGame::StartUltimate() {
  Step* step = (GAME && GAME->map) ? GAME->map->CurrentStep() : nullptr;
  if (!step) return;
  // One entry that still holds an enemy is enough. With none, or with cantUlt set, the press is
  // dropped and the gauge stays charged.
  bool anyEnemy = false;
  for (auto& e : step->enemies)
    if (e) anyEnemy = true;
  if (!anyEnemy || cantUlt) return;
  Character* chara = CurrentCharacter();
  UltimateManager* um = chara ? chara->ultimateManager.get() : nullptr;
  if (!um) {
    sc::Log::Warning("MenuGame: the character has no UltimateManager; the ultimate does not start");
    return;
  }
  um->StartUltimateMode();
  // A character whose ultimate cannot start keeps the button and the gauge as they were.
  if (!um->ultimateState) return;
  if (bUltimate) bUltimate->gameObject()->SetActive(false);
  DelLine();
  if (sc::ui::Image* disk = ImageOf(skillsDisk.get())) disk->color = diskUlti;
}

void MenuGame::ResetUltimate(bool resetChara) {
  for (auto& b : skillButtons)
    if (b) b->gameObject()->SetActive(true);
  Character* chara = CurrentCharacter();
  ChangeSpecialSkill(chara ? chara->currentSpecialMove : SpecialMove::simple);
  // A fill or flash tween still running would write over the values set below, so it is stopped
  // first.
  if (ultimateFill) sc::Tweens::Kill(ultimateFill.get());
  if (ultimateFill) {
    ultimateFill->SetFillAmount(0);
    if (_gaugeColorTaken) ultimateFill->color = _gaugeColor;
  }
  _ultimatePoints = 0;
  _ultimateReady = false;
  if (bUltimate) bUltimate->gameObject()->SetActive(false);
  if (sc::ui::Image* disk = ImageOf(skillsDisk.get())) disk->color = diskNormal;
  if (ultimateFill) sc::Tweens::Kill(ultimateFill.get());
  if (resetChara && chara) {
    chara->ClearSkillChoice();
    if (chara->ultimateManager) chara->ultimateManager->UnactivateUltimateModeElements();
  }
}

// ---- Special move button ------------------------------------------------------------------

void MenuGame::ChangeSpecialSkill(SpecialMove specialMove) {
  if (!bspecial) return;
  sc::Ref<sc::Sprite> icon;
  sc::Color color(1, 1, 1, 1);
  switch (specialMove) {
    case SpecialMove::copyLast:
      icon = spriteReturn;
      color = sc::Color(0, 17 / 255.0f, 1, 1);
      break;
    case SpecialMove::mindControl:
      icon = spriteMindControl;
      color = sc::Color(189 / 255.0f, 0, 1, 1);
      break;
    case SpecialMove::slowTime:
      icon = spriteHourglass;
      color = sc::Color(1, 180 / 255.0f, 0, 1);
      break;
    // Moves without a case here need no press, such as ghostBall, which acts on accepted points,
    // or doubleAnim, which sets the clip speed, so the button is hidden.
    default: bspecial->gameObject()->SetActive(false); return;
  }
  bspecial->gameObject()->SetActive(true);
  if (imgSpecial) imgSpecial->sprite = icon;
  if (sc::ui::Image* img = ImageOf(bspecial->gameObject())) img->color = color;
}

void MenuGame::SpecialButton() {
  if (!bspecial) return;
  // A press during the cooldown reaches here only when called by name: it does nothing.
  if (!bspecial->interactable) return;
  if (Character* chara = CurrentCharacter()) {
    switch (chara->currentSpecialMove) {
      case SpecialMove::slowTime: chara->SlowTime(); break;
      case SpecialMove::mindControl: chara->MindControl(); break;
      case SpecialMove::copyLast: chara->CopyLastSpell(); break;
      default: break;
    }
  }
  // Locked once the move has been started and released by whichever 15 s tween below applies;
  // ResetUltimate does not shorten the cooldown.
  bspecial->interactable = false;
  sc::ui::Image* cd = cdSpecial.get();
  if (!cd) {
    // A tween, not a wait: the cooldown must end even if the HUD is hidden meanwhile.
    sc::Tweens::Delay(15.0f, this).SetLink(this).OnComplete([this] {
      if (bspecial) bspecial->interactable = true;
    });
    return;
  }
  sc::Tweens::Kill(cd);
  // Linear easing makes the fill show the share of the cooldown left: 5 s in, it stands near 0.67.
  cd->SetFillAmount(1);
  sc::Ref<sc::ui::Image> c(cd);
  sc::Tweens::To([c] { return c ? c->fillAmount : 0.0f; }, [c](float v) { if (c) c->SetFillAmount(v); }, 0.0f, 15.0f, cd)
      .SetEase(sc::Ease::Linear)
      .SetLink(this)
      .OnComplete([this] {
        if (bspecial) bspecial->interactable = true;
      });
}

// ---- Tutorial -----------------------------------------------------------------------------

void MenuGame::TutoCTA() {
  // Each call at level 1 moves the tutorial on by one stage, first from OnEnable and then from
  // FinishLine. With _indexCTA at 0 the finger just shows, at 1 its animator switches to Tuto2,
  // and from 2 on the finger is hidden while the banner stays.
  if (!DATAMANAGER || DATAMANAGER->GetLevel() != 1) return;
  SetActive(fingerCTA, true);
  SetActive(bannerTuto, true);
  if (_indexCTA > 0 && fingerCTA)
    if (auto* anim = fingerCTA->GetComponent<sc::Animator>())
      if (anim->controller) anim->SetBool("Tuto2", true);
  if (_indexCTA > 1) SetActive(fingerCTA, false);
  _indexCTA += 1;
}

}  // namespace Oxvale
