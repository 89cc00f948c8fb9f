#pragma once
// ScrollTexture: slides the texture of its object's renderer with game time (flowing water,
// shimmering barriers).
#include "core/KXBehaviour.h"

namespace Oxvale {

class ScrollTexture : public KXBehaviour {
  SC_OBJECT(ScrollTexture)
 public:
  float ScrollX = 0.8f;
  float ScrollY = 0.8f;

  void Update() override;
};

// Invisible: marks a display model (a cut-scene double, a preview) whose surfaces draw right
// after ordinary opaque geometry, and gives the casting events that its clips still fire a
// receiver that does nothing.
class Invisible : public sc::Behaviour {
  SC_OBJECT(Invisible)
 public:
  static constexpr int kRenderQueue = 2002;
  void Start() override;
  void InvokeImpactPunch() {}
  void EndSkill() {}
};

}  // namespace Oxvale
