#pragma once
// Engine: owns the world and the module systems and runs the frame loop.
//
// One frame, in order:
//   1. PollEvents      window/OS events → input → UI pointer events → gestures (systems)
//   2. RunStarts       Start of every behaviour enabled since the last frame
//   3. fixed steps     while the scaled-time accumulator holds a fixed step (0.02 s):
//                      behaviours' FixedUpdate → systems' FixedStep (physics: step, then contact
//                      and trigger events; navigation) → waits for the fixed step
//                      (none at time scale 0)
//   4. RunUpdate       behaviours' Update → waits (seconds, next frame, conditions) →
//                      systems' Update (animation: pose and events; tweens; audio; particles)
//   5. RunLateUpdate   behaviours' LateUpdate → systems' LateUpdate (UI layout)
//   6. Render          cameras, then the UI (skipped headless)
//   7. RunEndOfFrame   destruction queue, pending scene load, systems' EndFrame (preferences)
// Headless, every frame lasts exactly 1/60 s of unscaled time, so runs are reproducible.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/World.h"

namespace sc {

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  // Sets the resource roots, creates and initialises every registered system.
  void Init();
  // One frame of `unscaledDelta` seconds.
  void RunFrame(float unscaledDelta);
  // Frames until quit is asked or `maxFrames` (> 0) have run. Returns the exit code.
  int Run(int maxFrames = 0);
  // Runs headless-style frames of 1/60 s until `seconds` of unscaled time have passed.
  void Step(float seconds);
  void RequestQuit(int code = 0);
  // Sees (and may replace) the length of each frame that Run measures: a recorder keeps them, a
  // replay plays the recorded ones back. An empty function removes it.
  void SetFrameDeltaFilter(std::function<float(float)> filter) { deltaFilter_ = std::move(filter); }
  // Frames Run has played so far.
  int framesRun() const { return framesRun_; }
  bool quitRequested() const { return quit_; }
  // Calls the pause/focus hooks of behaviours and systems (the game goes to the background).
  void SetApplicationPaused(bool paused);
  // True while the platform has put the program in the background (window minimised, hidden
  // or unfocused): frames then only read platform events.
  bool inBackground() const { return background_; }
  // Quit notification then destruction of everything; safe to call twice.
  void Shutdown();
  // The same at the end of the process: every quit hook, OnDisable and OnDestroy runs and every
  // system shuts down (preferences committed and closed, records and the window's placement
  // written, audio stopped), but objects and cached resources are not freed. Only a program
  // that ends right after calls it; the engine is unusable afterwards.
  void ShutdownForExit();

  World& world() { return world_; }
  const EngineConfig& config() const { return config_; }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<T*>(s.get())) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }
  static constexpr float kHeadlessFrame = 1.0f / 60.0f;

 private:
  EngineConfig config_;
  World world_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  float fixedAccumulator_ = 0;
  bool quit_ = false;
  int exitCode_ = 0;
  bool initialised_ = false;
  bool shutDown_ = false;
  void Shutdown(bool freeMemory);
  int sceneLoadedSub_ = 0;
  std::function<float(float)> deltaFilter_;
  int framesRun_ = 0;
  bool background_ = false;
};

}  // namespace sc
