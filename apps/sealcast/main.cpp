// The game program: parses the command line, starts the engine, hands over to the game.
#include <cstdio>
#include <cstdlib>

#include "engine/app/CommandLine.h"
#include "engine/app/ContentCheck.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "BuildId.h"
#include "GameEntry.h"
#include "bot/BalanceReport.h"
#include "core/MapContentCheck.h"
#include "core/CatalogueCheck.h"
#include "effects/SpellContentCheck.h"
#include "ultimates/UltimateContentCheck.h"

namespace {

// The end of a run: what must outlive the process is written by the engine's shutdown (quit
// hooks, preferences, records, the window's placement, logs on stderr); freeing the world and
// the caches next would only hand memory back that the system takes back at once, and it was a
// tenth of a short run. Sanitizer builds free everything, so their leak check sees the whole run.
int EndRun(sc::Engine& engine, int code) {
#if defined(__SANITIZE_ADDRESS__)
  (void)engine;
  return code;
#else
  engine.ShutdownForExit();
  std::fflush(nullptr);
  std::_Exit(code);
#endif
}

int Main(int argc, char** argv) {
  int code = 0;
  auto cl = sc::ParseCommandLine(argc, argv, code);
  if (!cl) return code;
  if (!cl->balanceDir.empty()) return Oxvale::RunBalance(*cl, "/proc/self/exe");
  if (!Oxvale::PrepareRecordedRun(*cl, SC_BUILD_ID, code)) return code;
  // The content check reads only: with no data folder nothing is stored, recorded or created.
  if (cl->checkContent) {
    cl->engine.dataDir.clear();
    sc::Resources::SetDeferDecoding(false);  // every asset the checks load is read whole
  }
  sc::Engine engine(cl->engine);
  engine.Init();
  if (cl->checkContent) {
    const int problems = sc::CheckContent() + Oxvale::CheckCatalogueFiles() + Oxvale::CheckSpellContent() +
                         Oxvale::CheckMapContent() + Oxvale::CheckUltimateContent();
    if (problems > 0) sc::Log::Error(sc::Str("content check failed: ", problems, " problems"));
    return EndRun(engine, problems == 0 ? 0 : 1);
  }
  return EndRun(engine, Oxvale::RunGame(engine, *cl));
}
}  // namespace

int main(int argc, char** argv) {
  // The frame loop guards every call; this is for start-up and shutdown, so that nothing thrown
  // ends the program with an abort (the engine is destroyed, and the save closed, on the way out).
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    sc::Log::Error(sc::Str("sealcast: stopped by an unexpected error: ", e.what()));
  } catch (...) {
    sc::Log::Error("sealcast: stopped by an unexpected error");
  }
  return 1;
}
