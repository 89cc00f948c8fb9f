#pragma once
// EngineSystem: a module's per-frame work (physics, navigation, animation, tweens, audio, input,
// rendering, preferences...). Modules register a system factory next to their code; the Engine
// creates every registered system at start and calls the hooks in the frame order documented
// in engine/app/Engine.cpp. Within one hook, systems run in ascending `order`.
// Every hook runs on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sc {

class World;

// What the program was started with, as the modules need it.
struct EngineConfig {
  bool headless = true;
  bool benchmark = false;          // no frame limiter
  int windowWidth = 540;
  int windowHeight = 1170;
  std::filesystem::path dataDir;   // persistent data (preferences, logs of stand-ins)
  std::filesystem::path contentDir;
  std::filesystem::path generatedDir;
  std::string screenshotPath;
  bool development = true;
  uint64_t seed = 0;
};

// Order of systems inside each hook (lower first).
namespace SystemOrder {
constexpr int Platform = 0;    // window and OS events
constexpr int Input = 10;      // pointer state, scripted input
constexpr int UIEvents = 20;   // EventSystem pointer events
constexpr int Gestures = 30;   // gesture recognisers
constexpr int Net = 40;        // web completions
constexpr int Physics = 100;
constexpr int Navigation = 200;
constexpr int Animation = 300;
constexpr int Tween = 400;
constexpr int Audio = 500;
constexpr int Particles = 550;
constexpr int UI = 600;        // layout
constexpr int Render = 700;
constexpr int Prefs = 800;     // commit at frame end
}  // namespace SystemOrder

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual const char* name() const = 0;
  virtual int order() const = 0;

  virtual void Init(const EngineConfig&) {}
  virtual void Shutdown() {}
  // 1. Platform events → input → UI pointer events → gestures. Return false to ask to quit.
  virtual bool PollEvents() { return true; }
  // 3. Once per fixed step, after the behaviours' FixedUpdate.
  virtual void FixedStep(float /*dt*/) {}
  // 4. After the behaviours' Update and the wait pass.
  virtual void Update(float /*dt*/, float /*unscaledDt*/) {}
  // 5. After the behaviours' LateUpdate.
  virtual void LateUpdate() {}
  // 6. Skipped headless by the render system itself.
  virtual void Render() {}
  // 7. After end-of-frame destruction.
  virtual void EndFrame() {}
  // After a scene has been loaded and woken.
  virtual void OnSceneLoaded() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
};

class SystemRegistry {
 public:
  using Factory = std::function<std::unique_ptr<EngineSystem>()>;
  static void Register(const std::string& name, Factory f);
  static std::vector<std::pair<std::string, Factory>> All();
};

// Registers a system type at start-up: SC_REGISTER_SYSTEM(PhysicsSystem);
#define SC_REGISTER_SYSTEM(T)                                                                          \
  [[maybe_unused]] static const bool sc_system_registered_##T = [] {                                   \
    ::sc::SystemRegistry::Register(#T, [] { return std::unique_ptr<::sc::EngineSystem>(new T()); });   \
    return true;                                                                                       \
  }()

}  // namespace sc
