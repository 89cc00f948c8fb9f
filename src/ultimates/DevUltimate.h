#pragma once
// DevUltimate: a development aid (`--ultimate TYPE`). Each level starts with the player's
// ultimate set to `type` and its gauge full, so that an ultimate can be tried, or shot under
// Xvfb, through the HUD button at once. With a shot prefix, a running cut-scene is captured at
// set moments into <prefix>-<ultimate number>-<tenths of a second>.png.
#include <string>

#include "core/KXBehaviour.h"

namespace Oxvale {

class DevUltimate : public KXBehaviour {
  SC_OBJECT(DevUltimate)
 public:
  int type = 0;
  std::string shotPrefix;

  void Start() override;
  void Update() override;
  void OnDestroyNotQuitting() override;

 private:
  void Prepare();

  float _start = 0;
  int _runs = 0;
  float _since = -1;  // seconds since the running ultimate started; < 0: none
  size_t _nextShot = 0;
  int _pending = -1;  // frames until the requested capture is there
  std::string _pendingName;
};

}  // namespace Oxvale
