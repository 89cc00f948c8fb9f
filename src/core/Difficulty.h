#pragma once
namespace Oxvale {
// Stored as a plain integer.
enum class Difficulty { normal = 0, hard = 1, extreme = 2 };
}  // namespace Oxvale
