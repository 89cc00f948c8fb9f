#pragma once
// Background: the platform layer's requests that the program go to the background (its window
// minimised, hidden or unfocused) or come back. The engine takes them between the frame's
// platform events and the rest of the frame: going there raises the application-pause hooks
// and stops game time, updates and drawing until the program comes back.
#include <optional>

namespace sc {

class Background {
 public:
  static void Request(bool background);
  // The latest request not taken yet.
  static std::optional<bool> Take();
  static void Clear();
};

}  // namespace sc
