#pragma once
// ShadowUlt: one shadow of the shadow ultimate. A dark pool opens behind its enemy, a shadow
// ninja rises from it, strikes the enemy dead and sinks back; then the shadow removes itself.
#include "core/KXBehaviour.h"

namespace Oxvale {

class Enemy;

class ShadowUlt : public KXBehaviour {
  SC_OBJECT(ShadowUlt)
 public:
  sc::Ref<sc::Transform> shadowObj;  // the dark pool: scaled up to open, down to close
  sc::Ref<sc::Transform> ninja;      // the shadow ninja, with its own animator; starts below the pool
  sc::Ref<Enemy> enemy;              // the enemy this shadow kills

  // Plays this shadow's kill of `e` (5.25 s, then the shadow is gone).
  void PopShadow(Enemy* e);
};

}  // namespace Oxvale
