#pragma once
// The program's command line, shared by the game and the tools.
#include <optional>
#include <string>

#include "engine/core/EngineSystem.h"

namespace sc {

struct CommandLine {
  EngineConfig engine;
  int frames = 0;            // 0: until the window closes
  bool bot = false;
  int levels = 1;            // level attempts the bot plays at most
  int botUntilLevel = 0;     // > 0: the bot stops once it has won this level
  int botMaxLosses = 0;      // > 0: the bot gives up when a level is lost this many times in a row
  std::string botDifficulty; // "normal", "hard" or "extreme": chosen on the home screen first
  std::string balanceDir;    // write a balance report of many bot runs into this folder
  int balanceSeeds = 10;
  int balanceLevels = 20;
  int jobs = 0;              // parallel processes of the balance report (0: one per core)
  bool checkContent = false;
  std::string scene;         // first scene (empty: the game's default)
  std::string recordFile;    // write a recording of the run here
  std::string replayFile;    // play this recording back instead of live input
  bool dataDirGiven = false; // --data-dir was on the command line
  int ultimate = -1;         // development: >= 0, every level starts with this ultimate type and a full gauge
  bool castShots = false;    // development: with --screenshot in a window, every cast is shot at set moments
  float waveAt = 0;          // development: > 0, each wave's enemies stand this far in front of the caster
  bool waveWalk = false;     // development: with waveAt, they walk on from there
};

// Parses argv; prints help or an error and returns nothing when the program should exit
// (`exitCode` tells how).
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& exitCode);

}  // namespace sc
