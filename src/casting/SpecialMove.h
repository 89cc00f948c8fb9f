#pragma once
namespace Oxvale {
// A character's special move; stored as a plain integer.
enum class SpecialMove { simple = 0, ghostBall = 1, doubleCharge = 2, doubleAnim = 3, copyLast = 4, mindControl = 5, slowTime = 6 };
}  // namespace Oxvale
