// Cost of preference writes: the cache, the frame-end commit of 10,000 changes, and start-up load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

// Measures the preference store at its separate stages: writing to the cache, committing, and
// loading from disk. The benchmarks share one key set and the Write helper, whose round number
// must rise between calls so that values really change. Only the frame-end benchmark needs an
// engine; the others drive PlayerPrefs directly and open and close it themselves.
constexpr int kWrites = 10000;

// Removes what an earlier run left, so a store opened here starts empty. The folder itself is not
// created here.
std::filesystem::path BenchDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / "sealcast-bench-prefs" / name;
  std::filesystem::remove_all(dir);
  return dir;
}

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  keys.reserve(kWrites);
  // The fixed suffix keeps keys distinct: 0 gives SpellUpgrade_01, 12 gives SpellUpgrade_121.
  for (int i = 0; i < kWrites; ++i) keys.push_back("SpellUpgrade_" + std::to_string(i) + "1");
  return keys;
}

// Key i holds round + i, so key 5 goes from 6 to 7 between rounds 1 and 2 and no write repeats the
// previous value.
void Write(const std::vector<std::string>& keys, int round, bool strings) {
  for (int i = 0; i < kWrites; ++i) {
    if (strings)
      sc::PlayerPrefs::SetString(keys[i], R"({"level":)" + std::to_string(round + i) + R"(,"points":[1,2,3]})");
    else
      sc::PlayerPrefs::SetInt(keys[i], round + i);
  }
}

sc::EngineConfig Config(const std::filesystem::path& dir) {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  c.dataDir = dir;
  return c;
}

// 10,000 changed values written, then one engine frame whose end commits them in one transaction.
void BM_Write10000_CommitAtFrameEnd(benchmark::State& state) {
  const bool strings = state.range(0) != 0;
  sc::Engine engine(Config(BenchDir(strings ? "frame-strings" : "frame-ints")));
  engine.Init();
  const auto keys = Keys();
  int round = 0;
  for (auto _ : state) {
    Write(keys, ++round, strings);
    engine.RunFrame(sc::Engine::kHeadlessFrame);
  }
  // If the frame end had not committed, the loop would have timed little more than cache writes.
  if (sc::PlayerPrefs::PendingCount() != 0) state.SkipWithError("changes were left uncommitted");
  state.SetItemsProcessed(state.iterations() * kWrites);
  state.SetLabel(strings ? "strings" : "ints");
}
BENCHMARK(BM_Write10000_CommitAtFrameEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The commit alone (writes excluded from the timing).
void BM_Commit10000(benchmark::State& state) {
  sc::PlayerPrefs::Open(BenchDir("commit") / "prefs.sqlite");
  const auto keys = Keys();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Write(keys, ++round, false);
    state.ResumeTiming();
    sc::PlayerPrefs::Save();
  }
  sc::PlayerPrefs::Close();
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_Commit10000)->Unit(benchmark::kMillisecond);

// The writes alone, in memory: what a frame pays before its end.
void BM_Write10000_CacheOnly(benchmark::State& state) {
  // Closes any store left open, so these writes have no file behind them.
  sc::PlayerPrefs::Close();
  const auto keys = Keys();
  int round = 0;
  for (auto _ : state) Write(keys, ++round, false);
  sc::PlayerPrefs::Close();
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_Write10000_CacheOnly)->Unit(benchmark::kMillisecond);

// Opening a store of 10,000 values (start-up).
void BM_Open10000(benchmark::State& state) {
  const auto file = BenchDir("open") / "prefs.sqlite";
  sc::PlayerPrefs::Open(file);
  // The file is filled once, untimed, and closed so that the first timed Open has to load it.
  Write(Keys(), 1, true);
  sc::PlayerPrefs::Close();
  for (auto _ : state) {
    sc::PlayerPrefs::Open(file);
    benchmark::DoNotOptimize(sc::PlayerPrefs::HasKey("SpellUpgrade_01"));
    state.PauseTiming();
    // The next Open must start from a closed store, but closing is not part of start-up.
    sc::PlayerPrefs::Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open10000)->Unit(benchmark::kMillisecond);

}  // namespace
