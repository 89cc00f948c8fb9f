#pragma once
// ABTestingManager: the player's A/B test samples.
#include <string>

#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class ABTestingManager : public BaseManager {
  SC_OBJECT(ABTestingManager)
 public:
  bool IsPlayerSample(const std::string& name);
};

}  // namespace Oxvale::Brisklib
