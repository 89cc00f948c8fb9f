/*
 * Builds the engine's systems, turns elapsed time into frames and takes everything down again. Run
 * picks a length for each frame and passes it to RunFrame, which moves the world and then the
 * systems through their phases; Step does the same with fixed lengths. Quit requests only set
 * flags, which the loops read between frames. Init and Shutdown each do their work once, and the
 * system order settled in Init is followed in the frame loops and reversed at shutdown.
 */
#include "engine/app/Engine.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include "engine/core/Background.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TemplateLoader.h"

namespace sc {

namespace {
// The engine built last, not owned. It is null before the first one and after that one is
// destroyed.
Engine* g_engine = nullptr;
// SIGINT/SIGTERM ask for a normal quit, so the save and the quit hooks run; a second signal of
// the same kind ends the process at once (SA_RESETHAND).
std::atomic<int> g_signal{0};
// A handler may do very little, so it only stores the number; Run polls it before each frame and
// does the logging and quitting.
extern "C" void OnQuitSignal(int sig) { g_signal.store(sig); }

// Holds the two handlers for as long as it lives. Run keeps one on its stack, so the previous
// handlers return however Run ends.
class QuitSignals {
 public:
  QuitSignals() {
    // A number left over from an earlier Run would otherwise end this one before its first frame.
    g_signal.store(0);
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~QuitSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  int received() const { return g_signal.load(); }

 private:
  struct sigaction oldInt_ {}, oldTerm_ {};
};
}

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  world_.MakeCurrent();
  g_engine = this;
}

Engine::~Engine() {
  Shutdown();
  if (g_engine == this) g_engine = nullptr;
}

Engine* Engine::Current() { return g_engine; }

void Engine::Init() {
  if (initialised_) return;
  initialised_ = true;
  // Empty directories are left out; the content directory comes before the generated one.
  std::vector<std::filesystem::path> roots;
  if (!config_.contentDir.empty()) roots.push_back(config_.contentDir);
  if (!config_.generatedDir.empty()) roots.push_back(config_.generatedDir);
  Resources::SetRoots(roots);
  // A given seed makes the run reproducible; otherwise every run differs.
  Random::InitState(config_.seed ? config_.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  Layers::LoadFromContent();
  for (auto& [name, factory] : SystemRegistry::All()) systems_.push_back(factory());
  // The stable sort keeps registry order among systems with equal order(), so their sequence in a
  // frame does not vary.
  std::stable_sort(systems_.begin(), systems_.end(), [](auto& a, auto& b) { return a->order() < b->order(); });
  for (auto& s : systems_) s->Init(config_);
  // The callback captures this and walks systems_, so Shutdown unsubscribes it before clearing the
  // list.
  sceneLoadedSub_ = SceneManager::onSceneLoaded().Subscribe([this](const std::string&) {
    for (auto& s : systems_) s->OnSceneLoaded();
  });
}

void Engine::RunFrame(float unscaledDelta) {
  World& w = world_;
  for (auto& s : systems_)
    Guarded(s->name(), nullptr, [&] {
      if (!s->PollEvents()) quit_ = true;
    });
  // Only a change of state gets through, so the pause hooks run once per switch.
  if (auto bg = Background::Take(); bg && *bg != background_) {
    background_ = *bg;
    Log::Info(background_ ? "window in the background: game paused" : "window back: game resumed");
    SetApplicationPaused(background_);
  }
  // In the background nothing runs and no time passes, as on a phone.
  if (background_) return;

  w.AdvanceTime(unscaledDelta);
  w.RunStarts();

  TimeState& t = w.time();
  fixedAccumulator_ += t.deltaTime;
  // A long frame runs at most enough steps to cover the maximum delta.
  int maxSteps = std::max(1, int(t.maximumDeltaTime / t.fixedDeltaTime + 0.5f));
  int steps = 0;
  // At time scale 1, frames of 1/60 s with a 0.02 s step give no step in the first frame, then one
  // in each of the next five. The small tolerance stops float rounding from delaying a step that
  // is due.
  while (t.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-6f >= t.fixedDeltaTime && steps < maxSteps) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    ++steps;
    w.RunFixedUpdate();
    t.inFixedStep = true;
    for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->FixedStep(t.fixedDeltaTime); });
    t.inFixedStep = false;
    w.RunFixedWaits();
    w.RunStarts();  // objects made during the step start before the next one
  }
  // After a capped frame at most one step of backlog is kept, so a long stall is not caught up
  // over the following frames.
  if (steps == maxSteps) fixedAccumulator_ = std::min(fixedAccumulator_, t.fixedDeltaTime);

  w.RunUpdate();
  w.RunWaits();
  for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->Update(t.deltaTime, t.unscaledDeltaTime); });
  w.RunLateUpdate();
  for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->LateUpdate(); });
  for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->Render(); });
  Guarded("the end of the frame", nullptr, [&] { w.RunEndOfFrame(); });
  Guarded("a scene load", nullptr, [] { SceneManager::ProcessPending(); });
  for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->EndFrame(); });
}

int Engine::Run(int maxFrames) {
  Init();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Headless and benchmark runs go as fast as they can; others are held to about 60 frames a
  // second.
  const bool limit = !config_.headless && !config_.benchmark;
  const auto frameBudget = std::chrono::microseconds(16667);
  int frames = 0;
  bool wasBackground = false;
  QuitSignals signals;
  while (!quit_ && (maxFrames <= 0 || frames < maxFrames)) {
    if (int sig = signals.received()) {
      Log::Info(Str("signal ", sig, " received; quitting"));
      // Follows the shell convention: SIGINT (2) gives exit code 130, SIGTERM (15) gives 143.
      RequestQuit(128 + sig);
      break;
    }
    auto start = Clock::now();
    float dt = kHeadlessFrame;
    if (!config_.headless) {
      dt = std::chrono::duration<float>(start - last).count();
      if (frames == 0 || dt <= 0) dt = kHeadlessFrame;
      // A stall of 3 s counts as 0.25 s.
      dt = std::min(dt, 0.25f);
    }
    // Coming back from the background, the time spent there is not a frame.
    if (wasBackground) dt = kHeadlessFrame;
    last = start;
    // The filter comes after the clamps, so it has the last word on the length, and before
    // framesRun_ grows, so a filter reading framesRun() sees the zero-based index of the coming
    // frame.
    if (deltaFilter_) dt = deltaFilter_(dt);
    // Whatever still escapes a frame (a guard covers each call) is logged and the game goes on.
    Guarded("a frame", nullptr, [&] { RunFrame(dt); });
    ++frames;
    ++framesRun_;
    wasBackground = background_;
    if (background_ && !config_.headless) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      continue;
    }
    if (limit) {
      auto spent = Clock::now() - start;
      if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
  }
  return exitCode_;
}

void Engine::Step(float seconds) {
  Init();
  // Rounds to whole frames with a minimum of one: 0.5 s gives 30, and 0 s still gives 1. These
  // frames bypass the delta filter and are not added to framesRun_.
  int frames = std::max(1, int(seconds / kHeadlessFrame + 0.5f));
  for (int i = 0; i < frames && !quit_; ++i) RunFrame(kHeadlessFrame);
}

void Engine::RequestQuit(int code) {
  quit_ = true;
  exitCode_ = code;
}

void Engine::SetApplicationPaused(bool paused) {
  world_.BroadcastApplicationPause(paused);
  world_.BroadcastApplicationFocus(!paused);
  for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->OnApplicationPause(paused); });
}

void Engine::Shutdown() { Shutdown(true); }
void Engine::ShutdownForExit() { Shutdown(false); }

// Objects are destroyed while the systems still exist, so their last hooks can reach them; only
// then do the systems shut down, last one first.
void Engine::Shutdown(bool freeMemory) {
  if (shutDown_) return;
  shutDown_ = true;
  if (initialised_) {
    world_.SetQuitting(true);
    world_.BroadcastApplicationQuit();
    for (auto& s : systems_) Guarded(s->name(), nullptr, [&] { s->OnApplicationQuit(); });
  }
  world_.SetQuitting(true);
  Background::Clear();
  if (freeMemory) {
    Guarded("the final clean-up", nullptr, [&] { world_.DestroyAll(); });
    Resources::UnloadAll();
  } else {
    Guarded("the final clean-up", nullptr, [&] { world_.DestroyAllWithoutFreeing(); });
  }
  SceneManager::onSceneLoaded().Unsubscribe(sceneLoadedSub_);
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) Guarded((*it)->name(), nullptr, [&] { (*it)->Shutdown(); });
  systems_.clear();
}

}  // namespace sc
