/*
 * Draws the ad, banner and consent screens as flat rectangles, with lettering built from the block
 * font below. The layouts arrive ready-made and the progress, reward and pressed values come from
 * the caller, so nothing is kept between calls. Each screen paints its backdrop first, then the
 * panels and buttons, then the text over them, and that order has to stay. Every label goes
 * through Text, which sizes its glyphs to the rectangle it gets, so a changed layout rescales the
 * lettering as well.
 */
#include "engine/platform/AdOverlayDraw.h"

#include <algorithm>
#include <cctype>

#include "engine/render/Draw2D.h"

namespace sc {

namespace {
// 5 x 7 glyphs, one string per row from the top, '#' = lit.
struct Glyph {
  // Must be a digit or an upper-case letter, because Find upper-cases its argument before
  // comparing.
  char c;
  // Every row needs 5 characters: Text reads columns 0 to 4 without checking the length.
  const char* rows[7];
};
// Holds the digits and only some letters. A label with another one, such as B or M, shows a gap
// until its glyph is added here.
const Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
};
const Glyph* Find(char c) {
  // The cast matters where plain char is signed: toupper is undefined for negative values other
  // than EOF.
  c = char(std::toupper((unsigned char)c));
  for (auto& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Moves all four edges inwards by d, so width and height lose 2 * d. A negative d grows the rect
// instead, which FullScreen uses for the box around its label.
Vec4 Inset(const Vec4& r, float d) { return {r.x + d, r.y + d, r.z - 2 * d, r.w - 2 * d}; }
}  // namespace

void AdOverlayDraw::Text(const std::string& text, const Vec4& rect, const Color& color) {
  if (text.empty()) return;
  // Each glyph is 5 cells wide plus 1 of spacing, and 7 cells tall.
  float cell = std::min(rect.w / 7.0f, rect.z / (6.0f * float(text.size()) - 1.0f));
  // A rect without width or height has no room for a cell.
  if (cell <= 0) return;
  // The last glyph needs no spacing, hence the - 1. "AD" is 11 cells wide: in a 110 x 35 rect a
  // cell is min(35 / 7, 110 / 11) = 5, the width is 55 and the text starts 27.5 from the left
  // edge.
  float width = cell * (6.0f * float(text.size()) - 1.0f);
  float x0 = rect.x + (rect.z - width) * 0.5f, y0 = rect.y + (rect.w - 7 * cell) * 0.5f;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    // The position comes from i, so a skipped character still takes up its 6 cells.
    if (!g) continue;
    // Row 0 is the top of the glyph while y grows upwards, so it lands 6 cells above the base
    // line.
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#')
          Draw2D::Rect({x0 + (float(i) * 6 + float(col)) * cell, y0 + float(6 - row) * cell, cell, cell}, color);
  }
}

void AdOverlayDraw::FullScreen(const StandInAdMediation::AdLayout& l, bool rewarded, float progress, int seconds,
                               bool rewardGranted, bool closePressed) {
  const Color done(0.4f, 1, 0.4f, 1), accent(1, 0.8f, 0.1f, 1), dark(0.1f, 0.1f, 0.1f, 1);
  Draw2D::Rect(l.screen, Color(0, 0, 0, 0.8f));
  Draw2D::Rect(l.panel, rewarded ? Color(0.16f, 0.12f, 0.32f, 1) : Color(0.1f, 0.2f, 0.3f, 1));
  Draw2D::Rect(Inset(l.label, -l.label.w * 0.1f), accent);
  Text("AD", l.label, dark);
  Text(std::to_string(seconds), l.countdown, rewardGranted ? done : Color::White());
  Draw2D::Rect(l.progress, Color(1, 1, 1, 0.25f));
  // The clamp keeps the bar inside its track when progress runs past 1 or below 0.
  Draw2D::Rect({l.progress.x, l.progress.y, l.progress.z * std::clamp(progress, 0.0f, 1.0f), l.progress.w}, rewardGranted ? done : accent);
  Draw2D::Rect(l.closeButton, closePressed ? Color(0.6f, 0.6f, 0.6f, 1) : Color(0.9f, 0.9f, 0.9f, 1));
  Text("X", Inset(l.closeButton, l.closeButton.w * 0.22f), dark);
}

void AdOverlayDraw::Banner(const Vec4& rect) {
  Draw2D::Rect(rect, Color(0.95f, 0.95f, 0.95f, 1));
  Draw2D::Rect(Inset(rect, rect.w * 0.08f), Color(0.2f, 0.45f, 0.8f, 1));
  Text("AD", Inset(rect, rect.w * 0.25f), Color::White());
}

void AdOverlayDraw::Consent(const StandInAdMediation::ConsentLayout& l, int pressed) {
  Draw2D::Rect(l.screen, Color(0, 0, 0, 0.7f));
  Draw2D::Rect(l.panel, Color(0.95f, 0.95f, 0.95f, 1));
  Text("DATA CONSENT", l.title, Color(0.1f, 0.1f, 0.1f, 1));
  // 0 darkens the accept button and 1 the decline button; any other value leaves both unpressed.
  Draw2D::Rect(l.accept, pressed == 0 ? Color(0.1f, 0.45f, 0.2f, 1) : Color(0.15f, 0.6f, 0.3f, 1));
  Text("ACCEPT", Inset(l.accept, l.accept.w * 0.12f), Color::White());
  Draw2D::Rect(l.decline, pressed == 1 ? Color(0.45f, 0.45f, 0.45f, 1) : Color(0.6f, 0.6f, 0.6f, 1));
  Text("DECLINE", Inset(l.decline, l.decline.w * 0.1f), Color::White());
}

}  // namespace sc
