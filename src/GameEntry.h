#pragma once
// What the program runs once the engine is up: the game's start-up, then the frame loop.
#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"

namespace Oxvale {
int RunGame(sc::Engine& engine, const sc::CommandLine& cl);
}  // namespace Oxvale
