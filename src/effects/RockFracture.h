#pragma once
// RockFracture: one fragment of a broken rock, ice rock or meteor. It hurts the first enemy it
// touches (ice shards also slow it, meteor fragments also set it burning) and is gone at its
// first contact of any kind, or shrinks away when its life runs out.
#include "core/KXBehaviour.h"
#include "effects/RockType.h"
#include "engine/physics/Collision.h"

namespace Oxvale {

class RockFracture : public KXBehaviour {
  SC_OBJECT(RockFracture)
 public:
  // Fragments live on this layer: they pass through each other, the spells and the caster.
  static constexpr int kFragmentLayer = 11;

  float damage = 0;  // set on the first frame from `type`
  int type = RockType::normal;
  sc::Ref<sc::GameObject> dot;

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const sc::Collision& c) override;
  void Kill();

 private:
  bool _hit = false;   // its one contact happened
  bool _done = false;  // shrinking away
};

}  // namespace Oxvale
