#include "effects/Shield.h"

#include "enemies/Enemy.h"
#include "engine/core/Time.h"

namespace Oxvale {

SC_REGISTER(Shield, KXBehaviour) {
  t.Field("shielding", &Shield::shielding);
  t.Field("_ShieldFX", &Shield::_ShieldFX);
  t.Field("_ShieldTimer", &Shield::_ShieldTimer);
  t.Method("ActivateShield", &Shield::ActivateShield);
  t.Method("UnactivateShield", &Shield::UnactivateShield);
  t.Method("DropShield", &Shield::DropShield);
  t.Method("RandomShieldTimer", &Shield::RandomShieldTimer);
}

void Shield::Start() {
  _Enemy = sc::Ref<Enemy>(GetComponent<Enemy>());
  if (!_Enemy) {
    sc::Log::Warning(sc::Str("Shield on '", gameObject()->name(), "': no Enemy beside it; it stays down"));
    _finalStop = true;
    return;
  }
  _Animator = sc::Ref<sc::Animator>(_Enemy->animator());
  _Enemy->OnDie.Subscribe(this, [this] { DropShield(); });
  _Enemy->OnActivation.Subscribe(this, [this] { RandomShieldTimer(); });
  // A bearer activated before this first frame already walks: start counting now.
  if (_Enemy->_activated() && _CurentShieldTimer == -1) RandomShieldTimer();
}

void Shield::OnDestroyNotQuitting() {
  if (_Enemy) {
    _Enemy->OnDie.UnsubscribeAll(this);
    _Enemy->OnActivation.UnsubscribeAll(this);
  }
}

void Shield::Update() {
  if (_finalStop) return;
  // A bearer that is gone, bubbled away or stopped by the end of the level is never touched
  // again: no stop, no pose, no re-aimed agent after the fact.
  if (!_Enemy || _Enemy->_onceDead || _Enemy->_bubbled || (_CurentShieldTimer != -1 && !_Enemy->_activated())) {
    DropShield();
    return;
  }
  if (_CurentShieldTimer == -1) return;
  // Counted in physics-step lengths per frame, whatever the frame time.
  _CurentShieldTimer += sc::Time::fixedDeltaTime();
  if (_CurentShieldTimer >= _ShieldTimer) ActivateShield();
}

void Shield::ActivateShield() {
  if (_finalStop || !_Enemy) return;
  if (!_Enemy->StopMouvement()) {
    // Busy (stunned, held by another companion): wait a whole period again.
    _CurentShieldTimer = 0;
    return;
  }
  shielding = true;
  _CurentShieldTimer = -1;
  _Enemy->ActionPlay(sc::Random::Range(1.5f, 2.5f), nullptr);
  InvokeCallback(sc::Random::Range(1.5f, 2.5f), [this] { UnactivateShield(); });
  if (_ShieldFX) {
    sc::Transform* t = _Enemy->transform();
    const sc::Vec3 at = t->position() + 2.0f * t->forward() + 2.0f * t->up();
    _CurrentShieldFX = sc::Ref<sc::GameObject>(sc::Instantiate(_ShieldFX.get(), at, sc::Quat(1, 0, 0, 0), t));
  }
}

void Shield::UnactivateShield() {
  shielding = false;
  if (_Animator) _Animator->SetBool("Dizzy", false);
  RandomShieldTimer();
  if (_Enemy) _Enemy->ResetMouvement();
  if (_CurrentShieldFX) sc::Destroy(_CurrentShieldFX.get());
}

void Shield::DropShield() {
  StopAllCoroutines();
  shielding = false;
  _finalStop = true;
}

void Shield::RandomShieldTimer() {
  _ShieldTimer = sc::Random::Range(5.0f, 8.5f);
  _CurentShieldTimer = 0;
}

}  // namespace Oxvale
