#pragma once
// KXManagerEditor: marker on the authored service root for the authoring tool; no behaviour.
#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class KXManagerEditor : public sc::Behaviour {
  SC_OBJECT(KXManagerEditor)
};

}  // namespace Oxvale::Brisklib
