/*
 * Drives the character object from three inputs: stored data, drag events and physics rays.
 * InitCharacter swaps the character under this transform and hangs the camera on it; after that
 * FixedUpdate refreshes targetPos from its anchor, and drags rotate it while _isControllable
 * holds. Character() can be null, so its users check it first. Coins take a separate path:
 * ManageCoins saves the balance at once, while a tween moves _tempCoin towards it for display.
 */
#include "casting/Player.h"

#include <algorithm>
#include <cmath>

#include "casting/Character.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "menus/MenuHome.h"
#include "services/ADataManager.h"
#include "services/AResourcesManager.h"
#include "services/KxIntegerExtensions.h"

namespace Oxvale {

SC_REGISTER(Player, KXBehaviour) {
  t.Field("_textCoin", &Player::_textCoin);
  t.Field("_iCoin", &Player::_iCoin);
  t.Field("_switchCoinColor", &Player::_switchCoinColor);
  t.Field("ignoreTargetLayer", &Player::ignoreTargetLayer);
}

Oxvale::Character* Player::Character() const { return _character.get(); }

void Player::SetCharacter(Oxvale::Character* c) { _character = sc::Ref<Oxvale::Character>(c); }

void Player::Awake() {
  KXBehaviour::Awake();
  PLAYER = sc::Ref<Player>(this);
  if (transform()->childCount() > 0) SetCharacter(GetComponentInChildren<Oxvale::Character>(true));
  // Taken before any pulse can run: read in the middle of one, it would be a squeezed scale, and
  // later pulses would end there.
  if (_iCoin) _iCoinRestScale = _iCoin->transform()->localScale();
  coinCount = sc::PlayerPrefs::GetFloat("Coins", 0);
  // Adding zero leaves the balance alone and starts no pulse, but it runs the counter from
  // _tempCoin up to the loaded amount.
  ManageCoins(0);
}

void Player::Start() {
  _pan = std::make_unique<sc::PanGesture>();
  _pan->movementThreshold = 0;
  _pan->recognizeSimultaneously = true;
  _pan->onStateChange.Subscribe(this, [this](sc::Gesture& g) { OnPanStateChanged(static_cast<sc::PanGesture&>(g)); });
  sc::GestureSystem::Add(_pan.get());
}

void Player::OnDestroyNotQuitting() {
  // The gesture system was given a raw pointer to a gesture this object owns, so it has to let go
  // before _pan is freed.
  if (_pan) sc::GestureSystem::Remove(_pan.get());
}

void Player::OnPanStateChanged(const sc::PanGesture& pan) {
  if (!GAME || GAME->state() != Game::States::Playing) return;
  Oxvale::Character* chara = Character();
  sc::GestureState st = pan.state();
  if (st == sc::GestureState::Executing && _panDown && _isControllable && chara) {
    sc::Vec3 e = chara->transform()->localEulerAngles();
    float s = ScreenScaleH();
    float pitch = e.x - (pan.deltaTranslation.y / s) * 0.1f;
    // Angles lie on a circle, so a limit of 40 degrees either way becomes two ranges, 0 to 40 and
    // 320 to 360. From 350, a scaled drag of 400 gives 310, held at 320; from 5, a drag of 100
    // gives -5, wrapped to 355 and kept.
    if (pitch < 0) pitch += 360;
    if (pitch > 180) pitch = std::max(pitch, 320.0f);
    else pitch = std::min(pitch, 40.0f);
    float yaw = e.y + (pan.deltaTranslation.x / s) * 0.1f;
    chara->transform()->SetLocalEulerAngles({pitch, yaw, e.z});
  }
  // A drag that starts on a HUD widget (a pattern point, a button) belongs to that widget: drawing
  // a pattern must not swing the view and the aim with it.
  if (st == sc::GestureState::Began) _panDown = sc::ui::EventSystem::RaycastTop(pan.startPosition) == nullptr;
  if (st == sc::GestureState::Ended || st == sc::GestureState::Cancelled) {
    _panDown = false;
    if (!usingPower && chara) chara->ClearSkillChoice();
  }
}

void Player::FixedUpdate() {
  Oxvale::Character* chara = Character();
  if (!chara) return;
  sc::Transform* anchor = chara->camPos ? chara->camPos->transform() : chara->transform();
  sc::RaycastHit hit;
  // The mask is inverted because ignoreTargetLayer names what the ray passes through; 0 leaves
  // every layer in its way.
  if (sc::Physics::Raycast(anchor->position(), anchor->forward(), hit, 200.0f, ~ignoreTargetLayer)) {
    targetPos = hit.point;
  } else {
    // With no hit within 200 units the aim falls ahead of the character itself, not of the camera
    // anchor, so targetPos never keeps an old hit.
    targetPos = chara->transform()->position() + 25.0f * chara->transform()->forward();
  }
}

void Player::InitCharacter() {
  sc::Camera* mainCam = CAM && CAM->kxCamera ? CAM->kxCamera.get() : nullptr;
  if (Oxvale::Character* old = Character()) {
    // The camera rides on the character: bring it home before the character goes.
    if (mainCam && CAM) mainCam->transform()->SetParent(CAM->transform(), false);
    old->gameObject()->SetActive(false);
    sc::Destroy(old->gameObject());
    // Cleared here so that a failed load below leaves Character() null.
    _character = sc::Ref<Oxvale::Character>();
  }
  int id = Brisklib::ADataManager::GetInt("CharaID", 0);
  std::string path = "Characters/Chara" + std::to_string(id);
  sc::GameObject* tmpl = Brisklib::AResourcesManager::Load<sc::GameObject>(path);
  if (!tmpl && id != 0) {
    // A stored choice this build does not have (a damaged or newer save): the first character.
    sc::Log::Warning(sc::Str("Player: character template '", path, "' is missing; playing Characters/Chara0"));
    // The fallback is stored as well, so the next call asks for Chara0 directly.
    Brisklib::ADataManager::SetInt("CharaID", 0);
    path = "Characters/Chara0";
    tmpl = Brisklib::AResourcesManager::Load<sc::GameObject>(path);
  }
  if (!tmpl) {
    sc::Log::Error(sc::Str("Player: character template '", path, "' is missing"));
    return;
  }
  sc::Vec3 pos = transform()->position();
  sc::Quat rot = transform()->rotation();
  // The map's first step is the starting place; without one, the player's own pose serves.
  if (GAME && GAME->map && !GAME->map->steps.empty() && GAME->map->steps[0]) {
    pos = GAME->map->steps[0]->transform()->position();
    rot = GAME->map->steps[0]->transform()->rotation();
  }
  sc::GameObject* go = sc::Instantiate(tmpl, pos, rot, transform());
  SetCharacter(go->GetComponent<Oxvale::Character>());
  Oxvale::Character* chara = Character();
  if (!chara) {
    sc::Log::Error(sc::Str("Player: '", path, "' has no Character"));
    return;
  }
  if (mainCam) {
    sc::Transform* anchor = chara->camPos ? chara->camPos->transform() : chara->transform();
    mainCam->transform()->SetParent(anchor, false);
    // A zero offset and the identity rotation lay the camera exactly on the anchor, whatever local
    // pose it had before.
    mainCam->transform()->SetLocalPosition({0, 0, 0});
    mainCam->transform()->SetLocalRotation(sc::Quat(1, 0, 0, 0));
  }
  if (CAM) CAM->SetCamBase();
  _isControllable = true;
  if (GAME && GAME->menuHome) {
    GAME->menuHome->CheckUnlock(chara);
    GAME->menuHome->ChangeUltText();
  }
}

void Player::ManageCoins(float coinDiff) {
  coinCount += coinDiff;
  sc::PlayerPrefs::SetFloat("Coins", coinCount);
  // The first argument is half a pulse: a gain of 10 gives 0.025 s, so 0.05 s a pulse and 0.5 s
  // for ten. Losses and zero skip the call, which also keeps the division away from zero.
  if (coinDiff > 0) CoinPulse(0.5f / coinDiff * 0.5f, coinDiff);
  // The running count stops first and the new one starts from _tempCoin, so quick changes go on
  // from the number on screen without a jump.
  sc::Tweens::Kill(this);
  sc::Ref<Player> self(this);
  sc::Tweens::To([self] { return self ? self->_tempCoin : 0.0f; },
                 [self](float v) {
                   if (!self) return;
                   self->_tempCoin = v;
                   self->ShowCoins(self->_tempCoin);
                 },
                 coinCount, 0.5f, this)
      .SetEase(sc::Ease::Linear);
}

void Player::ShowCoins(float shown) {
  sc::ui::Text* t = _textCoin.get();
  if (!t) return;
  // The whole balance while it fits the counter, else its short form (12.3K).
  const long long n = std::isfinite(shown) ? (long long)std::clamp(double(shown), -9.0e15, 9.0e15) : 0;
  t->text = std::to_string(n);
  const sc::ui::RectTransform* rt = t->rectTransform();
  const float width = rt ? (rt->rect().width > 0 ? rt->rect().width : rt->sizeDelta.x) : 0;
  // The full number must already be in the text, since its own width is what decides.
  if (width > 0 && t->preferredWidth() > width) t->text = Brisklib::KxIntegerExtensions::ToShort(n);
}

void Player::CoinPulse(float t, float coinDiff) {
  if (!_iCoin) return;
  sc::ui::Image* icon = _iCoin.get();
  sc::Ref<sc::ui::Image> iconRef = _iCoin;
  sc::Transform* it = icon->transform();
  sc::Tweens::Kill(it);
  // One pulse per coin (i = 0, 1, ... while i < coinDiff), each 2t long: squeeze and flash
  // together, then back. One pulse played that many times, so that a big gain costs four tweens
  // and not four a coin; the whole lasts 0.5 s whatever the amount.
  const double count = std::ceil(double(coinDiff));
  // Written as a negation so that NaN is refused too; the cap below keeps the conversion to int in
  // range.
  if (!(count >= 1)) return;
  const int pulses = count > 1e9 ? 1000000000 : int(count);
  sc::Sequence seq = sc::Tweens::NewSequence(icon);
  auto get = [iconRef] { return iconRef ? iconRef->color : sc::Color(); };
  auto set = [iconRef](const sc::Color& c) {
    if (iconRef) iconRef->color = c;
  };
  seq.Append(sc::Tweens::Scale(it, 0.85f, t));
  seq.Join(sc::Tweens::To(get, set, _switchCoinColor, t, icon));
  seq.Append(sc::Tweens::Scale(it, _iCoinRestScale, t));
  seq.Join(sc::Tweens::To(get, set, sc::Color::White(), t, icon));
  seq.SetLoops(pulses);
}

void Player::SetControl(bool control, float revertTime) {
  _isControllable = control;
  // SetControl(false, 2) locks for two seconds and then unlocks; a time of zero or less leaves the
  // change standing.
  if (revertTime > 0) InvokeCallback(revertTime, [this, control] { _isControllable = !control; });
}

void Player::SetPlayer() {
  SetCharacter(GetComponentInChildren<Oxvale::Character>());
  if (CAM && Character()) CAM->SetCamToChara(Character());
}

}  // namespace Oxvale
