// Cost of audio per frame as sources grow: advancing and syncing spatial sources, silent and
// through the OpenAL Soft loopback mixer (one frame of samples rendered per iteration).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

namespace {

// Both benchmarks go through AudioFrame, which builds a headless engine with one listener and N
// looping spatial sources on a shared clip, then times whole engine frames. The loopback variant
// also opens the mixer and renders samples after each frame, so the gap between the two is the
// cost of mixing.
sc::EngineConfig Config() {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  return c;
}

void AudioFrame(benchmark::State& state, bool loopback) {
  sc::Engine engine(Config());
  engine.Init();
  if (loopback && !sc::Audio::Open(sc::AudioBackend::Loopback)) {
    state.SkipWithError("no OpenAL loopback");
    return;
  }
  std::vector<int16_t> pcm(22050);
  // One second of mono tone at 22050 Hz; the peak of 8000 stays well inside int16_t.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(double(i) * 0.12));
  auto clip = sc::AudioClip::Create("tone", pcm, 1, 22050);
  engine.world().CreateGameObject("Ears")->AddComponent<sc::AudioListener>();
  for (int i = 0; i < state.range(0); ++i) {
    auto* s = engine.world().CreateGameObject("S")->AddComponent<sc::AudioSource>();
    // Rows of ten: source 23 lands at (3, 0, 2). Even with 256 sources the farthest is under 26
    // units from the origin, inside maxDistance.
    s->transform()->SetPosition({float(i % 10), 0, float(i / 10)});
    s->clip = sc::Ref<sc::AudioClip>(clip.get());
    s->loop = true;
    s->spatialBlend = 1;
    s->maxDistance = 50;
    s->Play();
  }
  const int frames = sc::Audio::kLoopbackRate / 60;
  // Two floats per sample frame.
  std::vector<float> out(size_t(frames) * 2);
  for (auto _ : state) {
    engine.RunFrame(sc::Engine::kHeadlessFrame);
    if (loopback) sc::Audio::RenderLoopback(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetComplexityN(state.range(0));
  // Shut down here, while the clip the sources play is still alive; as a later local it would be
  // destroyed before the engine.
  engine.Shutdown();
}

void BM_AudioFrameSilent(benchmark::State& state) { AudioFrame(state, false); }
void BM_AudioFrameLoopbackMix(benchmark::State& state) { AudioFrame(state, true); }

}  // namespace

BENCHMARK(BM_AudioFrameSilent)->RangeMultiplier(4)->Range(1, 256)->Complexity();
BENCHMARK(BM_AudioFrameLoopbackMix)->RangeMultiplier(4)->Range(1, 64)->Complexity();
