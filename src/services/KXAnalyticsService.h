#pragma once
// KXAnalyticsService: what the facade needs from the session analytics service (facade
// property `analyticsManager`): the start and the finish of a level. The session analytics
// service derives from it.
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXAnalyticsService : public BaseManager {
  SC_OBJECT(KXAnalyticsService)
 public:
  // Opens a game record in the analytics session.
  virtual void OnGameStarted(int level) = 0;
  // Closes the game record as a win or a loss.
  virtual void OnGameFinished(bool levelComplete, float score) = 0;
};

}  // namespace Oxvale::Brisklib
