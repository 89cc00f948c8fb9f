#pragma once
// The game's own content checks for spells, run by `--check-content` after the engine's: casting
// clips lacking a required event, template slots that a casting event uses left empty or pointing
// at a missing template, and named effects spawned but not registered in the effect table. Each
// problem is one warning.
#include <string>
#include <utility>
#include <vector>

namespace Oxvale {

// Returns the number of problems found.
int CheckSpellContent();

// The events each casting trigger's clip must fire, in this order (EndSkill comes last in every
// clip and is checked on its own).
const std::vector<std::pair<std::string, std::vector<std::string>>>& RequiredCastingEvents();
// Problems of one casting clip's events against its trigger (empty when sound).
std::vector<std::string> CheckCastingEvents(const std::string& trigger, const std::vector<std::string>& events);

}  // namespace Oxvale
