#pragma once
// What a rock fragment was broken from: it decides its damage, its upgrade, its life and what
// else it does to the enemy it touches.
#include <cstdint>

namespace Oxvale {

struct RockType {
  enum : int32_t { normal = 0, ice = 1, fire = 2 };
};

}  // namespace Oxvale
