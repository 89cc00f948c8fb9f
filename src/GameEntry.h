#pragma once
// What the program runs once the engine is up: the game's start-up, then the frame loop.
#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"

namespace Oxvale {
// Before the engine exists: with --replay, reads the recording and sets the command line and
// the data folder from it; with --record, keeps the starting save. False (with `exitCode`) when
// the program must stop.
bool PrepareRecordedRun(sc::CommandLine& cl, const std::string& buildId, int& exitCode);
int RunGame(sc::Engine& engine, const sc::CommandLine& cl);
}  // namespace Oxvale
