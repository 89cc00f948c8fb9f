#pragma once
// WaterWave: a wave that rises out of the ground in front of the caster (the casting event
// raises it) and, once launched, rolls forward splashing, knocking back every enemy it meets
// but soldiers. Tsunami is its larger form, which also spares props and grows with its level.
#include "core/KXBehaviour.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class Enemy;

class WaterWave : public KXBehaviour {
  SC_OBJECT(WaterWave)
 public:
  int damages = 1;
  int force = 5;
  int pushForce = 500;
  int upForce = 200;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 4;
  float followEffect = 30;
  sc::Ref<Enemy> target;
  sc::Ref<sc::GameObject> fxSplash;
  bool _launch = false;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void Launch();
  void End();
  virtual void SetDamages();

 protected:
  // Which enemies the wave leaves alone.
  virtual unsigned Spared() const;

 private:
  sc::Task Splashes();
  sc::Ref<sc::Collider> _coll;
  sc::Ref<sc::Rigidbody> _rb;
  bool _ending = false;
};

class Tsunami : public WaterWave {
  SC_OBJECT(Tsunami)
 public:
  void SetDamages() override;

 protected:
  unsigned Spared() const override;
};

}  // namespace Oxvale
