// Cost of the crowd update (one frame of every agent walking) as the number of agents grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"

namespace {

// Times only the engine frame while N agents walk a baked field with walls. The ground and walls
// are created before the bake, and the agents are added after it. Targets are handed out outside
// the timed section, and each iteration reports its own duration.
void BM_CrowdUpdate(benchmark::State& state) {
  const int n = int(state.range(0));
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  sc::Engine engine(c);
  engine.Init();
  auto& w = engine.world();
  sc::GameObject* g = w.CreateGameObject("Ground");
  // The box is 1 high, so its top lies at y = 0, where the agents start.
  g->transform()->SetPosition(sc::Vec3(0, -0.5f, 0));
  g->AddComponent<sc::BoxCollider>()->size = sc::Vec3(120, 1, 120);
  // A few walls so paths bend.
  for (int i = 0; i < 6; ++i) {
    sc::GameObject* wall = w.CreateGameObject("Wall");
    // Walls stand 15 apart and alternate in z: i = 0 is at (-45, -10), i = 1 at (-30, 10).
    wall->transform()->SetPosition(sc::Vec3(float(i - 3) * 15.0f, 1.5f, float((i % 2) * 2 - 1) * 10.0f));
    wall->AddComponent<sc::BoxCollider>()->size = sc::Vec3(2, 3, 40);
  }
  sc::NavMeshBuildSettings s;
  s.cellSize = 0.3f;
  sc::NavMesh::Bake(s);
  // A fixed seed gives the same starts and targets on every run.
  sc::Random::InitState(7);
  std::vector<sc::NavMeshAgent*> agents;
  for (int i = 0; i < n; ++i) {
    sc::GameObject* go = w.CreateGameObject("Agent");
    go->transform()->SetPosition(sc::Vec3(sc::Random::Range(-55.0f, 55.0f), 0, sc::Random::Range(-55.0f, -45.0f)));
    auto* a = go->AddComponent<sc::NavMeshAgent>();
    agents.push_back(a);
  }
  auto retarget = [&] {
    for (auto* a : agents) a->SetDestination(sc::Vec3(sc::Random::Range(-55.0f, 55.0f), 0, sc::Random::Range(-55.0f, 55.0f)));
  };
  engine.RunFrame(1.0f / 60);
  retarget();
  int frame = 0;
  for (auto _ : state) {
    // New targets every 300 frames, 5 simulated seconds, keep the crowd walking.
    if (++frame % 300 == 0) retarget();
    auto t0 = std::chrono::steady_clock::now();
    engine.RunFrame(1.0f / 60);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["agents"] = n;
}
BENCHMARK(BM_CrowdUpdate)->Arg(20)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
