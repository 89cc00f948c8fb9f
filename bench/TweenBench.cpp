// Frame cost of running tweens and of animators posing jointed puppets.
#include <benchmark/benchmark.h>

#include "engine/animation/Animator.h"
#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace {

// Measures two animation paths without running engine frames: the loops call Tweens::Update or
// Animator::Step directly, so rendering, physics and other frame work stay out of the time. The
// engine is there to supply the world that owns the animated objects. Both advance by a fixed 1/60
// s per iteration.
sc::EngineConfig Config() {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  return c;
}

// One tween pass over N moving, scaling and sequenced tweens (a third of each kind).
void BM_TweenFrame(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    sc::Transform* t = engine.world().CreateGameObject("T")->transform();
    // Loops of -1 keep the tweens running, so the load stays the same however many iterations are
    // timed.
    switch (i % 3) {
      case 0: sc::Tweens::Move(t, sc::Vec3(float(i), 1, 2), 1.5f).SetLoops(-1, sc::LoopType::Yoyo); break;
      case 1: sc::Tweens::Scale(t, 2, 0.7f).SetEase(sc::Ease::OutBack).SetLoops(-1, sc::LoopType::Restart); break;
      default: {
        auto s = sc::Tweens::NewSequence(t);
        // One pass lasts 1.1 s: up and turning together for 0.5, a pause of 0.1, then down for
        // 0.5.
        s.Append(sc::Tweens::LocalMoveY(t, 3, 0.5f)).Join(sc::Tweens::Rotate(t, sc::Vec3(0, 90, 0), 0.5f))
            .AppendInterval(0.1f)
            .Append(sc::Tweens::LocalMoveY(t, 0, 0.5f))
            .SetLoops(-1);
      }
    }
  }
  for (auto _ : state) sc::Tweens::Update(1 / 60.f, 1 / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["tweens"] = double(sc::Tweens::ActiveCount());
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N animators, each posing 12 joints (position and rotation curves alternately) of its puppet
// on a looping clip with two events per pass.
void BM_AnimatorFrame(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  const int n = int(state.range(0));
  constexpr int kJoints = 12;
  sc::Json clip = {{"length", 1.0}, {"loop", true}, {"curves", sc::Json::array()},
                   {"events", {{{"time", 0.25}, {"function", "Footstep"}}, {{"time", 0.75}, {"function", "Footstep"}}}}};
  for (int j = 0; j < kJoints; ++j) {
    sc::Json keys = sc::Json::array();
    // Nine keys, each a time and three values, spread evenly over the clip's length of 1. Joint 2,
    // key 4 is {0.5, 4.2, -8, 1}.
    for (int k = 0; k <= 8; ++k) keys.push_back({k / 8.0, j * 0.1 + k, -k * 2.0, k % 3});
    // The path must match the child names given to the puppets below, J0 to J11. Even joints move,
    // odd ones rotate.
    clip["curves"].push_back({{"path", "J" + std::to_string(j)}, {"property", j % 2 ? "rotation" : "position"}, {"keys", keys}});
  }
  auto c = sc::AnimationClip::FromJson(clip, "bench");
  auto ctl = sc::AnimatorController::FromJson(
      sc::Json::parse(R"({"parameters": [{"name": "Run", "type": "bool"}], "states": [{"name": "Walk"}],
          "transitions": [{"from": "any", "to": "Walk", "conditions": [{"parameter": "Run"}]}]})"),
      "bench");
  // The JSON state names no clip, so the one built above is attached by hand before the animators
  // get the controller.
  ctl->states[0].clip = c.get();
  ctl->states[0].loop = true;
  std::vector<sc::Animator*> animators;
  sc::Log::SetConsoleLevel(sc::LogLevel::Error);  // the footsteps have no receiver here
  for (int i = 0; i < n; ++i) {
    sc::GameObject* go = engine.world().CreateGameObject("Puppet");
    for (int j = 0; j < kJoints; ++j) engine.world().CreateGameObject("J" + std::to_string(j), go->transform());
    auto* a = go->AddComponent<sc::Animator>();
    a->SetController(ctl.get());
    // Seven speeds from 0.9 to about 1.07 make the puppets drift apart, so their events do not all
    // fall in the same iteration.
    a->speed = 0.9f + 0.2f * float(i % 7) / 7;
    animators.push_back(a);
  }
  for (auto _ : state)
    for (auto* a : animators) a->Step(1 / 60.f);
  // An item is one animator step, covering all 12 joints.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
