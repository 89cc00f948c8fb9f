/*
 * Waits with its trigger disabled, following the aim, until Activation swaps the aiming disk for
 * the effect and enables the trigger. The first enemy to enter starts the countdown to removal,
 * and a separate timer from Awake removes the zone if nobody comes.
 */
#include "effects/FearZone.h"

#include "effects/EffectConventions.h"
#include "effects/FieldAiming.h"
#include "enemies/Enemy.h"
#include "engine/physics/Collider.h"

namespace Oxvale {

SC_REGISTER(FearZone, KXBehaviour) {
  t.Field("time", &FearZone::time);
  t.Field("zoneImpact", &FearZone::zoneImpact);
  t.Field("impactEffect", &FearZone::impactEffect);
  t.Field("mask", &FearZone::mask);
  t.Field("diskVisual", &FearZone::diskVisual);
  t.Method("Activation", &FearZone::Activation);
}

// Returns the first collider marked as a trigger; solid ones are passed over, so disarming does
// not touch them.
sc::Collider* FearZone::Trigger() const {
  for (sc::Collider* c : gameObject()->GetComponents<sc::Collider>())
    if (c->isTrigger) return c;
  return nullptr;
}

void FearZone::Awake() {
  KXBehaviour::Awake();
  // Unarmed until the casting animation releases it.
  if (sc::Collider* c = Trigger()) c->SetEnabled(false);
  else sc::Log::Warning(sc::Str("FearZone '", gameObject()->name(), "': no trigger collider; it will frighten nobody"));
  Fields::RegisterWaiting(this);
  // The limit includes aiming: a zone released after 3 seconds has at most 4.5 left.
  InvokeCallback(7.5f, [this] { sc::Destroy(gameObject()); });
  SetDamages();
}

// Truncated to whole seconds from level 2 on: 3 becomes 4.5 at level 2 and is stored as 4.
void FearZone::SetDamages() { time = Effects::UpgradeFloat(time, Effects::UpgradeLevel("Fear")); }

void FearZone::Update() { Fields::FollowAim(transform()); }

void FearZone::FixedUpdate() { Fields::PlaceZone(transform(), zoneImpact.get(), mask, HitInfo); }

void FearZone::Activation() {
  Effects::PlaySpatial(this, "Poof", 0.5f, Effects::Range(1.0f, 1.5f), transform(), 500);
  if (diskVisual) diskVisual->SetEnabled(false);
  if (impactEffect) impactEffect->SetActive(true);
  if (sc::Collider* c = Trigger()) c->SetEnabled(true);
}

// An enemy entering 0.2 seconds after the first is frightened as well, but its own timer would
// fall due at 0.7, when the zone has already gone at 0.5.
void FearZone::OnTriggerEnter(sc::Collider& other) {
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  e->Fear(time);
  // The first of these to come due removes the zone.
  InvokeCallback(0.5f, [this] { sc::Destroy(gameObject()); });
}

}  // namespace Oxvale
