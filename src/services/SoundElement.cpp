/*
 * Lets an effect player's owner react when the player is destroyed, running its action at most
 * once.
 */
#include "services/SoundElement.h"

namespace Oxvale::Brisklib {

SC_REGISTER(SoundElement, sc::Behaviour) {
  t.Field("audioSource", &SoundElement::audioSource);
}

void SoundElement::OnDestroy() {
  if (auto action = std::move(onDestroyAction)) action();
}

}  // namespace Oxvale::Brisklib
