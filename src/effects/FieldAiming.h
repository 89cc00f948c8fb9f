#pragma once
// The aiming shared by the three aimed force fields (black hole, vortex, fear zone): hovering
// over the aim point, the ground marker kept under them, and their registration with the
// caster's animation-event receiver so that the casting animation can release them.
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace Oxvale {

class BlackHole;
class Vortex;
class FearZone;

namespace Fields {

// Height of an aimed field above the aim point.
inline constexpr float kHoverHeight = 5.0f;
// Length of the ground ray and height of the marker above the ground.
inline constexpr float kGroundRay = 200.0f;
inline constexpr float kMarkerLift = 0.35f;

// Puts `t` at the aim point + up × 5 (nothing without a player).
void FollowAim(sc::Transform* t);
// Casts the ground ray down from `from` against `mask`; on a hit the marker goes to the hit
// point + up × 0.35 with the rotation of the object hit. Returns whether it hit.
bool PlaceZone(sc::Transform* from, sc::GameObject* marker, int mask, sc::RaycastHit& hit);

// Stores the field in the matching reference of the AnimEvent on the player's character.
void RegisterWaiting(BlackHole* b);
void RegisterWaiting(Vortex* v);
void RegisterWaiting(FearZone* f);

}  // namespace Fields
}  // namespace Oxvale
