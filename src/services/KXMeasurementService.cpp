/*
 * Registers the measurement service type under BaseManager, with no reflected fields.
 */
#include "services/KXMeasurementService.h"

namespace Oxvale::Brisklib {

SC_REGISTER(KXMeasurementService, BaseManager) {}

}  // namespace Oxvale::Brisklib
