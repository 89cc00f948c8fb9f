#pragma once
// Random identifiers (version 4 GUIDs), drawn from the system's entropy, never from the game's
// seeded generator: two runs on one seed must still get different identifiers.
#include <string>

namespace sc {

class Guid {
 public:
  // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case hex.
  static std::string NewGuid();
  // 32 hex digits without dashes.
  static std::string NewHex32();
};

}  // namespace sc
