#pragma once
// Recorded runs: everything a run needs to be played again, and the state it ended in.
//
// A recording keeps the build that made it, the random seed, the screen, the game's own options,
// the saved data it started from (the files of the data folder), the length of every frame and
// the pointer events of every frame. Played back on the same build, from the same files, with
// the same frames and events, the run takes the same course: the replay then compares the report
// and the save it ends with against the recorded ones. During both, the wall clock is the run's
// start time plus its unscaled time, so stored timestamps agree too.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Pointer.h"

namespace sc {

class Engine;

struct RecordedInput {
  int frame = 0;
  PointerEvent event;
};

struct ReplayRun {
  std::string version;                          // build identity of the recorder
  uint64_t seed = 0;
  bool headless = true;
  int width = 0, height = 0;                    // screen in pixels
  int64_t startMillis = 0;                      // wall clock at the first frame
  nlohmann::json options = nlohmann::json::object();  // the program's own options (bot, levels...)
  std::map<std::string, std::string> startSave;       // stored key -> typed value text
  std::map<std::string, std::string> startFiles;      // other data-folder files -> bytes
  int frames = 0;
  std::vector<float> deltas;                    // per frame; empty when every frame is 1/60 s
  std::vector<RecordedInput> input;
  // How the run ended.
  std::string report;
  std::map<std::string, std::string> save;      // stored key -> typed value text
};

namespace Replay {

// Reads the saved state of a data folder into `run` (its stored values and the schedule file).
// Keys starting with one of `privatePrefixes` (identifiers of the player) are left out: a
// recording is meant to be attached to a bug report.
void SnapshotSave(const std::filesystem::path& dataDir, const std::vector<std::string>& privatePrefixes,
                  ReplayRun& run);
// Writes a recording's starting save into `dataDir`, which must not hold a save already.
// False with `error` set.
bool RestoreSave(const std::filesystem::path& dataDir, const ReplayRun& run, std::string& error);
// Leaves out of `values` the keys starting with one of `prefixes`.
void DropKeys(std::map<std::string, std::string>& values, const std::vector<std::string>& prefixes);
// Every stored value of the preferences file in `dataDir`, as "int:5", "float:2.5", "string:x".
std::map<std::string, std::string> ReadStoredValues(const std::filesystem::path& dataDir);

bool Write(const std::filesystem::path& file, const ReplayRun& run, std::string& error);
// Reads a recording. On failure returns nothing and sets `error` to one line saying why: missing,
// damaged or truncated, not a recording, or made by another build than `expectedVersion`.
std::optional<ReplayRun> Read(const std::filesystem::path& file, const std::string& expectedVersion,
                              std::string& error);

// The first difference between a recorded ending and a replayed one, or empty when the same.
std::string Compare(const ReplayRun& recorded, int frames, const std::string& report,
                    const std::map<std::string, std::string>& save);

// Hooks the engine's frames while a run is recorded: frame lengths, pointer events, wall clock.
class Recorder {
 public:
  // `run` holds the header already (version, seed, screen, options, start files).
  void Begin(Engine& engine, ReplayRun& run);
  void End();
 private:
  ReplayRun* run_ = nullptr;
  Engine* engine_ = nullptr;
  int frame_ = -1;
};

// Feeds a recording's frame lengths and pointer events to the engine in place of real ones.
class Player {
 public:
  void Begin(Engine& engine, const ReplayRun& run);
  void End();
 private:
  const ReplayRun* run_ = nullptr;
  Engine* engine_ = nullptr;
  int frame_ = -1;
  size_t next_ = 0;
};

}  // namespace Replay
}  // namespace sc
