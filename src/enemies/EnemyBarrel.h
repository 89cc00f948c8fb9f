#pragma once
// EnemyBarrel: a barrel an enemy carries. When that enemy's death counts, the barrel bursts and,
// unless a storm or a black hole carried it off or the wave is nearly over, lets a fresh enemy
// out into the same wave.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class EnemyBarrel : public KXBehaviour {
  SC_OBJECT(EnemyBarrel)
 public:
  sc::Ref<Enemy> enemy;
  sc::Ref<sc::GameObject> enemyToSpawn;  // template
  bool crushed = false;
  sc::Ref<sc::GameObject> fractures;
  float ultimatePointsSpawn = 40;

  void Start() override;
  void BarrelActivated();

  // Marks the barrel `e` carries, if any, as carried off: its burst releases nothing.
  static void Crush(Enemy* e);
};

}  // namespace Oxvale
