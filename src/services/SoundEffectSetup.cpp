#include "services/SoundEffectSetup.h"
// Plain record; this unit checks that the header stands alone.
