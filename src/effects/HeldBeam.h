#pragma once
// HeldBeam: what the three beams held in the caster's hand share. Spawned charging at the hand,
// a beam starts firing at its activation event; from then on, every frame, it casts one ray
// along the caster's facing, stretches its line from the hand to what the ray meets, puts its
// end flare there and, when that is an enemy, acts on it (each beam its own way). The kill
// event of its casting clip removes it.
#include <functional>
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

namespace Oxvale {

class Enemy;

class HeldBeam : public KXBehaviour {
  SC_OBJECT(HeldBeam)
 public:
  float damages = 1;
  float pushForce = 100;
  sc::Ref<sc::GameObject> laserHit;

  bool active() const { return _active; }
  const sc::RaycastHit& hitInfo() const { return HitInfo; }

  void Start() override;
  void Update() override;
  void Activation();

 protected:
  // Stores this beam into the caster's event receiver.
  virtual void Register() {}
  virtual void SetDamages() {}
  virtual void PlayCharge() {}
  virtual void PlayFire() {}
  // What the beam does to an enemy under it, once per frame.
  virtual void Hit(Enemy&) {}

  sc::Ref<sc::LineRenderer> _lr;
  sc::RaycastHit HitInfo;
  bool _active = false;

 private:
  void UpdateLaser();
  void ForEachLine(const std::function<void(sc::LineRenderer&)>& fn);
  std::vector<sc::Ref<sc::LineRenderer>> _glowLines;
};

// The charged beam: a wide blast that shoves the enemy back and throws it far when it kills.
class KameHa : public HeldBeam {
  SC_OBJECT(KameHa)
 protected:
  void Register() override;
  void SetDamages() override;
  void PlayCharge() override;
  void PlayFire() override;
  void Hit(Enemy& e) override;
};

// The straight laser: a thin burning line.
class LaserStraight : public HeldBeam {
  SC_OBJECT(LaserStraight)
 protected:
  void Register() override;
  void SetDamages() override;
  void PlayCharge() override;
  void PlayFire() override;
  void Hit(Enemy& e) override;
};

// The ice laser: slows what it rests on, restarting the slow every frame.
class IceLaser : public HeldBeam {
  SC_OBJECT(IceLaser)
 protected:
  void Register() override;
  void SetDamages() override;
  void PlayCharge() override;
  void PlayFire() override;
  void Hit(Enemy& e) override;
};

}  // namespace Oxvale
