#pragma once
// WaterMove: scrolls the texture of a water surface (its renderer's material offset follows
// game time, so the surface stands still while the game is paused).
#include "core/KXBehaviour.h"
#include "engine/render/MeshRenderer.h"

namespace Oxvale {

class WaterMove : public KXBehaviour {
  SC_OBJECT(WaterMove)
 public:
  float ScrollX = 0.1f;  // texture units per second
  float ScrollY = 0.1f;

  void Awake() override;
  void Update() override;

 private:
  sc::Ref<sc::MeshRenderer> _renderer;
};

}  // namespace Oxvale
