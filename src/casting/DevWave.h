#pragma once
// DevWave: a development aid (`--wave-at D`). When a wave starts, its walking enemies are moved
// D metres in front of the caster, side by side across its aim, and stand there (or walk on with
// `--wave-walk`), so that spells that act near the caster or along its aim can be looked at on a
// hit. Spells still move, hurt and kill them through the enemy's own operations.
#include <set>

#include "core/KXBehaviour.h"

namespace Oxvale {

class DevWave : public KXBehaviour {
  SC_OBJECT(DevWave)
 public:
  float distance = 6;
  bool walk = false;  // placed enemies walk on to the caster instead of standing

  void Update() override;

 private:
  std::set<int> _placed;  // instance ids of the enemies already moved
};

}  // namespace Oxvale
