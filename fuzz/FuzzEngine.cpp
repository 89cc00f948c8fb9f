/*
 * Holds the two process-wide objects the fuzz targets use, the registry and the engine, each built
 * on first use.
 */
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "fuzz/FuzzTarget.h"

namespace sc::fuzz {

// A function-local static, so registrars running during another file's static initialisation find
// the vector already built.
std::vector<Target>& Targets() {
  static std::vector<Target> t;
  return t;
}

Engine& SharedEngine() {
  static std::unique_ptr<Engine> engine = [] {
    Log::SetConsoleLevel(static_cast<LogLevel>(int(LogLevel::Error) + 1));
    EngineConfig c;
    c.headless = true;
    c.contentDir = SC_FUZZ_CONTENT_DIR;
    c.generatedDir = SC_FUZZ_GENERATED_DIR;
    c.dataDir = std::filesystem::temp_directory_path() / ("sealcast-fuzz-" + std::to_string(getpid()));
    c.seed = 1;
    auto e = std::make_unique<Engine>(c);
    e->Init();
    return e;
  }();
  return *engine;
}

}  // namespace sc::fuzz
