#pragma once
// Screen size in pixels (the window's drawable size; the configured size when headless).
namespace sc {
class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // Set by the render system when the window opens or is resized.
  static void SetSize(int w, int h);
};
}  // namespace sc
