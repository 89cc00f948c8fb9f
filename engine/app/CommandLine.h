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
  int levels = 1;
  bool checkContent = false;
  std::string scene;         // first scene (empty: the game's default)
  std::string recordFile;    // write a recording of the run here
  std::string replayFile;    // play this recording back instead of live input
  bool dataDirGiven = false; // --data-dir was on the command line
};

// Parses argv; prints help or an error and returns nothing when the program should exit
// (`exitCode` tells how).
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, int& exitCode);

}  // namespace sc
