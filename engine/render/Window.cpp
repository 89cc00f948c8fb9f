// The window system: opens the portrait window with its GL context, turns SDL mouse and touch
// events into pointer events, tracks the drawable size. Headless it opens nothing.
#include "engine/render/Window.h"


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>
#include <map>

#include "engine/core/Background.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Pointer.h"
#include "engine/render/GLApi.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlApi.h"

namespace sc {

namespace {
// Null when headless or when opening failed; the functions below check it instead of a separate
// flag.
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
// The flags are kept apart because their events arrive separately: a window that is minimised and
// has lost focus leaves the background only when both are undone.
struct WindowState {
  bool minimised = false, hidden = false, unfocused = false;
  bool background() const { return minimised || hidden || unfocused; }
};
WindowState g_state;
}  // namespace

// Compares the combined state before and after, so a request goes out only on a real change.
// Losing focus and then being minimised makes one request, not two.
void Window::HandleWindowEvent(int ev) {
  const bool before = g_state.background();
  switch (ev) {
    case SDL_WINDOWEVENT_MINIMIZED: g_state.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    // A minimised window can come back directly as maximised, so both events clear the flag.
    case SDL_WINDOWEVENT_MAXIMIZED: g_state.minimised = false; break;
    case SDL_WINDOWEVENT_HIDDEN: g_state.hidden = true; break;
    case SDL_WINDOWEVENT_SHOWN: g_state.hidden = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: g_state.unfocused = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: g_state.unfocused = false; break;
    default: return;
  }
  if (g_state.background() != before) Background::Request(g_state.background());
}

void Window::ResetState() { g_state = WindowState{}; }

// Returns x, y, width and height of the largest centred area with the given aspect. A 1920 × 1080
// drawable at 540/1170 is too wide, so the width becomes 498 and x 711, with bars left and right.
Vec4 Window::Letterbox(const Vec2& drawable, float aspect) {
  if (drawable.x <= 0 || drawable.y <= 0 || aspect <= 0) return {0, 0, drawable.x, drawable.y};
  float w = drawable.x, h = drawable.y;
  if (w / h > aspect) w = std::floor(h * aspect + 0.5f);
  else h = std::floor(w / aspect + 0.5f);
  return {std::floor((drawable.x - w) * 0.5f), std::floor((drawable.y - h) * 0.5f), w, h};
}

SDL_Window* Window::sdl() { return g_window; }

void Window::Swap() {
  if (g_window) SDL_GL_SwapWindow(g_window);
}

Vec2 Window::size() {
  int w = 0, h = 0;
  if (g_window) SDL_GetWindowSize(g_window, &w, &h);
  return {float(w), float(h)};
}

// In pixels, while size() is in window points; the two differ on high-DPI displays.
Vec2 Window::drawableSize() {
  int w = 0, h = 0;
  if (g_window) SDL_GL_GetDrawableSize(g_window, &w, &h);
  return {float(w), float(h)};
}

// Scales points to pixels and flips y, since SDL counts from the top and the view from the bottom.
// With a 540 × 1170 window on a 1080 × 2340 drawable, (100, 200) becomes (200, 1940).
Vec2 Window::ToPixels(const Vec2& p, const Vec2& win, const Vec2& drawable) {
  float sx = win.x > 0 ? drawable.x / win.x : 1, sy = win.y > 0 ? drawable.y / win.y : 1;
  return {p.x * sx, drawable.y - p.y * sy};
}

Vec2 Window::FitToDisplay(const Vec2& wanted, const Vec2& display) {
  if (display.x <= 0 || display.y <= 0) return wanted;
  float room = 0.95f;
  // One factor for both sides keeps the shape, and the 1.0 prevents enlarging. 540 × 1170 on a
  // display 1000 high and wide enough shrinks to about 438 × 950.
  float s = std::min({1.0f, display.x * room / wanted.x, display.y * room / wanted.y});
  return {std::max(1.0f, std::floor(wanted.x * s)), std::max(1.0f, std::floor(wanted.y * s))};
}

namespace {

// The context's version as major * 10 + minor (0 before 3.0, which has no such query).
int GLVersion() {
  // A failed query leaves its output untouched, so these zeros become the result.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major * 10 + minor;
}

// Owns SDL video, the window and the context from Init to Shutdown. When any step of opening
// fails, Init logs it and returns with no window, and the engine goes on without drawing.
class WindowSystem : public EngineSystem {
 public:
  const char* name() const override { return "Window"; }
  int order() const override { return SystemOrder::Platform; }

  void Init(const EngineConfig& config) override {
    // Set before the headless return, so code that reads Screen gets the configured size there
    // too.
    Screen::SetSize(config.windowWidth, config.windowHeight);
    Window::ResetState();
    if (config.headless) return;
    std::string why;
    // Must come first: the SDL names below call through a table whose entries are null until this
    // succeeds.
    if (!sdl::Load(why)) {
      Log::Error(Str("no window: SDL could not be loaded (", why, "); drawing nothing"));
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(Str("no window: SDL could not start video (", SDL_GetError(), "); drawing nothing"));
      return;
    }
    // Set as soon as video runs, so Shutdown ends it even when no window could be made.
    sdlStarted_ = true;
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Taken from the configured size, not the fitted or saved one, so the game's shape doesn't
    // depend on the window.
    aspect_ = float(config.windowWidth) / float(std::max(1, config.windowHeight));
    Vec2 want(float(config.windowWidth), float(config.windowHeight));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) want = Window::FitToDisplay(want, {float(usable.w), float(usable.h)});
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    bool fullscreen = false;
    // An empty path turns off both loading and saving of the placement.
    placementFile_ = config.dataDir.empty() ? std::filesystem::path() : config.dataDir / "window.json";
    // A usable saved placement replaces the size fitted to the display.
    if (auto p = LoadPlacement()) {
      x = p->x, y = p->y, want = {float(p->w), float(p->h)};
      fullscreen = p->fullscreen;
    }
    g_window = SDL_CreateWindow("Sealcast", x, y, int(want.x), int(want.y),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                                    (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!g_window) {
      Log::Error(Str("no window: ", SDL_GetError(), "; drawing nothing"));
      return;
    }
    g_context = SDL_GL_CreateContext(g_window);
    // The checks depend on their order: GL functions can be loaded only with a context, and the
    // version can be asked only through loaded functions.
    const char* problem = nullptr;
    if (!g_context) problem = SDL_GetError();
    else if (!gl::Load(why)) problem = why.c_str();
    else if (GLVersion() < 33) problem = "version too old";
    if (problem) {
      // Logged before the cleanup, because `problem` may point into SDL's own error text, which
      // later SDL calls can overwrite.
      Log::Error(Str("no OpenGL 3.3 core context (", problem, "); drawing nothing"));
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
    // Comes first because it asks the window for its position and flags; the context then goes
    // before its window.
    SavePlacement();
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlStarted_ = false;
  }

  bool PollEvents() override {
    // True keeps the main loop running when there is no window to close.
    if (!g_window) return true;
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        // The rest of the queue is still handled before false is returned.
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateScreenSize();
          // The release may happen outside the window, so the press is cancelled now. A late
          // button-up is then ignored because `mouseHeld_` is false.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseHeld_) {
            mouseHeld_ = false;
            Input::Queue({0, PointerPhase::Cancel, lastMouse_});
          }
          if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RememberPlacement();
          Window::HandleWindowEvent(e.window.event);
          break;
        case SDL_KEYDOWN:
          // Holding F11 would otherwise switch back and forth with each key repeat.
          if (e.key.repeat) break;
          if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
          if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) Input::QueueBack();
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches also arrive as synthetic mouse events; they are handled as fingers.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          lastMouse_ = Mouse(e.button.x, e.button.y);
          // The flag pairs the events: a second down, or an up without a down, is not queued.
          if (e.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_) {
            mouseHeld_ = true;
            Input::Queue({0, PointerPhase::Down, lastMouse_});
          } else if (e.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
            mouseHeld_ = false;
            Input::Queue({0, PointerPhase::Up, lastMouse_});
          }
          break;
        case SDL_MOUSEMOTION:
          // Movement counts only during a press; there are no hover events.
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
  // Window points to pixels of the game's view (the bars lie outside it).
  Vec2 Mouse(int x, int y) const {
    // Presses on the bars give coordinates below zero or beyond the view's size; they are not
    // clamped.
    Vec2 p = Window::ToPixels({float(x), float(y)}, Window::size(), Window::drawableSize());
    return {p.x - float(Screen::originX()), p.y - float(Screen::originY())};
  }

  void ToggleFullscreen() {
    // The desktop mode's mask includes the plain fullscreen bit, so either mode counts as full.
    const bool full = SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) RememberPlacement();  // the windowed place to come back to
    if (SDL_SetWindowFullscreen(g_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      Log::Warning(Str("fullscreen could not be ", full ? "left" : "entered", ": ", SDL_GetError()));
    UpdateScreenSize();
  }

  struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
    bool fullscreen = false;
  };

  // The place and size the window had when the game last closed, if they still fit a display.
  std::optional<Placement> LoadPlacement() const {
    std::error_code ec;
    if (placementFile_.empty() || !std::filesystem::exists(placementFile_, ec)) return std::nullopt;
    std::ifstream in(placementFile_);
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    Placement p;
    // The object test must precede the lookups, as indexing another JSON type by key throws. A
    // missing key reads as null here and so fails the integer test.
    if (j.is_discarded() || !j.is_object() || !j["x"].is_number_integer() || !j["y"].is_number_integer() ||
        !j["w"].is_number_integer() || !j["h"].is_number_integer()) {
      Log::Warning(Str("window: ", placementFile_.string(), " is not a window placement; the default is used"));
      return std::nullopt;
    }
    p.x = j["x"], p.y = j["y"], p.w = j["w"], p.h = j["h"];
    p.fullscreen = j.value("fullscreen", false);
    if (p.w < 200 || p.h < 200 || p.w > 16384 || p.h > 16384) return std::nullopt;
    // Somewhere on a display that is still there (a monitor may have gone).
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect b{};
      if (SDL_GetDisplayBounds(d, &b) != 0) continue;
      // Requires more than 40 units of the width to overlap and the top edge to be reachable. On a
      // 1920 × 1080 display at (0, 0), y must be from -10 to 1039 and x below 1880.
      if (p.x + p.w > b.x + 40 && p.x < b.x + b.w - 40 && p.y >= b.y - 10 && p.y < b.y + b.h - 40) return p;
    }
    return std::nullopt;
  }

  void RememberPlacement() {
    // Fullscreen and minimised geometry is skipped, so `placement_` keeps the last windowed place
    // to return to.
    if (!g_window || (SDL_GetWindowFlags(g_window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED))) return;
    SDL_GetWindowPosition(g_window, &placement_.x, &placement_.y);
    SDL_GetWindowSize(g_window, &placement_.w, &placement_.h);
    havePlacement_ = true;
  }

  void SavePlacement() {
    if (!g_window || placementFile_.empty()) return;
    RememberPlacement();
    // Nothing windowed was seen in this run, for example when it stayed fullscreen throughout, so
    // the existing file is left as it is.
    if (!havePlacement_) return;
    nlohmann::json j = {{"x", placement_.x}, {"y", placement_.y}, {"w", placement_.w}, {"h", placement_.h},
                        {"fullscreen", bool(SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP)}};
    std::error_code ec;
    std::filesystem::create_directories(placementFile_.parent_path(), ec);
    // Written beside the target and then renamed over it, so an interrupted write doesn't leave a
    // half-written placement. The inner block closes the stream before the rename.
    auto tmp = placementFile_;
    tmp += ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << j.dump() << '\n';
      if (!out) {
        Log::Warning(Str("window: cannot write ", tmp.string()));
        return;
      }
    }
    std::filesystem::rename(tmp, placementFile_, ec);
  }

  // Fingers take the lowest free pointer index, so a lone touch is pointer 0 like the mouse.
  void Finger(const SDL_TouchFingerEvent& f, uint32_t type) {
    Vec2 d = Window::drawableSize();
    // SDL gives finger positions as 0..1 fractions from the top-left, so they are scaled by the
    // drawable size, flipped, and shifted to the view's origin.
    Vec2 pos(f.x * d.x - float(Screen::originX()), (1 - f.y) * d.y - float(Screen::originY()));
    auto it = fingers_.find(f.fingerId);
    if (type == SDL_FINGERDOWN) {
      // A repeated down for a tracked finger is ignored, so it keeps its index.
      if (it != fingers_.end()) return;
      // If fingers hold 0, 1 and 2 and the second lifts, the next touch gets 1.
      int id = 0;
      while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second == id; })) ++id;
      fingers_[f.fingerId] = id;
      Input::Queue({id, PointerPhase::Down, pos});
      return;
    }
    // Moves and lifts of a finger whose down was not seen have no index to report.
    if (it == fingers_.end()) return;
    Input::Queue({it->second, type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move, pos});
    // Erased after queueing, since the event reads the index from this entry; the index is then
    // free again.
    if (type == SDL_FINGERUP) fingers_.erase(it);
  }

  // The game keeps its portrait shape: a wider or taller window gets bars.
  void UpdateScreenSize() {
    // Letterbox returns whole numbers for position and scaled size, so the casts below don't shift
    // the view.
    Vec4 v = Window::Letterbox(Window::drawableSize(), aspect_);
    Screen::SetViewport(int(v.x), int(v.y), int(v.z), int(v.w));
  }

  bool sdlStarted_ = false;
  // Replaced in Init from the configured size once video has started.
  float aspect_ = 540.0f / 1170.0f;
  std::filesystem::path placementFile_;
  Placement placement_;
  bool havePlacement_ = false;
  bool mouseHeld_ = false;
  // Kept because a focus-loss event carries no position, yet the Cancel needs one.
  Vec2 lastMouse_{0, 0};
  // Maps SDL's finger ids to the small pointer indices the input code receives; an entry lives
  // from down to up.
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace
SC_REGISTER_SYSTEM(WindowSystem);

}  // namespace sc
