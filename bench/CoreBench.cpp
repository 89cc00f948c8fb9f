// Frame cost of the object model: many behaviours updating, and copying a large template.
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"

namespace bench {
// Measures the object model through a behaviour that does almost nothing, so the time is mostly
// the engine's own. One benchmark runs frames over N updating Spinners, the other copies and
// destroys a dormant hierarchy of them. Each builds its own headless engine.
class Spinner : public sc::Behaviour {
  SC_OBJECT(Spinner)
 public:
  float angle = 0;
  void Update() override { angle += sc::Time::deltaTime(); }
};
SC_REGISTER(Spinner, sc::Behaviour) { t.Field("angle", &Spinner::angle); }
}  // namespace bench

namespace {
using bench::Spinner;

sc::EngineConfig Config() {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  return c;
}

void BM_FrameWithUpdatingBehaviours(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  for (int i = 0; i < state.range(0); ++i) engine.world().CreateGameObject("S")->AddComponent<Spinner>();
  // An untimed frame first, so work done only on the behaviours' first frame stays out of the
  // result.
  engine.RunFrame(1 / 60.f);
  for (auto _ : state) engine.RunFrame(1 / 60.f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingBehaviours)->Arg(1000)->Arg(10000);

void BM_InstantiateTemplate(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  sc::World& w = engine.world();
  sc::GameObject* root = w.CreateDormant("Root");
  // The root counts as one: 200 gives 199 children with a Spinner each.
  for (int i = 0; i < state.range(0) - 1; ++i) {
    sc::GameObject* c = w.CreateDormant("Part");
    c->transform()->SetParent(root->transform(), false);
    c->AddComponent<Spinner>();
  }
  for (auto _ : state) {
    sc::GameObject* copy = w.Instantiate(root);
    // Destroyed at once so the world does not grow between iterations; the destruction is part of
    // the measured time.
    w.DestroyImmediate(copy);
  }
}
BENCHMARK(BM_InstantiateTemplate)->Arg(200);

}  // namespace
