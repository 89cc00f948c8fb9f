/*
 * Drives two spells thrown by the player, a storm that captures and an orb that burns. Both follow
 * one course: Awake finds the rigidbody, hands the object to the player's AnimEvent, applies the
 * upgrade and starts the lifetime timer; Activation releases the spell; FixedUpdate then pushes it
 * until Annulation shrinks and removes it. The storm keeps the enemies it catches in a list that
 * KillEnemies empties of life at the end, while the orb keeps none and leaves a separate dot on
 * each enemy it lights.
 */
#include "effects/Storm.h"

#include <cmath>

#include "core/Step.h"
#include "effects/EffectConventions.h"
#include "effects/Shield.h"
#include "effects/dot.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "enemies/EnemyBarrel.h"

namespace Oxvale {

SC_REGISTER(Storm, KXBehaviour) {
  t.Field("damages", &Storm::damages);
  t.Field("pivot", &Storm::pivot);
  t.Field("force", &Storm::force);
  t.Method("Activation", &Storm::Activation);
}

SC_REGISTER(AmateratsuOrb, KXBehaviour) {
  t.Field("force", &AmateratsuOrb::force);
  t.Field("superDot", &AmateratsuOrb::superDot);
  t.Field("damages", &AmateratsuOrb::damages);
  t.Method("Activation", &AmateratsuOrb::Activation);
}

namespace {
// Counted from Awake, not from Activation, so time spent waiting for the release shortens the
// flight.
constexpr float kLife = 3.5f;
constexpr float kThrowForce = 5000.0f;
}  // namespace

// ---- storm ----------------------------------------------------------------------------------

void Storm::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->storm = sc::Ref<sc::Behaviour>(this);
  SetDamages();
  InvokeCallback(kLife, [this] { Annulation(); });
}

// Overwrites the base value with the upgraded one, so it must run once per object; a second call
// would upgrade the upgraded number.
void Storm::SetDamages() { damages = Effects::UpgradeInt(damages, sc::PlayerPrefs::GetInt("Storm Upgrade", 0)); }

void Storm::Start() {
  if (_rb) _rb->AddForce(transform()->forward() * force);
  if (pivot) {
    // Each 2 s loop adds another 180 degrees to the last, and the linear ease hides the seam, so
    // the pivot spins one way without slowing. The move below swings it 2 units along z and back.
    sc::Tweens::LocalRotate(pivot.get(), sc::Vec3(0, 0, 180), 2.0f)
        .SetRelative()
        .SetEase(sc::Ease::Linear)
        .SetLoops(-1, sc::LoopType::Incremental)
        .SetLink(this);
    sc::Tweens::LocalMoveZ(pivot.get(), pivot->localPosition().z + 2.0f, 2.0f).SetLoops(-1, sc::LoopType::Yoyo).SetLink(this);
  }
  Effects::PlaySpatial(this, "Tornado", 1, 1, transform(), 500);
}

void Storm::Activation() { _launch = true; }

// The facing is read again at every physics step, so turning the caster also steers a storm
// already released.
void Storm::FixedUpdate() {
  if (_launch && _rb) _rb->AddForce(Effects::CharacterForward() * force);
}

// A raised shield blocks the storm entirely; a lowered one is dropped before the hit is weighed.
// The enemy is captured if this hit would leave it under half its base health: with a base of 20
// and 5 damage, 14 hp gives 9 and is caught, while 15 hp gives exactly 10 and is only hurt. A
// captured enemy loses no health here, as KillEnemies deals with it later.
void Storm::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipProps | Effects::kSkipSoldier | Effects::kSkipKinematic);
  if (!e) return;
  if (Shield* s = e->GetComponent<Shield>()) {
    if (s->shielding) return;
    s->DropShield();
  }
  const int d = damages;
  if (e->hp - float(d) < e->_hpBase / 2) {
    e->ResetMouvement();
    _enemyList.emplace_back(e);
    e->Bubbled();
    // Under the spinning pivot first, so the pull draws it into the storm's core. The pull dies
    // with the storm, so nothing drags a body after it is gone.
    if (pivot) e->transform()->SetParent(pivot.get(), true);
    if (e->hips) sc::Tweens::LocalMove(e->hips.get(), sc::Vec3(0), 1.0f).SetLink(this);
    sc::Tweens::LocalMove(e->transform(), sc::Vec3(0), 1.0f).SetLink(this);
  } else {
    e->TakeDamage(float(d), sc::Vec3(0, 1500, 0));
  }
}

// Kills once at the start and again after the 1 s shrink, because the trigger can still catch
// enemies while shrinking. The second pass must come before Destroy, which would take along
// whatever still hangs under the pivot.
void Storm::Annulation() {
  KillEnemies();
  sc::Tweens::Scale(transform(), 0.001f, 1.0f).SetLink(this).OnComplete([this] {
    KillEnemies();
    sc::Destroy(gameObject());
  });
}

// The list is not cleared, so the second pass meets the same enemies again; the null and _onceDead
// tests keep it from killing one twice.
void Storm::KillEnemies() {
  Effects::CamShake(Effects::Shake::Heavy);
  for (const sc::Ref<Enemy>& ref : _enemyList) {
    Enemy* e = ref.get();
    if (!e || e->_props) continue;
    // The pull aims at local zero, so it must stop before the parent changes, or it would drag the
    // body to the new parent's origin.
    sc::Tweens::Kill(e->transform());
    if (e->hips) sc::Tweens::Kill(e->hips.get());
    // Back to its wave, so the body outlives the storm.
    if (e->transform()->IsChildOf(transform())) {
      Step* step = e->currentStep.get();
      sc::Transform* home = step && step->enemiesParent ? step->enemiesParent->transform() : Effects::MapTransform();
      e->transform()->SetParent(home, true);
    }
    if (e->agent()) e->agent()->SetEnabled(false);
    if (auto* barrel = e->GetComponent<EnemyBarrel>()) barrel->crushed = true;
    // A level already lost counts no kill: the enemy is only let go.
    if (e->_onceDead || !e->_activated()) continue;
    const sc::Vec2 p = sc::Random::insideUnitCircle();
    const float len = std::sqrt(p.x * p.x + p.y * p.y);
    // Scales the random point to length 1 so that each throw is equally strong: (0.3, 0.4) has
    // length 0.5 and becomes (0.6, 0.8), a force of (3000, 4000, 0). A point too near the centre
    // gives no throw instead of a division by almost zero.
    const sc::Vec2 dir = len > 1e-5f ? p / len : sc::Vec2(0);
    e->Die(sc::Vec3(dir.x * kThrowForce, dir.y * kThrowForce, 0));
  }
}

// ---- black-flame orb ------------------------------------------------------------------------

void AmateratsuOrb::Awake() {
  KXBehaviour::Awake();
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->amateratsuOrb = sc::Ref<sc::Behaviour>(this);
  InvokeCallback(kLife, [this] { Annulation(); });
  SetDamages();
}

void AmateratsuOrb::SetDamages() {
  const int level = Effects::UpgradeLevel("Amateratsu Orb");
  Effects::UpgradeTransformScale(transform(), level);
  damages = Effects::UpgradeFloat(damages, level);
}

void AmateratsuOrb::Start() { Effects::PlaySpatial(this, "FirePlace", 1, 1, transform(), 500); }

// Works once; a repeated call would add a second impulse. The orb moves under the map with its
// world pose kept, so it no longer follows the hand.
void AmateratsuOrb::Activation() {
  if (_launch) return;
  _launch = true;
  transform()->SetParent(Effects::MapTransform(), true);
  transform()->SetEulerAngles(sc::Vec3(-90, 0, 0));
  if (_rb) {
    // Held in the hand it rides along; thrown, physics takes it.
    _rb->isKinematic = false;
    // Comes after isKinematic is cleared, since a kinematic body ignores forces.
    _rb->AddForce(Effects::CharacterForward() * force, sc::ForceMode::Impulse);
  }
  Effects::PlaySpatial(this, "FireWhoosh", 1, 1, transform(), 500);
  sc::Tweens::Scale(transform(), 4.0f, 0.05f).SetLink(this);
}

void AmateratsuOrb::FixedUpdate() {
  if (_launch && _rb) _rb->AddForce(Effects::CharacterForward() * force);
}

// The copy takes the template's local pose, now relative to the enemy. Its enemy must be set
// before dot::Start runs, because a dot without one stops itself at once.
void AmateratsuOrb::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipKinematic);
  if (!e || !superDot) return;
  sc::GameObject* burn = sc::Instantiate(superDot.get(), e->transform());
  if (burn) {
    burn->transform()->SetLocalPosition(superDot->transform()->localPosition());
    burn->transform()->SetLocalRotation(superDot->transform()->localRotation());
    if (auto* d = burn->GetComponent<dot>()) {
      d->dotDamages = damages;
      d->enemy = sc::Ref<Enemy>(e);
    }
  }
  Effects::PlaySpatial(this, "FireWhoosh", 1, 1, transform(), 500);
}

void AmateratsuOrb::Annulation() { Effects::ShrinkAndDestroy(this, 0.001f, 1.0f); }

}  // namespace Oxvale
