// Map loading, and the frame cost of a wave of enemies under a stream of spells, headless: the
// game scene with its first map, N extra enemies of the ordinary template walking in on the
// first step, and the character casting the two duo spells in turn as soon as each cast is
// over. The enemies are made too tough to die and the character untouchable, so the wave stays
// whole while timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "services/KXBootstrapper.h"

namespace {

using Oxvale::KXBehaviour;

sc::EngineConfig Config(const std::filesystem::path& data) {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  c.seed = 11;
  // Absolute paths from the build: __FILE__ may be relative (compiler caches rewrite it).
  c.contentDir = SC_BENCH_CONTENT_DIR;
  c.generatedDir = SC_BENCH_GENERATED_DIR;
  c.dataDir = data;
  return c;
}

// The step that fights first (the map's first step that is not a waypoint).
Oxvale::Step* FirstWave() {
  Oxvale::Game* g = KXBehaviour::GAME.get();
  if (!g || !g->map) return nullptr;
  for (auto& s : g->map->steps)
    if (s && s->_type != Oxvale::StepType::JUMP) return s.get();
  return nullptr;
}

void BM_WaveUnderSpells(benchmark::State& state) {
  const int count = int(state.range(0));
  const auto data = std::filesystem::temp_directory_path() / ("sealcast-wavebench-" + std::to_string(count));
  std::filesystem::remove_all(data);
  sc::Log::SetConsoleLevel(sc::LogLevel::Error);
  {
    sc::Engine engine(Config(data));
    engine.Init();
    Oxvale::Brisklib::KXBootstrapper::ExecuteKXManager();
    if (!sc::SceneManager::LoadSceneNow("Game")) {
      state.SkipWithError("no game scene");
      return;
    }
    engine.Step(0.2f);  // Game enters Home and builds the level
    Oxvale::Step* step = FirstWave();
    auto* tmpl = sc::Resources::Load<sc::GameObject>("Enemies/Enemy0");
    Oxvale::Player* player = KXBehaviour::PLAYER.get();
    if (!step || !tmpl || !player || !player->Character()) {
      state.SkipWithError("no wave, enemy template or character");
      return;
    }
    // A ring of enemies in front of the step, farther out as the wave grows.
    sc::Transform* parent = step->enemiesParent ? step->enemiesParent->transform() : step->transform();
    const sc::Vec3 centre = step->transform()->position();
    for (int i = 0; i < count; ++i) {
      const float a = float(i) * 2.399963f;  // golden angle: an even spread
      const float r = 8.0f + 0.35f * std::sqrt(float(i)) * 4.0f;
      const sc::Vec3 pos = centre + sc::Vec3(std::sin(a) * r, 0, 8.0f + std::fabs(std::cos(a)) * r);
      sc::GameObject* go = sc::Instantiate(tmpl, pos, sc::Quat(1, 0, 0, 0), parent);
      if (auto* e = go ? go->GetComponent<Oxvale::Enemy>() : nullptr) step->enemies.emplace_back(e);
    }
    for (auto& e : step->enemies)
      if (e) e->_hpBase = e->hp = 1e9f;
    // Nobody strikes the character: enemies attack what is tagged "Player".
    for (auto* c : player->Character()->gameObject()->GetComponentsInChildren<sc::Collider>(true))
      if (c->gameObject()->CompareTag("Player")) c->gameObject()->SetTag("Untagged");
    KXBehaviour::GAME->set_state(Oxvale::Game::States::Playing);
    int spell = 0;
    int casts = 0;
    auto castWhenFree = [&] {
      Oxvale::Character* ch = player->Character();
      if (ch && !player->usingPower) {
        ch->UseSkill("UseDuoSkill", 1 + (spell++ % 2));
        ++casts;
      }
    };
    // Warm up: the wave activates and walks in.
    for (int f = 0; f < 120; ++f) {
      castWhenFree();
      engine.RunFrame(sc::Engine::kHeadlessFrame);
    }
    casts = 0;
    for (auto _ : state) {
      castWhenFree();
      engine.RunFrame(sc::Engine::kHeadlessFrame);
    }
    int alive = 0;
    for (auto& e : step->enemies) alive += (e && !e->_onceDead) ? 1 : 0;
    state.counters["enemies"] = double(alive);
    state.counters["casts"] = double(casts);
    // Per enemy of the whole wave (the authored ones of the step included).
    state.counters["us_per_enemy"] = benchmark::Counter(double(state.iterations()) * double(step->enemies.size()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine.Shutdown();
  }
  std::filesystem::remove_all(data);
}
// One map load as the game does it when it rebuilds the level: the old map destroyed, the next
// one instantiated under Game, and the frame that starts it (its navigation mesh ready). Arg 1
// loads the meshes baked by the build, arg 0 bakes them with Recast at load.
void BM_MapLoad(benchmark::State& state) {
  const bool baked = state.range(0) != 0;
  const auto data = std::filesystem::temp_directory_path() / "sealcast-mapload-bench";
  std::filesystem::remove_all(data);
  sc::Log::SetConsoleLevel(sc::LogLevel::Error);
  {
    sc::Engine engine(Config(data));
    engine.Init();
    Oxvale::Brisklib::KXBootstrapper::ExecuteKXManager();
    if (!sc::SceneManager::LoadSceneNow("Game")) {
      state.SkipWithError("no game scene");
      return;
    }
    engine.Step(0.2f);
    Oxvale::Game* g = KXBehaviour::GAME.get();
    std::vector<Oxvale::Map*> maps;
    for (const std::string& p : sc::Resources::List("Maps", {".json"}))
      if (auto* m = sc::Resources::LoadComponent<Oxvale::Map>(p)) {
        if (auto* s = m->GetComponent<sc::NavMeshSurface>()) s->useBaked = baked;
        maps.push_back(m);
      }
    if (!g || maps.empty()) {
      state.SkipWithError("no game or no maps");
      return;
    }
    size_t next = 0;
    for (auto _ : state) {
      if (g->map) sc::World::Current().DestroyImmediate(g->map->gameObject());
      g->map = sc::Ref<Oxvale::Map>(sc::Instantiate(maps[next++ % maps.size()], g->transform()));
      engine.RunFrame(sc::Engine::kHeadlessFrame);
    }
    if (!sc::NavMesh::IsBuilt()) state.SkipWithError("no navigation mesh");
    engine.Shutdown();
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_MapLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK(BM_WaveUnderSpells)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
