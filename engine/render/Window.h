#pragma once
// The SDL window and its OpenGL 3.3 core context (none when headless or when opening fails).
#include "engine/core/Math.h"

struct SDL_Window;

namespace sc {

class Window {
 public:
  static SDL_Window* sdl();  // null: no window
  static bool open() { return sdl() != nullptr; }
  static void Swap();
  // Window size in points and drawable size in pixels.
  static Vec2 size();
  static Vec2 drawableSize();
  // A window position (points, top-left origin) as a pixel position with a bottom-left origin.
  static Vec2 ToPixels(const Vec2& windowPos, const Vec2& windowSize, const Vec2& drawable);
  // A default-sized portrait window that fits in `display` (same aspect, 5% margin).
  static Vec2 FitToDisplay(const Vec2& wanted, const Vec2& display);
};

}  // namespace sc
