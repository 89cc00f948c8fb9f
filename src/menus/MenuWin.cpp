#include "menus/MenuWin.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(MenuWin, AMenu) {}

void MenuWin::Start() {}
void MenuWin::OnEnable() {}
void MenuWin::GoZero() { SC_PENDING(); }
void MenuWin::ChangeImageLong() { SC_PENDING(); }
void MenuWin::UnlockMenuLong() { SC_PENDING(); }

}  // namespace Oxvale
