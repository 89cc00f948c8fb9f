#pragma once
// The game's content checks for levels, run by `--check-content`: the catalogue's map count,
// and for every map that it loads, that its steps stand on the navigation mesh and can be
// reached one from the next, that every fighting step has a wave, that every enemy can walk
// from where it stands (a glider: from where it lands) to its step, and that the world
// objects and special enemies have what they need. Each problem is one warning.
namespace Oxvale {

// Returns the number of problems found.
int CheckMapContent();

}  // namespace Oxvale
