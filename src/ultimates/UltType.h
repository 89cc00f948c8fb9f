#pragma once
namespace Oxvale {
// A character's ultimate attack; stored as a plain integer.
enum class UltType { Dash = 0, Genkidama = 1, MountainCrush = 2, MasterSword = 3, ShadowKill = 4, DemonKill = 5 };
}  // namespace Oxvale
