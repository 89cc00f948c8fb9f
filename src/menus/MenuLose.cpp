#include "menus/MenuLose.h"

namespace Oxvale {

SC_REGISTER(MenuLose, AMenu) {}

void MenuLose::Start() {}

}  // namespace Oxvale
