// The UI pass on its own (engine/ui/UI.h), laid out and drawn as a window would each frame:
// the game's HUD with nothing changing, the same HUD with its coin counter changing every frame,
// and N hit-point bars on world-space canvases following objects that all move every frame, as
// the enemies of a wave do. Counters: quads queued, and for the bars the cost per bar.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace {

sc::EngineConfig Config() {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  c.contentDir = SC_BENCH_CONTENT_DIR;
  c.generatedDir = SC_BENCH_GENERATED_DIR;
  return c;
}

void Pass() {
  sc::ui::UI::Layout();
  sc::ui::UI::Draw();
  sc::Draw2D::Clear();
}

// The game's HUD under a screen canvas; returns its coin counter.
sc::ui::Text* BuildHud(sc::World& w) {
  using namespace sc;
  GameObject* canvas = w.CreateDormant("Canvas");
  canvas->AddComponent<ui::RectTransform>();
  canvas->AddComponent<ui::Canvas>();
  GameObject* hud = Resources::LoadTemplate("UI/HUD");
  if (hud) w.CloneDormant(hud)->transform()->SetParent(canvas->transform(), false);
  w.Awaken(canvas);
  for (ui::Text* t : canvas->GetComponentsInChildren<ui::Text>(true))
    if (t->gameObject()->name() == "CoinText") return t;
  return nullptr;
}

void BM_UIPass_HudStill(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  sc::Screen::SetSize(540, 1170);
  BuildHud(engine.world());
  Pass();
  for (auto _ : state) Pass();
  state.counters["quads"] = double(sc::ui::UI::lastQuadCount());
}

void BM_UIPass_HudCounter(benchmark::State& state) {
  sc::Engine engine(Config());
  engine.Init();
  sc::Screen::SetSize(540, 1170);
  sc::ui::Text* coins = BuildHud(engine.world());
  if (!coins) {
    state.SkipWithError("UI/HUD has no CoinText");
    return;
  }
  int n = 0;
  Pass();
  for (auto _ : state) {
    coins->text = std::to_string(1000 + (n++ % 9000));
    Pass();
  }
  state.counters["quads"] = double(sc::ui::UI::lastQuadCount());
}

void BM_UIPass_WorldBars(benchmark::State& state) {
  using namespace sc;
  Engine engine(Config());
  engine.Init();
  Screen::SetSize(540, 1170);
  World& w = engine.world();
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 8, -12});
  cam->transform()->SetEulerAngles({30, 0, 0});
  cam->AddComponent<Camera>();
  // The bar of the ordinary enemy, on objects spread over the ground in front of the camera.
  GameObject* enemy = Resources::LoadTemplate("Enemies/Enemy0");
  Transform* barTemplate = enemy ? enemy->transform()->Find("HpBar") : nullptr;
  if (!barTemplate) {
    state.SkipWithError("Enemies/Enemy0 has no HpBar");
    return;
  }
  const int n = int(state.range(0));
  std::vector<Transform*> holders;
  for (int i = 0; i < n; ++i) {
    GameObject* holder = w.CreateGameObject("Enemy");
    holder->transform()->SetPosition({float(i % 20) - 10, 0, float(i / 20) * 1.5f});
    GameObject* bar = w.CloneDormant(barTemplate->gameObject());
    bar->transform()->SetParent(holder->transform(), false);
    w.Awaken(bar);
    holders.push_back(holder->transform());
  }
  Pass();
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (size_t i = 0; i < holders.size(); ++i) holders[i]->Translate({0, 0, (i % 2 ? 0.01f : -0.01f) * std::sin(t)}, Space::World);
    Pass();
  }
  state.counters["quads"] = double(ui::UI::lastQuadCount());
  state.counters["us_per_bar"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_UIPass_HudStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIPass_HudCounter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIPass_WorldBars)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
