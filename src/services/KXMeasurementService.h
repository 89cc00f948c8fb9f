#pragma once
// KXMeasurementService: what the facade and the store need from the measurement partners
// service (facade property `mmpManager`): its initialisation event and named events.
// The measurement partners service derives from it.
#include <string>

#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXMeasurementService : public BaseManager {
  SC_OBJECT(KXMeasurementService)
 public:
  // Raised after every partner was started (main thread).
  sc::Event<> OnMmpsInit;
  // Forwards a named measurement event to every partner.
  // True when at least one partner took the event.
  virtual bool SendEvent(const std::string& eventName) = 0;
};

}  // namespace Oxvale::Brisklib
