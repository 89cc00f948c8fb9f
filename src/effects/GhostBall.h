#pragma once
// GhostBall: the small spirit ball of the ghost-ball special move, fired from the caster's hand
// with every point drawn. It flies straight along its own forward through scenery (a ghost: only
// enemies stop it), hurts the first live enemy of a wave it meets, and fades out at the end of
// its lifetime.
#include "core/KXBehaviour.h"
#include "engine/physics/Rigidbody.h"

namespace Oxvale {

class GhostBall : public KXBehaviour {
  SC_OBJECT(GhostBall)
 public:
  float damages = 2;
  float speed = 20;
  int pushForce = 400;
  int upForce = 150;
  sc::Ref<sc::GameObject> fxImpact;
  float lifeTime = 2;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(sc::Collider& other) override;

 private:
  sc::Ref<sc::Rigidbody> _rb;
  bool _hit = false;
};

}  // namespace Oxvale
