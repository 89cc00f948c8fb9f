#pragma once
// The content check of the ultimates, run by `--check-content`: the attack templates of
// ResourcesManager.ultis against the structure each attack relies on, the cut-scene camera's
// controller against the triggers the attacks set, and every character's controller against
// its ultimate triggers. Each problem is one warning.
#include <string>
#include <vector>

namespace sc {
class AnimatorController;
class GameObject;
}  // namespace sc

namespace Oxvale {

// Returns the number of problems found.
int CheckUltimateContent();

// Problems of the ultis template of `index` (UltimateManager::UltiIndex).
std::vector<std::string> CheckUltiTemplate(int index, const sc::GameObject* tmpl);
// Problems of a controller against triggers it must answer: each one a trigger parameter with a
// transition on it into a state that plays a clip; with `event`, that clip must also fire it.
std::vector<std::string> CheckUltimateTriggers(const sc::AnimatorController* controller, const std::vector<std::string>& triggers,
                                               const std::string& event = "");

}  // namespace Oxvale
