#include "engine/physics/Narrowphase.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace sc::narrow {

namespace {

// Cores closer than this have no reliable direction between them.
constexpr btScalar kCoreTouch = btScalar(1e-4);
// Far more than rounding can blur: a pair told apart by this much beyond its reach is apart.
constexpr btScalar kSurelyApart = btScalar(0.01);

// A capsule's or a sphere's core: a segment (a point for a sphere) and the radius around it.
bool Rounded(const btConvexShape* s, const btTransform& t, btVector3& p0, btVector3& p1, btScalar& r) {
  switch (s->getShapeType()) {
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      btVector3 e(0, 0, 0);
      e[c->getUpAxis()] = c->getHalfHeight();
      p0 = t(e);
      p1 = t(-e);
      r = c->getRadius();
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      p0 = p1 = t.getOrigin();
      r = static_cast<const btSphereShape*>(s)->getRadius();
      return true;
    default:
      return false;
  }
}

btScalar Clamp01(btScalar v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

[[gnu::always_inline]] inline btVector3 ClampToBox(const btVector3& p, const btVector3& h) {
  return btVector3(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z()));
}

// Closest points of the segments [p0, p1] and [q0, q1] (parameters s and t).
void SegmentSegment(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1, btScalar& s,
                    btScalar& t) {
  const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  const btScalar eps = btScalar(1e-12);
  if (a <= eps && e <= eps) {
    s = t = 0;
    return;
  }
  if (a <= eps) {
    s = 0;
    t = Clamp01(f / e);
    return;
  }
  const btScalar c = d1.dot(r);
  if (e <= eps) {
    t = 0;
    s = Clamp01(-c / a);
    return;
  }
  const btScalar b = d1.dot(d2), denom = a * e - b * b;
  s = denom > eps ? Clamp01((b * f - c * e) / denom) : 0;
  t = (b * s + f) / e;
  if (t < 0) {
    t = 0;
    s = Clamp01(-c / a);
  } else if (t > 1) {
    t = 1;
    s = Clamp01((b - c) / a);
  }
}

// Closest points of two cores, in world space, and the margins around them; false for kinds
// this file does not know.
struct Cores {
  btVector3 a, b;      // closest core points
  btScalar ma = 0, mb = 0;
  // A capsule lying along a box face touches it along a line: the far end of the segment is
  // a second support point (on the same face as the closest one).
  bool hasSecond = false;
  btVector3 a2, b2;
  // Farther apart than the threshold (by more than rounding blurs): no closest points made.
  bool apart = false;
};

// An overlap test asks for no second point (wantSecond false).
bool Closest(const btConvexShape* sa, const btTransform& ta, const btConvexShape* sb, const btTransform& tb,
             btScalar threshold, Cores& out, bool wantSecond = true) {
  const int ka = sa->getShapeType(), kb = sb->getShapeType();
  btVector3 p0, p1, q0, q1;
  btScalar ra, rb;
  const bool roundA = Rounded(sa, ta, p0, p1, ra);
  const bool roundB = Rounded(sb, tb, q0, q1, rb);
  if (roundA && roundB) {
    btScalar s, t;
    SegmentSegment(p0, p1, q0, q1, s, t);
    out.a = p0.lerp(p1, s);
    out.b = q0.lerp(q1, t);
    out.ma = ra;
    out.mb = rb;
    return true;
  }
  const bool boxA = ka == BOX_SHAPE_PROXYTYPE, boxB = kb == BOX_SHAPE_PROXYTYPE;
  if (!((roundA && boxB) || (boxA && roundB))) return false;
  // The rounded one against the box, in the box's frame.
  const btTransform& tbox = boxA ? ta : tb;
  auto* box = static_cast<const btBoxShape*>(boxA ? sa : sb);
  const btVector3 s0 = tbox.invXform(boxA ? q0 : p0), s1 = tbox.invXform(boxA ? q1 : p1);
  const btScalar r = boxA ? rb : ra;
  const btVector3 h = box->getHalfExtentsWithoutMargin();
  const btScalar mbox = box->getMargin();
  // Wholly beyond one face plane of the box: most pairs a crowd makes in the broadphase (the
  // boxes around rotated zones hold capsules beside them) end here, before the segment is
  // measured against the box.
  const btScalar reach = r + mbox + threshold + kSurelyApart;
  for (int i = 0; i < 3; ++i) {
    if (std::min(s0[i], s1[i]) > h[i] + reach || std::max(s0[i], s1[i]) < -h[i] - reach) {
      out.apart = true;
      return true;
    }
  }
  btScalar t = 0;
  SegmentBoxDistance2(s0, s1, h, t);
  const btVector3 ps = s0.lerp(s1, t), pb = ClampToBox(ps, h);
  btVector3 round = tbox(ps), onBox = tbox(pb);
  btVector3 round2, onBox2;
  bool second = false;
  const btVector3 n = ps - pb;
  const btScalar nl = n.length();
  if (wantSecond && nl > kCoreTouch && (s1 - s0).length2() > kCoreTouch * kCoreTouch) {
    // The other end of the segment, when it rests on the same face within reach.
    const btVector3 e = t < btScalar(0.5) ? s1 : s0;
    const btVector3 eb = ClampToBox(e, h), en = e - eb;
    const btScalar el = en.length();
    if (el > kCoreTouch && en.dot(n) > btScalar(0.99) * el * nl && el - r - mbox < threshold) {
      second = true;
      round2 = tbox(e);
      onBox2 = tbox(eb);
    }
  }
  if (boxA) {
    out.a = onBox;
    out.b = round;
    out.ma = mbox;
    out.mb = r;
    out.a2 = onBox2;
    out.b2 = round2;
  } else {
    out.a = round;
    out.b = onBox;
    out.ma = r;
    out.mb = mbox;
    out.a2 = round2;
    out.b2 = onBox2;
  }
  out.hasSecond = second;
  return true;
}

// A contact from A's core point to B's core point, in Bullet's terms (normal on B pointing at
// A, point on B's surface, signed distance of the surfaces).
bool AddContact(btManifoldResult* out, const btVector3& a, const btVector3& b, btScalar ma, btScalar mb) {
  const btVector3 d = a - b;
  const btScalar len = d.length();
  if (len <= kCoreTouch) return false;
  const btVector3 n = d / len;
  out->addContactPoint(n, b + n * mb, len - ma - mb);
  return true;
}

// What Bullet's convex-convex algorithm does for these shapes (no polyhedral clipping, no
// perturbation): GJK, and EPA when the cores overlap.
void GjkContact(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                btScalar threshold, btManifoldResult* out) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(a, b, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  const btScalar reach = a->getMargin() + b->getMargin() + threshold;
  in.m_maximumDistanceSquared = reach * reach;
  in.m_transformA = ta;
  in.m_transformB = tb;
  gjk.getClosestPoints(in, *out, nullptr);
}

class RoundedAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  RoundedAlgorithm(btPersistentManifold* mf, const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                   const btCollisionObjectWrapper* w1)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(mf) {}
  ~RoundedAlgorithm() override {
    if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      own_ = true;
    }
    out->setPersistentManifold(manifold_);
    auto* s0 = static_cast<const btConvexShape*>(w0->getCollisionShape());
    auto* s1 = static_cast<const btConvexShape*>(w1->getCollisionShape());
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    const btScalar threshold = manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;
    Cores c;
    const bool closed = Closest(s0, t0, s1, t1, threshold, c);
    // Apart: no point would be within reach, as none is added for a pair out of it.
    bool done = closed && (c.apart || AddContact(out, c.a, c.b, c.ma, c.mb));
    if (done && !c.apart && c.hasSecond) AddContact(out, c.a2, c.b2, c.ma, c.mb);
    if (!done) GjkContact(s0, t0, s1, t1, threshold, out);
    if (own_) out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && own_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundedAlgorithm));
      return new (mem) RoundedAlgorithm(ci.m_manifold, ci, w0, w1);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool own_ = false;
};

RoundedAlgorithm::CreateFunc g_rounded;

}  // namespace

btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btVector3& h, btScalar& t) {
  // The squared distance along the segment is convex and quadratic between the parameters
  // where the segment crosses a face plane of the box: minimise each piece.
  const btVector3 d = p1 - p0;
  btScalar ts[8];
  int n = 0;
  ts[n++] = 0;
  ts[n++] = 1;  // the crossings below fall between the two ends, kept in order
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < btScalar(1e-12)) continue;
    for (btScalar side : {-h[i], h[i]}) {
      const btScalar c = (side - p0[i]) / d[i];
      if (!(c > 0 && c < 1)) continue;
      int k = n++;  // insertion: at most eight values
      for (; k > 0 && ts[k - 1] > c; --k) ts[k] = ts[k - 1];
      ts[k] = c;
    }
  }
  btScalar best = BT_LARGE_FLOAT;
  t = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = ts[k], t1 = ts[k + 1];
    const btVector3 mid = p0 + d * ((t0 + t1) * btScalar(0.5));
    btScalar qa = 0, qb = 0, qc = 0;  // qa t² + qb t + qc
    for (int i = 0; i < 3; ++i) {
      btScalar side;
      if (mid[i] > h[i]) side = h[i];
      else if (mid[i] < -h[i]) side = -h[i];
      else continue;
      const btScalar e = p0[i] - side;
      qa += d[i] * d[i];
      qb += 2 * d[i] * e;
      qc += e * e;
    }
    btScalar at = t0;
    if (qa > btScalar(1e-12)) at = std::clamp(-qb / (2 * qa), t0, t1);
    else if (qb < 0) at = t1;
    const btScalar f = (qa * at + qb) * at + qc;
    if (f < best) {
      best = f;
      t = at;
    }
  }
  return best > 0 ? best : 0;
}

bool Overlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb, bool& known) {
  Cores c;
  known = Closest(a, ta, b, tb, 0, c, false);
  if (!known || c.apart) return false;
  return (c.a - c.b).length() - c.ma - c.mb <= 0;
}

void Register(btCollisionDispatcher& dispatcher) {
  // Two capsules, a sphere and a box, two spheres and two boxes keep Bullet's own closed forms.
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &g_rounded);
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &g_rounded);
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &g_rounded);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &g_rounded);
}

}  // namespace sc::narrow
