#pragma once
// Palette: the colours a player must tell apart at a glance (the pattern pad's points and
// trail, enemies' hit-point bars), in the game's own look or, when the player asks for it in
// the settings, in a palette safe for the common colour-vision deficiencies: blue, orange and
// yellow with strong light/dark contrast, never red against green.
#include "engine/core/Math.h"

namespace Oxvale {

struct Palette {
  static bool colorBlind();
  static sc::Color HpBar();      // an enemy's hit points
  static sc::Color Trail();      // the stroke being drawn
  static sc::Color TrailDone();  // the stroke once the pattern is released
  static sc::Color PointIcon();  // an open point of the pad
  // Scale of the pattern pad at rest (the larger pad of the settings).
  static float PadScale();
};

}  // namespace Oxvale
