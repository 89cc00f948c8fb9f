#include "menus/MenuHome.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(MenuHome, AMenu) {}

void MenuHome::Start() {}
void MenuHome::CheckUnlock(Character*) { SC_PENDING(); }
void MenuHome::ChangeUltText() { SC_PENDING(); }
void MenuHome::Play() { SC_PENDING(); }

}  // namespace Oxvale
