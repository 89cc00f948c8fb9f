// The closed-form pairs (capsules and spheres against boxes, capsules against spheres) against
// Bullet's GJK on the same shapes, and what they do in a scene: lying and standing capsules
// resting on the ground, falling asleep and waking up.
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

#include "PhysicsTestUtil.h"
#include "engine/physics/Narrowphase.h"
#include "engine/physics/PhysicsWorld.h"

namespace sc::test {

namespace {

// Surface distance and normal (on b, towards a) by Bullet's GJK.
bool Gjk(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb, btScalar& distance,
         btVector3& normal) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(a, b, &simplex, &epa);
  btDiscreteCollisionDetectorInterface::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  distance = out.m_distance;
  normal = out.m_normalOnBInWorld;
  return out.m_hasResult;
}

// Contact points the dispatcher makes for two shapes through the registered algorithms.
struct PairRun {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btCollisionObject a, b;
  explicit PairRun(bool closedForm) {
    if (closedForm) narrow::Register(dispatcher);
  }
  btPersistentManifold* Run(btCollisionShape* sa, const btTransform& ta, btCollisionShape* sb, const btTransform& tb) {
    a.setCollisionShape(sa);
    a.setWorldTransform(ta);
    b.setCollisionShape(sb);
    b.setWorldTransform(tb);
    btCollisionObjectWrapper wa(nullptr, sa, &a, ta, -1, -1), wb(nullptr, sb, &b, tb, -1, -1);
    btCollisionAlgorithm* algo = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&wa, &wb);
    btDispatcherInfo info;
    algo->processCollision(&wa, &wb, info, &result);
    btManifoldArray manifolds;
    algo->getAllContactManifolds(manifolds);
    // Keep the algorithm alive with the manifold for the checks.
    algos.push_back(algo);
    return manifolds.size() ? manifolds[0] : nullptr;
  }
  ~PairRun() {
    for (auto* algo : algos) {
      algo->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(algo);
    }
  }
  std::vector<btCollisionAlgorithm*> algos;
};

btTransform RandomPose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> u(-1, 1);
  btQuaternion q(u(rng), u(rng), u(rng), u(rng) + 1.5f);
  q.normalize();
  return btTransform(q, btVector3(u(rng), u(rng), u(rng)) * spread);
}

}  // namespace

TEST(Narrowphase, SegmentAgainstBoxMatchesDenseSampling) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3), hs(0.05f, 2);
  for (int i = 0; i < 300; ++i) {
    const btVector3 h(hs(rng), hs(rng), hs(rng)), p0(u(rng), u(rng), u(rng));
    // Every third segment is a point, every fifth parallel to an axis.
    btVector3 p1 = i % 3 == 0 ? p0 : btVector3(u(rng), u(rng), u(rng));
    if (i % 5 == 0) p1 = btVector3(p1.x(), p0.y(), p0.z());
    btScalar t;
    const btScalar d2 = narrow::SegmentBoxDistance2(p0, p1, h, t);
    btScalar best = BT_LARGE_FLOAT;
    for (int k = 0; k <= 4000; ++k) {
      const btVector3 p = p0.lerp(p1, btScalar(k) / 4000);
      btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z()));
      best = std::min(best, (p - q).length2());
    }
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    EXPECT_LE(d2, best + 1e-5f) << "case " << i;
    EXPECT_NEAR(std::sqrt(d2), std::sqrt(best), 2e-3f) << "case " << i;
    // The parameter it gives is where that distance is.
    const btVector3 p = p0.lerp(p1, t);
    btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z()));
    EXPECT_NEAR((p - q).length2(), d2, 1e-4f) << "case " << i;
  }
}

TEST(Narrowphase, ContactsAgreeWithGjkOnDistanceAndNormal) {
  btCapsuleShape capsule(0.3f, 1.0f);
  btCapsuleShapeX capsuleX(0.15f, 0.6f);
  btSphereShape sphere(0.4f);
  btBoxShape box(btVector3(0.8f, 0.3f, 0.5f));
  btBoxShape ground(btVector3(50, 0.5f, 50));
  struct Case {
    const char* name;
    btConvexShape* a;
    btConvexShape* b;
    float spread;
  };
  const Case cases[] = {
      {"capsule-box", &capsule, &box, 1.2f},     {"box-capsule", &box, &capsule, 1.2f},
      {"capsuleX-box", &capsuleX, &box, 1.0f},   {"capsule-ground", &capsule, &ground, 1.2f},
      {"capsule-sphere", &capsule, &sphere, 1.2f}, {"sphere-capsuleX", &sphere, &capsuleX, 0.9f},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(11);
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
      const btTransform ta = RandomPose(rng, c.spread), tb = RandomPose(rng, c.spread * 0.3f);
      btScalar dGjk;
      btVector3 nGjk;
      if (!Gjk(c.a, ta, c.b, tb, dGjk, nGjk)) continue;
      PairRun run(true);
      btPersistentManifold* m = run.Run(c.a, ta, c.b, tb);
      const btScalar reach = m ? m->getContactBreakingThreshold() : 0;
      if (dGjk > reach + 1e-3f) {
        // Out of reach: no contact either way.
        EXPECT_TRUE(!m || m->getNumContacts() == 0) << c.name << " case " << i;
        continue;
      }
      if (dGjk > reach - 1e-3f) continue;  // at the edge of reach: either answer is right
      ASSERT_TRUE(m) << c.name << " case " << i;
      ASSERT_GE(m->getNumContacts(), 1) << c.name << " case " << i << " gjk " << dGjk;
      // The deepest point of the manifold is the closest approach.
      int deepest = 0;
      for (int k = 1; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
      const btManifoldPoint& pt = m->getContactPoint(deepest);
      EXPECT_NEAR(pt.getDistance(), dGjk, 5e-3f) << c.name << " case " << i;
      if (dGjk > -0.05f) {
        EXPECT_GT(pt.m_normalWorldOnB.dot(nGjk), 0.98f) << c.name << " case " << i;
      }
      // Every point lies on b's surface, its partner on a's: separated by the reported distance.
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        EXPECT_NEAR((p.getPositionWorldOnA() - p.getPositionWorldOnB()).dot(p.m_normalWorldOnB), p.getDistance(), 1e-3f);
      }
      ++compared;
    }
    EXPECT_GT(compared, 40) << c.name;  // the poses reach the interesting range
  }
}

TEST(Narrowphase, TriggerOverlapMatchesGjk) {
  btCapsuleShape capsule(0.3f, 1.0f);
  btSphereShape sphere(0.4f);
  btBoxShape box(btVector3(0.8f, 0.3f, 0.5f));
  const std::pair<btConvexShape*, btConvexShape*> pairs[] = {{&box, &capsule}, {&sphere, &box}, {&capsule, &sphere}, {&capsule, &capsule}};
  std::mt19937 rng(5);
  int overlaps = 0, apart = 0;
  for (auto [a, b] : pairs) {
    for (int i = 0; i < 300; ++i) {
      const btTransform ta = RandomPose(rng, 1.2f), tb = RandomPose(rng, 0.4f);
      btScalar d;
      btVector3 n;
      if (!Gjk(a, ta, b, tb, d, n) || std::fabs(d) < 2e-3f) continue;  // too close to call
      bool known = false;
      const bool overlap = narrow::Overlap(a, ta, b, tb, known);
      ASSERT_TRUE(known);
      EXPECT_EQ(overlap, d < 0) << "case " << i << " distance " << d;
      (d < 0 ? overlaps : apart)++;
    }
  }
  EXPECT_GT(overlaps, 50);
  EXPECT_GT(apart, 50);
  // Two boxes are not this file's: the caller keeps its own test.
  btBoxShape other(btVector3(1, 1, 1));
  bool known = true;
  narrow::Overlap(&box, btTransform::getIdentity(), &other, btTransform::getIdentity(), known);
  EXPECT_FALSE(known);
}

TEST(Narrowphase, DeeplySunkCoresFallBackToGjkAndPushOut) {
  // The capsule's axis runs through the box: no direction from the cores, so GJK/EPA decides.
  btCapsuleShape capsule(0.2f, 1.0f);
  btBoxShape box(btVector3(1, 0.25f, 1));
  PairRun run(true);
  btPersistentManifold* m = run.Run(&capsule, btTransform(btQuaternion::getIdentity(), btVector3(0.1f, 0.05f, 0)), &box,
                                    btTransform::getIdentity());
  ASSERT_TRUE(m);
  ASSERT_GE(m->getNumContacts(), 1);
  EXPECT_LT(m->getContactPoint(0).getDistance(), -0.2f);
}

TEST_F(PhysicsTest, CapsulesRestOnTheGroundStandingOrLyingAndFallAsleep) {
  Ground();
  struct Case {
    const char* name;
    int direction;
    float restY;  // height of the object's origin at rest
  };
  const Case cases[] = {{"Standing", 1, 0.9f}, {"Lying", 0, 0.3f}};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 2; ++i) {
    GameObject* go = world().CreateGameObject(cases[i].name);
    go->transform()->SetPosition(Vec3(float(i) * 3, 1.5f, 0));
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    c->direction = cases[i].direction;
    auto* rb = go->AddComponent<Rigidbody>();
    if (cases[i].direction == 1) rb->constraints = RigidbodyConstraints::FreezeRotation;
    bodies.push_back(rb);
  }
  Steps(150);  // 3 s: landed, settled and still for well over the time it takes to sleep
  for (int i = 0; i < 2; ++i) {
    Transform* t = bodies[size_t(i)]->transform();
    EXPECT_NEAR(t->position().y, cases[i].restY, 0.03f) << cases[i].name;
    EXPECT_NEAR(t->position().x, float(i) * 3, 0.05f) << cases[i].name;  // it did not roll away
    EXPECT_TRUE(bodies[size_t(i)]->IsSleeping()) << cases[i].name;
  }
  // A push along its length wakes the lying one; it slides and settles again.
  bodies[1]->AddForce(Vec3(2, 0, 0), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(bodies[1]->IsSleeping());
  EXPECT_GT(bodies[1]->transform()->position().x, 3.02f);
  Steps(150);
  EXPECT_TRUE(bodies[1]->IsSleeping());
  EXPECT_NEAR(bodies[1]->transform()->position().y, 0.3f, 0.03f);
}

}  // namespace sc::test
