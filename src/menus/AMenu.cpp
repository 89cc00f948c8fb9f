#include "menus/AMenu.h"

namespace Oxvale {

SC_REGISTER(AMenu, KXBehaviour) {}

void AMenu::Display() { gameObject()->SetActive(true); }
void AMenu::Hide() { gameObject()->SetActive(false); }

}  // namespace Oxvale
