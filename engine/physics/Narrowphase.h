#pragma once
// Closed-form narrowphase for the pairs the game makes most (internal to engine/physics): a
// capsule or a sphere against a box (every walker on the ground, ragdoll limbs against the
// ground, the hips and the torso) and a capsule against a sphere. Bullet runs GJK on them; but
// a capsule is a segment with a radius, a sphere a point with one and a box a smaller box with
// a margin, so the distance of their cores is exact and cheap. When the cores themselves meet
// (a deep penetration, no direction to push along) Bullet's GJK/EPA decides, as before.
#include <btBulletCollisionCommon.h>

namespace sc::narrow {

// Whether two convex shapes overlap (their outer surfaces touch or cross), for trigger pairs.
// False when the pair is not one of the kinds above (`known` tells).
bool Overlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb, bool& known);

// Registers the contact algorithms with the dispatcher (the shapes' own kinds are kept for
// every other pair).
void Register(btCollisionDispatcher& dispatcher);

// The segment [p0, p1] against the box of half extents h centred at the origin, both in the
// box's frame: the squared distance and the segment parameter (0..1) of the closest point.
btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btVector3& h, btScalar& t);

}  // namespace sc::narrow
