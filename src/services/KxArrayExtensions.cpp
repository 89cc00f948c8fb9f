#include "services/KxArrayExtensions.h"
// Header-only templates; this unit checks that the header stands alone.
