#include "services/JsonUtilityArray.h"
// Header-only templates; this unit checks that the header stands alone.
