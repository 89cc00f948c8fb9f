#include "effects/WaterMove.h"

#include <cmath>

#include "engine/core/Time.h"

namespace Oxvale {

SC_REGISTER(WaterMove, KXBehaviour) {
  t.Field("ScrollX", &WaterMove::ScrollX);
  t.Field("ScrollY", &WaterMove::ScrollY);
}

void WaterMove::Awake() {
  KXBehaviour::Awake();
  _renderer = sc::Ref<sc::MeshRenderer>(GetComponent<sc::MeshRenderer>());
  if (!_renderer) sc::Log::Warning("WaterMove on " + gameObject()->name() + ": no MeshRenderer to scroll");
}

void WaterMove::Update() {
  if (!_renderer) return;
  // Only the fractional part matters to a repeating texture; keeping it small keeps precision
  // over long sessions.
  const float t = sc::Time::time();
  const float x = t * ScrollX, y = t * ScrollY;
  _renderer->material.textureOffset = sc::Vec2(x - std::floor(x), y - std::floor(y));
}

}  // namespace Oxvale
