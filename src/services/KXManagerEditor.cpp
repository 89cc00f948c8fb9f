/*
 * Registers the marker component with the engine; it reflects no fields.
 */
#include "services/KXManagerEditor.h"

namespace Oxvale::Brisklib {

SC_REGISTER(KXManagerEditor, sc::Behaviour) {}

}  // namespace Oxvale::Brisklib
