#pragma once
// SismicRock: the waiting earthquake. It follows the aim point with a marker on the ground; its
// activation settles it on the marker and raises three rock strata one after the other
// (SismicDamage hurts what they strike). Five seconds after the cast, activated or not, the
// strata sink back and the quake is removed.
#include "core/KXBehaviour.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"

namespace Oxvale {

class SismicRock : public KXBehaviour {
  SC_OBJECT(SismicRock)
 public:
  sc::Ref<sc::Transform> zoneImpact;
  sc::Ref<sc::GameObject> impactEffect;
  int mask = sc::Physics::DefaultRaycastLayers;
  sc::Ref<sc::SpriteRenderer> diskVisual;
  sc::RaycastHit HitInfo;
  sc::Ref<sc::Transform> strateOne;
  sc::Ref<sc::Transform> strateTwo;
  sc::Ref<sc::Transform> strateThree;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void Activation();
  void Annulation();

  bool activated() const { return _activated; }

 private:
  void Raise(sc::Transform* strate, float duration, float settle, bool heavy);
  bool _activated = false;
  sc::Ref<sc::AudioSource> _quakeSound;
};

}  // namespace Oxvale
