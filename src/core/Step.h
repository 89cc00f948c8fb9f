#pragma once
// Step: one stand of the character — the spot it jumps to and the wave of enemies that attack
// it there. A JUMP step is a waypoint the character passes straight through.
#include <vector>

#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

enum class StepType { DEFAULT = 0, JUMP = 1 };

class Step : public KXBehaviour {
  SC_OBJECT(Step)
 public:
  int jumpForce = 2;
  float jumpTime = 1.5f;
  sc::Ref<sc::GameObject> enemiesParent;
  StepType _type = StepType::DEFAULT;
  std::vector<sc::Ref<Enemy>> enemies;  // this wave's enemies still alive

  void Start() override;
  void OnDestroyNotQuitting() override;

  // Brings the character to this step and starts it.
  void Activate();
  void StartStep();
  // An enemy of this wave died.
  void CheckEndStep(Enemy* enemy);
  // Destroys the enemy's object if it still exists.
  void ClearEnemy(Enemy* enemy);
  bool Contains(const Enemy* enemy) const;

 private:
  // This step's jump has refused the ultimate and not yet given it back.
  bool _holdsCantUlt = false;
};

}  // namespace Oxvale
