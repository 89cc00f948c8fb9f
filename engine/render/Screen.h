#pragma once
// Screen size in pixels: the game's view in the window (the configured size when headless).
namespace sc {
class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // Set by the render system when the window opens or is resized.
  static void SetSize(int w, int h);
  // Where the game's view sits in the window's drawable (bars around it when the window's shape
  // is not the game's): pixels from the bottom-left. The view is width() x height().
  static int originX();
  static int originY();
  static void SetViewport(int x, int y, int w, int h);
};
}  // namespace sc
