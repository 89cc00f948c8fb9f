// The window system: opens the portrait window with its GL context, turns SDL mouse and touch
// events into pointer events, tracks the drawable size. Headless it opens nothing.
#include "engine/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <map>

#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Pointer.h"
#include "engine/render/Screen.h"

namespace sc {

namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
}  // namespace

SDL_Window* Window::sdl() { return g_window; }

void Window::Swap() {
  if (g_window) SDL_GL_SwapWindow(g_window);
}

Vec2 Window::size() {
  int w = 0, h = 0;
  if (g_window) SDL_GetWindowSize(g_window, &w, &h);
  return {float(w), float(h)};
}

Vec2 Window::drawableSize() {
  int w = 0, h = 0;
  if (g_window) SDL_GL_GetDrawableSize(g_window, &w, &h);
  return {float(w), float(h)};
}

Vec2 Window::ToPixels(const Vec2& p, const Vec2& win, const Vec2& drawable) {
  float sx = win.x > 0 ? drawable.x / win.x : 1, sy = win.y > 0 ? drawable.y / win.y : 1;
  return {p.x * sx, drawable.y - p.y * sy};
}

Vec2 Window::FitToDisplay(const Vec2& wanted, const Vec2& display) {
  if (display.x <= 0 || display.y <= 0) return wanted;
  float room = 0.95f;
  float s = std::min({1.0f, display.x * room / wanted.x, display.y * room / wanted.y});
  return {std::max(1.0f, std::floor(wanted.x * s)), std::max(1.0f, std::floor(wanted.y * s))};
}

namespace {

class WindowSystem : public EngineSystem {
 public:
  const char* name() const override { return "Window"; }
  int order() const override { return SystemOrder::Platform; }

  void Init(const EngineConfig& config) override {
    Screen::SetSize(config.windowWidth, config.windowHeight);
    if (config.headless) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(Str("no window: SDL could not start video (", SDL_GetError(), "); drawing nothing"));
      return;
    }
    sdlStarted_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Vec2 want(float(config.windowWidth), float(config.windowHeight));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) want = Window::FitToDisplay(want, {float(usable.w), float(usable.h)});
    g_window = SDL_CreateWindow("Sealcast", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(want.x), int(want.y),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!g_window) {
      Log::Error(Str("no window: ", SDL_GetError(), "; drawing nothing"));
      return;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context || epoxy_gl_version() < 33) {
      Log::Error(Str("no OpenGL 3.3 core context (", g_context ? "version too old" : SDL_GetError(), "); drawing nothing"));
      if (g_context) SDL_GL_DeleteContext(g_context);
      g_context = nullptr;
      SDL_DestroyWindow(g_window);
      g_window = nullptr;
      return;
    }
    // The engine's frame limiter paces frames; benchmarks must not wait for the display.
    SDL_GL_SetSwapInterval(config.benchmark ? 0 : 1);
    UpdateScreenSize();
    Log::Info(Str("window ", int(want.x), "x", int(want.y), ", drawable ", Screen::width(), "x", Screen::height(), ", ",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  }

  void Shutdown() override {
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlStarted_ = false;
  }

  bool PollEvents() override {
    if (!g_window) return true;
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateScreenSize();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseHeld_) {
            mouseHeld_ = false;
            Input::Queue({0, PointerPhase::Cancel, lastMouse_});
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches also arrive as synthetic mouse events; they are handled as fingers.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          lastMouse_ = Mouse(e.button.x, e.button.y);
          if (e.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_) {
            mouseHeld_ = true;
            Input::Queue({0, PointerPhase::Down, lastMouse_});
          } else if (e.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
            mouseHeld_ = false;
            Input::Queue({0, PointerPhase::Up, lastMouse_});
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
          lastMouse_ = Mouse(e.motion.x, e.motion.y);
          Input::Queue({0, PointerPhase::Move, lastMouse_});
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(e.tfinger, e.type); break;
        default: break;
      }
    }
    return keepRunning;
  }

 private:
  Vec2 Mouse(int x, int y) const { return Window::ToPixels({float(x), float(y)}, Window::size(), Window::drawableSize()); }

  // Fingers take the lowest free pointer index, so a lone touch is pointer 0 like the mouse.
  void Finger(const SDL_TouchFingerEvent& f, uint32_t type) {
    Vec2 d = Window::drawableSize();
    Vec2 pos(f.x * d.x, (1 - f.y) * d.y);
    auto it = fingers_.find(f.fingerId);
    if (type == SDL_FINGERDOWN) {
      if (it != fingers_.end()) return;
      int id = 0;
      while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second == id; })) ++id;
      fingers_[f.fingerId] = id;
      Input::Queue({id, PointerPhase::Down, pos});
      return;
    }
    if (it == fingers_.end()) return;
    Input::Queue({it->second, type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, pos});
    if (type == SDL_FINGERUP) fingers_.erase(it);
  }

  void UpdateScreenSize() {
    Vec2 d = Window::drawableSize();
    Screen::SetSize(int(d.x), int(d.y));
  }

  bool sdlStarted_ = false;
  bool mouseHeld_ = false;
  Vec2 lastMouse_{0, 0};
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace
SC_REGISTER_SYSTEM(WindowSystem);

}  // namespace sc
