/*
 * Supplies the aiming steps that fields such as FearZone share: hovering over the aim point,
 * projecting a marker onto the ground, and handing the field to the player's animation events.
 * FollowAim sets the position from which PlaceZone casts its ray, so the marker depends on the
 * hover being up to date.
 */
#include "effects/FieldAiming.h"

#include "casting/Player.h"
#include "core/KXBehaviour.h"
#include "effects/BlackHole.h"
#include "effects/FearZone.h"
#include "effects/Vortex.h"
#include "enemies/AnimEvent.h"

namespace Oxvale::Fields {

void FollowAim(sc::Transform* t) {
  if (!t || !KXBehaviour::PLAYER) return;
  t->SetPosition(KXBehaviour::PLAYER->targetPos + sc::Vec3(0, kHoverHeight, 0));
}

// The result tells whether ground was found, with or without a marker. On a miss the marker is
// left where it was; on a hit the caller's hit record describes the point.
bool PlaceZone(sc::Transform* from, sc::GameObject* marker, int mask, sc::RaycastHit& hit) {
  if (!from) return false;
  if (!sc::Physics::Raycast(from->position(), sc::Vec3(0, -1, 0), hit, kGroundRay, mask)) return false;
  if (marker) {
    sc::Transform* hitT = hit.transform();
    // The tilt comes from the rotation of the object struck, not from the surface normal, and the
    // small lift keeps the marker off the surface.
    marker->transform()->SetPositionAndRotation(hit.point + sc::Vec3(0, kMarkerLift, 0),
                                                hitT ? hitT->rotation() : sc::Quat(1, 0, 0, 0));
  }
  return true;
}

namespace {
AnimEvent* Receiver() { return AnimEvent::OfPlayer(); }
}  // namespace

// Each field type has its own slot in the receiver, hence one overload per type. Registering
// another field of the same type replaces the earlier reference, and without a receiver nothing is
// recorded.
void RegisterWaiting(BlackHole* b) {
  if (AnimEvent* a = Receiver()) a->blackHole = sc::Ref<sc::Behaviour>(b);
}
void RegisterWaiting(Vortex* v) {
  if (AnimEvent* a = Receiver()) a->vortex = sc::Ref<sc::Behaviour>(v);
}
void RegisterWaiting(FearZone* f) {
  if (AnimEvent* a = Receiver()) a->fearZone = sc::Ref<sc::Behaviour>(f);
}

}  // namespace Oxvale::Fields
