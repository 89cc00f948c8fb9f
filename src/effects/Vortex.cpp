/*
 * Follows the aim while its trigger keeps a list of the enemies inside, then strikes them all in
 * Impact. _isCharging separates the two phases: while it is true the trigger callbacks edit the
 * list, and once Impact clears it the list is frozen. The object removes itself 2 s after the
 * strike.
 */
#include "effects/Vortex.h"

#include <algorithm>

#include "effects/EffectConventions.h"
#include "effects/FieldAiming.h"
#include "enemies/Enemy.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(Vortex, KXBehaviour) {
  t.Field("damage", &Vortex::damage);
  t.Field("zoneImpact", &Vortex::zoneImpact);
  t.Field("vortexEffect", &Vortex::vortexEffect);
  t.Field("mask", &Vortex::mask);
  t.Method("Impact", &Vortex::Impact);
}

void Vortex::Awake() {
  KXBehaviour::Awake();
  if (vortexEffect) vortexEffect->SetActive(false);
  SetDamages();
}

void Vortex::Start() { Fields::RegisterWaiting(this); }

void Vortex::SetDamages() { damage = Effects::UpgradeInt(damage, Effects::UpgradeLevel("Vortex")); }

void Vortex::Update() { Fields::FollowAim(transform()); }

void Vortex::FixedUpdate() { Fields::PlaceZone(transform(), zoneImpact.get(), mask, HitInfo); }

void Vortex::OnTriggerEnter(sc::Collider& other) {
  if (!_isCharging) return;
  // One entry per collider: an enemy coming in through two colliders is listed twice.
  if (Enemy* e = Effects::EnemyOf(&other)) enemies.emplace_back(e);
}

// Removes a single entry per exit, matching the one added per entry, so an enemy inside through
// two colliders stays listed until both have left.
void Vortex::OnTriggerExit(sc::Collider& other) {
  if (!_isCharging) return;
  Enemy* e = Effects::EnemyOf(&other);
  if (!e) return;
  auto it = std::find_if(enemies.begin(), enemies.end(), [e](const sc::Ref<Enemy>& r) { return r.get() == e; });
  if (it != enemies.end()) enemies.erase(it);
}

void Vortex::Impact() {
  // Cleared first, so that enemies moved by the strike no longer change the list.
  _isCharging = false;
  if (vortexEffect) {
    // Moved under the map so that the effect is not destroyed along with the vortex.
    vortexEffect->transform()->SetParent(Effects::MapTransform(), true);
    vortexEffect->SetActive(true);
  }
  sc::Transform* zone = zoneImpact ? zoneImpact->transform() : transform();
  std::vector<sc::Ref<Enemy>> list = enemies;
  for (auto& ref : list) {
    Enemy* e = ref.get();
    if (!e) continue;
    // The first enemy of a later wave ends the strike for everyone after it.
    if (!e->_activated()) break;
    if (sc::NavMeshAgent* a = e->agent()) a->speed = 0;
    // Facing the enemy makes the negative forward force point back to the zone: with the zone at
    // the origin and an enemy at (4, 0, 0), forward is (1, 0, 0) and the force (-500, 0, 0).
    zone->LookAt(e->transform()->position());
    e->TakeDamage(float(damage), zone->forward() * -500.0f);
    sc::Vec3 land = zone->position() + sc::Vec3(Effects::Range(-1, 1), 0, Effects::Range(-1, 1));
    // Vortex or enemy may be gone when the hop ends, so both are held as references and tested
    // again. The agent gets its base speed back half a second after landing.
    sc::Ref<Vortex> self(this);
    sc::Tweens::Jump(e->transform(), land, 1.0f, 1, 0.5f).OnComplete([self, ref] {
      if (!self) return;
      self->InvokeCallback(0.5f, [ref] {
        if (!ref) return;
        if (sc::NavMeshAgent* a = ref->agent()) a->speed = ref->baseSpeed();
      });
    });
  }
  if (zoneImpact) {
    sc::Ref<sc::GameObject> marker = zoneImpact;
    sc::Tweens::Scale(zoneImpact->transform(), 0.1f, 0.25f).OnComplete([marker] {
      if (marker) marker->SetActive(false);
    });
  }
  // The delay leaves time for the landing callbacks, which are scheduled on this object and
  // restore the agents' speed.
  InvokeCallback(2.0f, [this] { sc::Destroy(gameObject()); });
}

}  // namespace Oxvale
