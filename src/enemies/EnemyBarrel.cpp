/*
 * Listens for its carrier's OnDie, then bursts into loose fragments and may put a new enemy into
 * the current wave. The crushed flag has to be set before that death, because the burst reads it
 * once and then destroys the barrel.
 */
#include "enemies/EnemyBarrel.h"

#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

SC_REGISTER(EnemyBarrel, KXBehaviour) {
  t.Field("enemy", &EnemyBarrel::enemy);
  t.Field("enemyToSpawn", &EnemyBarrel::enemyToSpawn);
  t.Field("crushed", &EnemyBarrel::crushed);
  t.Field("fractures", &EnemyBarrel::fractures);
  t.Field("ultimatePointsSpawn", &EnemyBarrel::ultimatePointsSpawn);
}

void EnemyBarrel::Start() {
  // Carried on the enemy's back unless authored otherwise.
  if (!enemy) enemy = sc::Ref<Enemy>(GetComponentInParent<Enemy>());
  if (!enemy) {
    sc::Log::Warning(sc::Str("EnemyBarrel '", gameObject()->name(), "': no enemy; it never breaks"));
    return;
  }
  enemy->OnDie.Subscribe(this, [this] { BarrelActivated(); });
}

void EnemyBarrel::Crush(Enemy* e) {
  if (!e) return;
  // Inactive children are searched too, so a hidden barrel is marked as well.
  if (EnemyBarrel* b = e->GetComponentInChildren<EnemyBarrel>(true)) b->crushed = true;
}

void EnemyBarrel::BarrelActivated() {
  Map* map = GAME ? GAME->map.get() : nullptr;
  sc::Transform* mapT = map ? map->transform() : nullptr;
  const sc::Vec3 at = transform()->position();
  if (fractures) fractures->SetActive(true);
  for (sc::Collider* c : gameObject()->GetComponents<sc::Collider>()) c->SetEnabled(false);
  Effects::PlaySound("CrateBreak", 1, Effects::RandomPitch());
  if (fractures) {
    for (sc::Rigidbody* b : fractures->GetComponentsInChildren<sc::Rigidbody>(true)) {
      // Moved to the map first, so that the pieces outlive the barrel destroyed at the end.
      b->transform()->SetParent(mapT, true);
      b->isKinematic = false;
      b->AddExplosionForce(100, at, 10);
    }
  }
  // The dead carrier has already left its wave: release only into a wave with fight left in it.
  Step* step = map ? map->CurrentStep() : nullptr;
  // With two enemies left a new one comes out; with one left the wave is allowed to end.
  if (!crushed && step && step->enemies.size() > 1 && enemyToSpawn) {
    sc::Transform* parent = step->enemiesParent ? step->enemiesParent->transform() : step->transform();
    // The barrel tumbles with its carrier's body; the one inside comes out standing.
    sc::Vec3 f = transform()->forward();
    f.y = 0;
    // A forward of (0.6, 0.8, 0) flattens to (1, 0, 0). A barrel pointing straight up has no
    // heading left and uses no rotation.
    sc::Quat upright = glm::length(f) > 1e-4f ? sc::math::LookRotation(glm::normalize(f)) : sc::Quat(1, 0, 0, 0);
    if (sc::GameObject* go = sc::Instantiate(enemyToSpawn.get(), at, upright, parent)) {
      if (Enemy* fresh = go->GetComponent<Enemy>()) {
        fresh->ultimatePoints = ultimatePointsSpawn;
        fresh->currentStep = sc::Ref<Step>(step);
        // Listed before activation, since Enemy::Die counts only members of the step.
        step->enemies.emplace_back(fresh);
        fresh->Activation();
      }
    }
  }
  sc::Destroy(gameObject());
}

}  // namespace Oxvale
