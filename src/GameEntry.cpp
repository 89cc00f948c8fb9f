/*
 * Runs the game on an engine, either plainly, while recording, or while replaying a recording.
 * PrepareRecordedRun comes first and may rewrite the command line, since the seed, window size and
 * data folder must be settled before the engine exists. It leaves the mode and the run's data in
 * the state behind R(), where RunGame finds them. RunGame loads the scene, adds the development
 * helpers and the bot that the command line asks for, and runs the frame loop. Afterwards a
 * recording is written out with its report and final save, while a replay is compared with the
 * ones it recorded.
 */
#include "GameEntry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bot/PlayBot.h"
#include "casting/DevCastShots.h"
#include "casting/DevWave.h"
#include "ultimates/DevUltimate.h"
#include "engine/app/Replay.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/WallClock.h"
#include "engine/data/SceneManager.h"
#include "services/KXBootstrapper.h"

namespace Oxvale {

namespace {

// Stored keys that identify the player: never written into a recording, never compared.
const std::vector<std::string> kPrivateKeys = {"ADVERTISING_ID"};

// Shared by PrepareRecordedRun, RunGame and the bot's output callback. The two flags are set in
// exclusive branches, so one run never both records and replays.
struct RecordedRunState {
  bool recording = false;
  bool replaying = false;
  sc::ReplayRun run;
  std::string report;  // what this run printed as its report
};
RecordedRunState& R() {
  static RecordedRunState s;
  return s;
}

}  // namespace

// When both files are given the replay wins and nothing is recorded; with neither, the command
// line stays as it was. Each failure sets exit code 2, apart from the 1 that RunGame returns for a
// replay that differs.
bool PrepareRecordedRun(sc::CommandLine& cl, const std::string& buildId, int& exitCode) {
  RecordedRunState& r = R();
  if (!cl.replayFile.empty()) {
    std::string error;
    auto run = sc::Replay::Read(cl.replayFile, buildId, error);
    if (!run) {
      std::fprintf(stderr, "replay: %s\n", error.c_str());
      exitCode = 2;
      return false;
    }
    r.run = std::move(*run);
    r.replaying = true;
    // The recording decides how the run goes; only whether a window shows it is the player's.
    cl.engine.seed = r.run.seed;
    cl.engine.windowWidth = r.run.width;
    cl.engine.windowHeight = r.run.height;
    // With the path empty, RunGame sets no shot prefix and adds no DevCastShots.
    cl.engine.screenshotPath.clear();
    // Each option falls back to the default given here when the recording lacks it.
    cl.bot = r.run.options.value("bot", false);
    cl.levels = r.run.options.value("levels", 1);
    cl.scene = r.run.options.value("scene", std::string());
    cl.botUntilLevel = r.run.options.value("botUntilLevel", 0);
    cl.botMaxLosses = r.run.options.value("botMaxLosses", 0);
    cl.botDifficulty = r.run.options.value("botDifficulty", std::string());
    cl.frames = r.run.frames;
    // Without a folder named by the player, the replay gets a fresh one, so the restored save does
    // not land in the usual data folder. mkdtemp replaces the X's in place, so tmpl then holds the
    // real name.
    if (!cl.dataDirGiven) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "sealcast-replay-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "replay: cannot make a data folder under %s\n", tmpl.c_str());
        exitCode = 2;
        return false;
      }
      cl.engine.dataDir = tmpl;
    }
    if (!sc::Replay::RestoreSave(cl.engine.dataDir, r.run, error)) {
      std::fprintf(stderr, "replay: %s\n", error.c_str());
      exitCode = 2;
      return false;
    }
    std::printf("replay: %s, build %s, %d frames, data folder %s\n", cl.replayFile.c_str(), r.run.version.c_str(),
                r.run.frames, cl.engine.dataDir.string().c_str());
    std::fflush(stdout);
  } else if (!cl.recordFile.empty()) {
    r.recording = true;
    r.run = sc::ReplayRun{};
    r.run.version = buildId;
    // A recorded run needs a seed of its own to be played again.
    if (!cl.engine.seed) cl.engine.seed = uint64_t(sc::WallClock::NowMillis()) | 1;
    // By now the seed is settled: a given one is unchanged, otherwise it is the clock's
    // milliseconds with the lowest bit set, so 1000 becomes 1001 and the result is never zero.
    r.run.seed = cl.engine.seed;
    r.run.headless = cl.engine.headless;
    r.run.width = cl.engine.windowWidth;
    r.run.height = cl.engine.windowHeight;
    r.run.startMillis = sc::WallClock::NowMillis();
    // These keys must match the ones the replay branch reads; a misspelt one would quietly replay
    // with the default.
    r.run.options = {{"bot", cl.bot},           {"levels", cl.levels},
                     {"scene", cl.scene},       {"botUntilLevel", cl.botUntilLevel},
                     {"botMaxLosses", cl.botMaxLosses}, {"botDifficulty", cl.botDifficulty}};
    sc::Replay::SnapshotSave(cl.engine.dataDir, kPrivateKeys, r.run);
  }
  exitCode = 0;
  return true;
}

// A plain or recorded run returns the engine's code, and a scene that cannot be loaded returns 1.
// A replay returns 0 only when its report and save match the recording, whatever code the engine
// gave.
int RunGame(sc::Engine& engine, const sc::CommandLine& cl) {
  RecordedRunState& r = R();
  // The publisher services exist before any scene component is created.
  sc::Replay::Recorder recorder;
  // End is called on both recorder and player below, so each has to accept it without a Begin.
  sc::Replay::Player player;
  if (r.recording) recorder.Begin(engine, r.run);
  if (r.replaying) player.Begin(engine, r.run);
  Brisklib::KXBootstrapper::ExecuteKXManager();
  std::string scene = cl.scene.empty() ? "Game" : cl.scene;
  if (!sc::SceneManager::LoadSceneNow(scene)) return 1;
  // Zero is a valid type here; a negative value means that no ultimate was asked for.
  if (cl.ultimate >= 0) {
    sc::GameObject* go = engine.world().CreateGameObject("DevUltimate");
    // Keeps the helper alive when another scene is loaded.
    sc::DontDestroyOnLoad(go);
    auto* dev = go->AddComponent<DevUltimate>();
    dev->type = cl.ultimate;
    if (!cl.engine.headless && !cl.engine.screenshotPath.empty()) {
      dev->shotPrefix = cl.engine.screenshotPath;
      // "shots/a.png" becomes "shots/a", while a bare ".png" is kept because the name must be
      // longer than the ending.
      if (dev->shotPrefix.size() > 4 && dev->shotPrefix.ends_with(".png")) dev->shotPrefix.resize(dev->shotPrefix.size() - 4);
    }
  }
  if (cl.castShots && !cl.engine.headless && !cl.engine.screenshotPath.empty()) {
    sc::GameObject* go = engine.world().CreateGameObject("DevCastShots");
    sc::DontDestroyOnLoad(go);
    auto* dev = go->AddComponent<DevCastShots>();
    dev->shotPrefix = cl.engine.screenshotPath;
    if (dev->shotPrefix.size() > 4 && dev->shotPrefix.ends_with(".png")) dev->shotPrefix.resize(dev->shotPrefix.size() - 4);
  }
  if (cl.waveAt > 0) {
    sc::GameObject* go = engine.world().CreateGameObject("DevWave");
    sc::DontDestroyOnLoad(go);
    auto* dev = go->AddComponent<DevWave>();
    dev->distance = cl.waveAt;
    dev->walk = cl.waveWalk;
  }
  if (cl.bot && cl.engine.headless && !r.recording && !r.replaying) {
    // A headless bot run is a simulation: its calendar (ad intervals, timestamps) follows the
    // frames played, not how fast this machine plays them, so a seed plays the same anywhere.
    sc::WallClock::StartRun(sc::WallClock::NowMillis());
    // The filter hands dt back unchanged; it serves only as a hook that moves the calendar on once
    // per frame.
    engine.SetFrameDeltaFilter([](float dt) {
      sc::WallClock::AdvanceRun(double(dt));
      return dt;
    });
  }
  if (cl.bot) {
    // The bot plays through the pointer queue and asks the engine to quit when it is done.
    sc::GameObject* go = engine.world().CreateGameObject("PlayBot");
    sc::DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<PlayBot>();
    bot->levels = cl.levels;
    bot->untilLevel = cl.botUntilLevel;
    bot->maxLossesInRow = cl.botMaxLosses;
    bot->difficulty = cl.botDifficulty;
    bot->seed = sc::Random::seed();
    if (!cl.engine.headless && !cl.engine.screenshotPath.empty()) {
      std::string shots = cl.engine.screenshotPath;
      if (shots.size() > 4 && shots.substr(shots.size() - 4) == ".png") shots.resize(shots.size() - 4);
      bot->shotPrefix = shots;
    }
    // The report kept here is what a replay is compared with. The flush matters when stdout is a
    // pipe, as under RunBalance, since the lines would otherwise sit in a buffer.
    bot->output = [](const std::string& line) {
      R().report += line + "\n";
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }
  int code = engine.Run(cl.frames);
  if (!r.recording && !r.replaying) return code;
  // Taken before Shutdown, for the comparison and the message below.
  const int frames = engine.framesRun();
  recorder.End();
  player.End();
  // The save is read once everything was committed and closed.
  engine.Shutdown();
  auto save = sc::Replay::ReadStoredValues(cl.engine.dataDir);
  // The starting snapshot was given the same key list, so neither save in the recording is meant
  // to hold these values.
  sc::Replay::DropKeys(save, kPrivateKeys);
  if (r.recording) {
    r.run.report = r.report;
    r.run.save = save;
    std::string error;
    if (!sc::Replay::Write(cl.recordFile, r.run, error)) {
      std::fprintf(stderr, "record: %s\n", error.c_str());
      // A failing run keeps its own code; 1 is used only when the run itself ended with 0.
      return code ? code : 1;
    }
    std::printf("record: %d frames written to %s\n", frames, cl.recordFile.c_str());
    return code;
  }
  std::string diff = sc::Replay::Compare(r.run, frames, r.report, save);
  if (diff.empty()) {
    std::printf("replay: same report and save as recorded\n");
    return 0;
  }
  std::printf("replay: differs from the recording: %s\n", diff.c_str());
  return 1;
}

}  // namespace Oxvale
