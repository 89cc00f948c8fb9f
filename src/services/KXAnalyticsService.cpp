/*
 * Registers the abstract analytics service type with no reflected fields.
 */
#include "services/KXAnalyticsService.h"

namespace Oxvale::Brisklib {

SC_REGISTER(KXAnalyticsService, BaseManager) {}

}  // namespace Oxvale::Brisklib
