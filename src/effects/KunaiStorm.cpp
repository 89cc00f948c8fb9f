/*
 * Releases child volleys one after another. Start puts this object in the player's AnimEvent and
 * sets the blades' damage; Activation advances `_index` through the children in order.
 */
#include "effects/KunaiStorm.h"

#include <cmath>

#include "effects/EffectConventions.h"
#include "effects/Kunai.h"
#include "enemies/AnimEvent.h"
#include "enemies/FxDictionnary.h"

namespace Oxvale {

SC_REGISTER(KunaiStorm, KXBehaviour) { t.Method("Activation", &KunaiStorm::Activation); }

void KunaiStorm::Start() {
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->kunaiStorm = sc::Ref<sc::Behaviour>(this);
  SetDamages();
}

void KunaiStorm::SetDamages() {
  const int level = Effects::UpgradeLevel("Kunai Storm");
  if (level < 2) return;
  // Two levels buy one point, rounded down: levels 2 and 3 give 3, level 4 gives 4. Inactive
  // children are searched too, as waiting volleys are switched off.
  const int d = int(std::trunc(float(level) * 0.5f + 2.0f));
  for (Kunai* k : GetComponentsInChildren<Kunai>(true)) k->damages = d;
}

void KunaiStorm::Activation() {
  using namespace Effects;
  CamShake(Shake::Light);
  FxDictionnary::Instantiate("HitSmoke", transform()->position(), sc::Quat(1, 0, 0, 0), MapTransform());
  PlaySpatial(this, "WindBlow", 1, 1, transform(), 500);
  // With the volleys spent, an activation still shakes, smokes and sounds but releases nothing.
  if (_index >= transform()->childCount()) return;
  sc::Transform* volley = transform()->GetChild(_index++);
  // The storm is spawned unrotated: each volley is turned to the character's facing.
  sc::Vec3 fwd = CharacterForward();
  fwd.y = 0;
  if (glm::length(fwd) > 1e-4f) volley->SetRotation(sc::math::LookRotation(glm::normalize(fwd)) * volley->localRotation());
  // Switched on after the turn, since a storm kunai's Start takes its flight direction from its
  // own forward.
  volley->gameObject()->SetActive(true);
}

}  // namespace Oxvale
