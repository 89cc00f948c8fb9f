/*
 * Holds the game view's size and its offset in the window as file-level values, 540 × 1170 until
 * set.
 */
#include "engine/render/Screen.h"

namespace sc {

namespace {
int g_w = 540;
int g_h = 1170;
int g_x = 0, g_y = 0;
}  // namespace

int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
float Screen::dpi() { return 160.0f * float(g_h) / 1170.0f; }
// Non-positive sizes keep the old value. The offset is reset, so SetViewport assigns its own
// afterwards.
void Screen::SetSize(int w, int h) {
  if (w > 0) g_w = w;
  if (h > 0) g_h = h;
  g_x = g_y = 0;
}
int Screen::originX() { return g_x; }
int Screen::originY() { return g_y; }
void Screen::SetViewport(int x, int y, int w, int h) {
  SetSize(w, h);
  g_x = x > 0 ? x : 0;
  g_y = y > 0 ? y : 0;
}

}  // namespace sc
