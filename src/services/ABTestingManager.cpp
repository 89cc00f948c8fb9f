#include "services/ABTestingManager.h"

#include "core/Pending.h"

namespace Oxvale::Brisklib {

SC_REGISTER(ABTestingManager, BaseManager) {}

bool ABTestingManager::IsPlayerSample(const std::string&) {
  SC_PENDING();
  return false;
}

}  // namespace Oxvale::Brisklib
