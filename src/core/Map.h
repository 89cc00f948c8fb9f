#pragma once
// Map: one level — an ordered list of steps (waves) played one after the other. steps[0] is
// always the current step; when its enemies are all dead the character jumps to the next, and
// clearing the last one wins the level.
#include <vector>

#include "core/KXBehaviour.h"

namespace Oxvale {

class Step;

class Map : public KXBehaviour {
  SC_OBJECT(Map)
 public:
  sc::Ref<sc::GameObject> stepsParent;
  std::vector<sc::Ref<Step>> steps;  // steps still to play, current first

  void Awake() override;
  void Start() override;
  void OnDestroyNotQuitting() override;

  void NextStep(bool firstStep);
  // Waits 1 s, then wins.
  void EndMap();
  Step* CurrentStep() const;
};

}  // namespace Oxvale
