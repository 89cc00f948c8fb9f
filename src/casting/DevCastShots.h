#pragma once
// DevCastShots: a development aid (`--cast-shots` with `--screenshot` in a window). Each cast,
// from the moment the player's casting state begins, is captured at set moments of game time
// into <prefix>-cast<n>-<tenths of a second>.png, so that spells can be looked at under Xvfb
// whatever the frame rate.
#include <string>

#include "core/KXBehaviour.h"

namespace Oxvale {

class DevCastShots : public KXBehaviour {
  SC_OBJECT(DevCastShots)
 public:
  std::string shotPrefix;

  void Update() override;

 private:
  int _cast = 0;
  bool _wasCasting = false;
  float _start = 0;
  size_t _nextShot = 0;
  bool _following = false;
  int _pending = -1;  // frames until the requested capture is there
  std::string _pendingName;
};

}  // namespace Oxvale
