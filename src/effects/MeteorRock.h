#pragma once
// MeteorRock: the falling rock of the meteor. Shortly after it touches the ground it bursts:
// its blast trigger hurts every enemy inside at each physics step for 2 s, then it is removed.
#include <unordered_set>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace Oxvale {

class Enemy;

class MeteorRock : public KXBehaviour {
  SC_OBJECT(MeteorRock)
 public:
  float damages = 25;
  float pushForce = 5000;
  float upForce = 10000;
  sc::Ref<sc::GameObject> fractures;
  sc::Ref<sc::GameObject> model;
  sc::Ref<sc::ParticleSystem> fxDirt;
  sc::Ref<sc::ParticleSystem> smokeHalo;
  sc::Ref<sc::ParticleSystem> explosion;
  std::vector<sc::Ref<sc::SphereCollider>> colliders;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const sc::Collision& c) override;
  void OnTriggerStay(sc::Collider& other) override;

  bool landed() const { return _landed; }

 private:
  void SetDamages();
  void Burst();
  bool _landed = false;
  std::unordered_set<const Enemy*> _hitThisStep;  // one hit per enemy per physics step
};

}  // namespace Oxvale
