#include "services/KXRatePopup.h"

#include "core/Pending.h"

namespace Oxvale::Brisklib {

SC_REGISTER(KXRatePopup, BaseManager) {}

void KXRatePopup::Show(int) { SC_PENDING(); }

}  // namespace Oxvale::Brisklib
