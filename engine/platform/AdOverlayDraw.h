#pragma once
// Drawing of the stand-in ad screens through the 2D pass (quads over the scene and the UI).
// Labels use a small built-in block font: the stand-in only needs "AD", digits and a few words.
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/StandInAds.h"

namespace sc {

class AdOverlayDraw {
 public:
  static void FullScreen(const StandInAdMediation::AdLayout& l, bool rewarded, float progress, int seconds, bool rewardGranted,
                         bool closePressed);
  static void Banner(const Vec4& rect);
  static void Consent(const StandInAdMediation::ConsentLayout& l, int pressed);
  // Upper-case letters, digits and spaces, centred in `rect` (x, y, w, h; bottom-left origin),
  // glyphs as large as the rect allows. Characters without a glyph draw as spaces.
  static void Text(const std::string& text, const Vec4& rect, const Color& color);
};

}  // namespace sc
