/*
 * Throws a device with the helpers shared with Grenade and, at its first contact with ground or an
 * enemy, hides it in place and switches on its first child.
 */
#include "effects/FlashGrenade.h"

#include "effects/EffectConventions.h"
#include "effects/Grenade.h"
#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(FlashGrenade, KXBehaviour) { t.Field("force", &FlashGrenade::force); }

void FlashGrenade::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
}

void FlashGrenade::Start() {
  ThrowDevice(_rb.get(), transform(), float(force), transform()->right());
  Effects::PlaySpatial(this, "ShootGrenade", 0.5f, 1.5f, transform(), 500);
}

void FlashGrenade::OnCollisionEnter(const sc::Collision& c) {
  using namespace Effects;
  if (_exploded) return;
  // Other contacts return before the flag is set, so the grenade can still go off later.
  if (!IsGround(c.gameObject) && !EnemyOf(c)) return;
  _exploded = true;
  SettleDevice(gameObject(), _rb.get());
  if (sc::Transform* flash = transform()->GetChild(0)) {
    // A world rotation is set so that the tumbling of the throw does not tilt the flash.
    flash->SetEulerAngles(sc::Vec3(0, 1, 0));
    flash->gameObject()->SetActive(true);
    PlaySpatial(this, "Flash", 1, 1, flash, 500);
  }
}

}  // namespace Oxvale
