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
  // An SDL window event (SDL_WINDOWEVENT_*): minimised, hidden or unfocused sends the program to
  // the background, restored, shown and focused again bring it back.
  static void HandleWindowEvent(int sdlWindowEvent);
  // Forgets the window's state (a new window starts shown and focused).
  static void ResetState();
  // The largest rect of aspect `aspect` (width / height) centred in `drawable`: the game's view,
  // with bars on the sides or above and below. x, y from the bottom-left; z, w the size.
  static Vec4 Letterbox(const Vec2& drawable, float aspect);
};

}  // namespace sc
