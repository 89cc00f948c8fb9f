/*
 * Watches for the start of a cast, then steps through a rising table of delays, requesting a frame
 * at each and writing it as a PNG.
 */
#include "casting/DevCastShots.h"

#include <iterator>

#include "casting/Player.h"
#include "engine/render/Renderer.h"

namespace Oxvale {

SC_REGISTER(DevCastShots, KXBehaviour) {}

void DevCastShots::Update() {
  // A request sets this to 1, so it runs 1, 0, -1 and the file is written on the second update
  // after the request.
  if (_pending >= 0) {
    if (--_pending < 0 && !sc::Renderer::lastCapture().empty()) sc::Renderer::WritePng(_pendingName, sc::Renderer::lastCapture());
    return;
  }
  static const float kShots[] = {0.8f, 1.0f, 1.2f, 1.6f, 2.0f, 2.4f, 2.8f, 3.2f, 3.6f, 4.5f, 5.5f, 6.5f, 8.0f};
  const bool casting = PLAYER && PLAYER->usingPower;
  if (casting && !_wasCasting) {
    ++_cast;
    _start = sc::Time::time();
    _nextShot = 0;
    _following = true;
  }
  _wasCasting = casting;
  if (!_following || shotPrefix.empty() || !sc::Renderer::active()) return;
  if (_nextShot >= std::size(kShots)) {
    _following = false;
    return;
  }
  const float since = sc::Time::time() - _start;
  if (since < kShots[_nextShot]) return;
  _pendingName = sc::Str(shotPrefix, "-cast", _cast, "-", int(kShots[_nextShot] * 10 + 0.5f), ".png");
  ++_nextShot;
  sc::Renderer::RequestCapture();
  _pending = 1;
}

}  // namespace Oxvale
