#include "engine/render/Screen.h"

namespace sc {

namespace {
int g_w = 540;
int g_h = 1170;
}  // namespace

int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
float Screen::dpi() { return 160.0f * float(g_h) / 1170.0f; }
void Screen::SetSize(int w, int h) {
  if (w > 0) g_w = w;
  if (h > 0) g_h = h;
}

}  // namespace sc
