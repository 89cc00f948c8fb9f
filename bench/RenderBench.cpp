// Frame cost of a busy scene — 500 lit primitives on a ground, 2,000 particles and the game's full
// HUD canvas (skill disk, gauge, buttons, texts) — drawn with
// OpenGL at 540 × 1170 (software GL under Xvfb in CI; skipped without a display), and the cost
// of the same scene headless, where particles still simulate but nothing is drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace {

sc::EngineConfig Config(bool headless) {
  sc::EngineConfig c;
  c.headless = headless;
  c.benchmark = true;
  c.windowWidth = 540;
  c.windowHeight = 1170;
  c.contentDir = SC_BENCH_CONTENT_DIR;
  c.generatedDir = SC_BENCH_GENERATED_DIR;
  return c;
}

void BuildScene(sc::World& w) {
  using namespace sc;
  GameObject* cam = w.CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 14, -18});
  cam->transform()->SetEulerAngles({35, 0, 0});
  cam->AddComponent<Camera>()->backgroundColor = {0.56f, 0.77f, 0.91f, 1};
  GameObject* sun = w.CreateGameObject("Sun");
  sun->transform()->SetEulerAngles({50, -35, 0});
  sun->AddComponent<Light>();
  auto* rs = sun->AddComponent<RenderSettings>();
  rs->fogStart = 20;
  rs->fogEnd = 60;
  GameObject* ground = w.CreateGameObject("Ground");
  ground->transform()->SetLocalScale({3, 1, 4});
  ground->AddComponent<MeshRenderer>()->mesh = "plane";

  const char* shapes[] = {"box", "sphere", "capsule", "cylinder", "cone", "torus"};
  for (int i = 0; i < 500; ++i) {
    GameObject* go = w.CreateGameObject("Prop");
    int gx = i % 20, gz = i / 20;
    go->transform()->SetPosition({float(gx) * 1.4f - 13.3f, 0.6f, float(gz) * 1.4f - 10});
    go->transform()->SetEulerAngles({0, float(i * 37 % 360), 0});
    go->transform()->SetLocalScale(Vec3(0.8f));
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = shapes[i % 6];
    r->material.color = {0.3f + 0.7f * float(i % 7) / 6, 0.4f + 0.5f * float(i % 5) / 4, 0.9f - 0.6f * float(i % 3) / 2, 1};
  }
  // Four emitters held at their cap of 500 particles each.
  for (int k = 0; k < 4; ++k) {
    GameObject* fx = w.CreateGameObject("Fx");
    fx->transform()->SetPosition({float(k) * 6 - 9, 1, 4});
    fx->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->maxParticles = 500;
    ps->emissionRate = 600;
    ps->lifetime = 2;
    ps->gravity = 0.3f;
    ps->startSpeed = 5;
    ps->colorOverLifetime = {{1, 1, 0.6f, 1}, {1, 0.4f, 0.1f, 0}};
    ps->Play();
  }
  // The in-game HUD under a screen canvas, as the game scene has it.
  GameObject* canvas = w.CreateDormant("Canvas");
  canvas->AddComponent<ui::RectTransform>();
  canvas->AddComponent<ui::Canvas>();
  if (GameObject* hud = Resources::LoadTemplate("UI/HUD")) {
    GameObject* copy = w.CloneDormant(hud);
    copy->transform()->SetParent(canvas->transform(), false);
  }
  w.Awaken(canvas);
}

int ParticleCount(sc::World& w) {
  int n = 0;
  for (auto* ps : w.FindObjectsOfType<sc::ParticleSystem>()) n += ps->particleCount();
  return n;
}

void RunScene(benchmark::State& state, bool headless) {
  if (!headless) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
      state.SkipWithError("no display: run under xvfb-run to measure drawing");
      return;
    }
  }
  sc::Engine engine(Config(headless));
  engine.Init();
  if (!headless && !sc::Renderer::active()) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  BuildScene(engine.world());
  for (int i = 0; i < 120; ++i) engine.RunFrame(sc::Engine::kHeadlessFrame);  // fill the emitters
  for (auto _ : state) engine.RunFrame(sc::Engine::kHeadlessFrame);
  state.counters["particles"] = double(ParticleCount(engine.world()));
  state.counters["drawCalls"] = double(sc::Renderer::stats().drawCalls);
  state.counters["drawnParticles"] = double(sc::Renderer::stats().particles);
  state.counters["uiQuads"] = double(sc::Renderer::stats().quads2D);
}

void BM_RenderFrame_500Lit_2000Particles_HUD_GL(benchmark::State& state) { RunScene(state, false); }
void BM_RenderFrame_500Lit_2000Particles_HUD_Headless(benchmark::State& state) { RunScene(state, true); }

}  // namespace

// Text: a wrapped paragraph laid out from scratch (what a Text does when its string changes) and
// an overlay line queued through TextDraw every frame.
static void BM_LayoutParagraph(benchmark::State& state) {
  sc::ui::Font* font = sc::ui::Font::Default();
  sc::ui::TextSettings s;
  s.fontSize = 36;
  const std::string text =
      "Vérifiez votre connexion et réessayez. Größenverhältnisse ändern sich. Please check your connection and try again.";
  for (auto _ : state) benchmark::DoNotOptimize(sc::ui::LayoutText(*font, text, {0, 0, 600, 800}, s));
}
// The same paragraph with a number that changes every time, so it is shaped anew each time.
static void BM_LayoutParagraphNewText(benchmark::State& state) {
  sc::ui::Font* font = sc::ui::Font::Default();
  sc::ui::TextSettings s;
  s.fontSize = 36;
  const std::string text =
      "V\xC3\xA9rifiez votre connexion et r\xC3\xA9" "essayez. Gr\xC3\xB6\xC3\x9F" "enverh\xC3\xA4ltnisse \xC3\xA4ndern sich. Please check your connection ";
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sc::ui::LayoutText(*font, text + std::to_string(n++), {0, 0, 600, 800}, s));
}
static void BM_TextDrawLine(benchmark::State& state) {
  for (auto _ : state) {
    sc::Draw2D::Clear();
    sc::ui::TextDraw::Draw("LEVEL 12   SCORE 48200", {0, 0, 900, 60}, 40, sc::Color::White());
  }
  sc::Draw2D::Clear();
}
BENCHMARK(BM_LayoutParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutParagraphNewText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextDrawLine)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_RenderFrame_500Lit_2000Particles_HUD_GL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame_500Lit_2000Particles_HUD_Headless)->Unit(benchmark::kMillisecond);
