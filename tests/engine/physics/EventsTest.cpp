// Contact and trigger events: counts per step, contact data, and safety when the handlers
// destroy, disable or re-parent things.
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"
#include "engine/core/World.h"

namespace sc::test {

TEST_F(PhysicsTest, TriggerReportsEnterOnceStayEveryStepAndExitOnce) {
  GameObject* zone = Box("Zone", Vec3(0, 0, 0), Vec3(2, 2, 2));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<HookLog>();
  GameObject* mover = Ball("Mover", Vec3(-5, 0, 0));
  auto* rb = mover->GetComponent<Rigidbody>();
  rb->useGravity = false;
  auto* moverLog = mover->AddComponent<HookLog>();
  Steps(1);
  rb->SetVelocity(Vec3(10, 0, 0));  // 0.2 per step: inside for x in [-1.5, 1.5]
  Steps(60);

  for (HookLog* log : {zoneLog, moverLog}) {
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    int enterStep = -1, exitStep = -1;
    std::vector<int> stays;
    for (auto& e : log->entries) {
      if (e.hook == "TriggerEnter") enterStep = e.step;
      if (e.hook == "TriggerExit") exitStep = e.step;
      if (e.hook == "TriggerStay") stays.push_back(e.step);
    }
    ASSERT_FALSE(stays.empty());
    // One stay in every step after the enter, up to the step before the exit.
    EXPECT_EQ(stays.front(), enterStep + 1);
    EXPECT_EQ(stays.back(), exitStep - 1);
    EXPECT_EQ(int(stays.size()), exitStep - enterStep - 1);
    EXPECT_NEAR(int(stays.size()), 15, 2);  // 3 units of overlap at 0.2 per step
    EXPECT_EQ(log->Count("CollisionEnter"), 0) << "a trigger never reports contacts";
  }
  EXPECT_NEAR(mover->transform()->position().x, -5 + 0.2f * 60, 0.01f) << "a trigger does not block";
}

// A trigger touches what its shape overlaps, for every pair of primitive shapes, by the
// surfaces (a sphere by its radius, a box by its faces and corners), not by the shapes' cores.
TEST_F(PhysicsTest, TriggerTouchesExactlyWhatItsShapeOverlaps) {
  enum Kind { kBox, kSphere, kCapsule };
  struct Case {
    Kind zone, other;
    float yaw;      // of the zone, degrees
    float reach;    // centre distance along x at which the surfaces meet
  } cases[] = {
      {kBox, kSphere, 0, 0.5f + 0.5f},
      {kSphere, kBox, 0, 0.5f + 0.5f},
      {kSphere, kSphere, 0, 0.5f + 0.5f},
      {kCapsule, kBox, 0, 0.3f + 0.5f},
      {kBox, kBox, 0, 1.0f},
      {kBox, kSphere, 45, 0.7071f + 0.5f},  // the box's edge towards the sphere
      {kBox, kBox, 45, 0.7071f + 0.5f},     // an edge towards a face
      {kBox, kBox, 90, 1.0f},
  };
  auto make = [&](Kind k, const std::string& name, const Vec3& at) {
    GameObject* g = world().CreateGameObject(name);
    g->transform()->SetPosition(at);
    Collider* c = nullptr;
    if (k == kBox) c = g->AddComponent<BoxCollider>();  // 1 x 1 x 1
    if (k == kSphere) c = g->AddComponent<SphereCollider>();  // radius 0.5
    if (k == kCapsule) {
      auto* cc = g->AddComponent<CapsuleCollider>();
      cc->radius = 0.3f;
      cc->height = 2;
      c = cc;
    }
    return std::pair{g, c};
  };
  for (const Case& k : cases) {
    for (float gap : {-0.03f, 0.03f}) {
      auto [zone, zc] = make(k.zone, "Zone", Vec3(0));
      zc->isTrigger = true;
      zone->transform()->SetEulerAngles(Vec3(0, k.yaw, 0));
      auto* log = zone->AddComponent<HookLog>();
      auto [other, oc] = make(k.other, "Other", Vec3(k.reach + gap, 0, 0));
      auto* rb = other->AddComponent<Rigidbody>();
      rb->isKinematic = true;
      Steps(2);
      EXPECT_EQ(log->Count("TriggerEnter"), gap < 0 ? 1 : 0) << k.zone << " " << k.other << " yaw " << k.yaw << " gap " << gap;
      DestroyImmediate(zone);
      DestroyImmediate(other);
    }
  }
}

TEST_F(PhysicsTest, ContactEnterCarriesPointAndNormal) {
  Ground();
  GameObject* ball = Ball("Ball", Vec3(3, 2, 4));
  auto* log = ball->AddComponent<HookLog>();
  Steps(50);
  ASSERT_GE(log->Count("CollisionEnter"), 1);
  const auto& e = log->entries.front();
  EXPECT_EQ(e.hook, "CollisionEnter");
  EXPECT_GE(e.contacts, 1);
  EXPECT_NEAR(e.point.x, 3, 0.05f);
  EXPECT_NEAR(e.point.y, 0, 0.05f);
  EXPECT_NEAR(e.point.z, 4, 0.05f);
  EXPECT_NEAR(e.normal.y, 1, 1e-3f) << "the normal points from the ground towards the ball";
  EXPECT_GT(log->Count("CollisionStay"), 10);
}

// Contacts nobody hears are not gathered, unless a handler runs: a listener it adds hears the
// pairs later in the same dispatch with their points.
TEST_F(PhysicsTest, AListenerAddedByAHandlerHearsTheSameStepsContactsWithPoints) {
  Ground();
  GameObject* adder = Ball("Adder", Vec3(-6, 0.5f, 0));
  Steps(1);  // its pair is made first, so it comes first
  std::vector<GameObject*> resting;
  for (int i = 0; i < 6; ++i) resting.push_back(Ball("Rest" + std::to_string(i), Vec3(float(i) * 2, 0.5f, 0)));
  Steps(5);
  std::vector<HookLog*> added;
  auto* log = adder->AddComponent<HookLog>();
  log->onHook = [&](HookLog&, const std::string& hook) {
    if (hook != "CollisionStay" || !added.empty()) return;
    for (GameObject* r : resting) added.push_back(r->AddComponent<HookLog>());
  };
  Steps(3);
  ASSERT_EQ(added.size(), resting.size());
  int sameStep = 0;
  for (HookLog* l : added) {
    ASSERT_FALSE(l->entries.empty());
    for (const auto& e : l->entries) {
      sameStep += e.step == 0;  // heard before its first fixed update: the step it was added in
      EXPECT_GE(e.contacts, 1) << e.hook << " at step " << e.step;
      EXPECT_NEAR(e.point.y, 0, 0.05f);
    }
  }
  EXPECT_GT(sameStep, 0) << "some pair came after the handler in the same dispatch";
}

TEST_F(PhysicsTest, CollisionReportsOtherBodyAndRelativeVelocity) {
  Ground();
  GameObject* ball = Ball("Ball", Vec3(0, 1.5f, 0));
  Collision seen;
  bool got = false;
  struct Grab : Behaviour {
    Collision* out;
    bool* got;
    void OnCollisionEnter(const Collision& c) override {
      if (!*got) *out = c;
      *got = true;
    }
  };
  auto* g = ball->AddComponent<Grab>();
  g->out = &seen;
  g->got = &got;
  Steps(30);
  ASSERT_TRUE(got);
  EXPECT_EQ(seen.gameObject->name(), "Ground");
  EXPECT_EQ(seen.rigidbody, nullptr);
  EXPECT_GT(seen.relativeVelocity.y, 2.0f) << "the ground rises towards the falling ball";
  EXPECT_EQ(seen.contacts[0].thisCollider, ball->GetComponent<Collider>());
}

TEST_F(PhysicsTest, LayerMatrixAndDisabledCollidersStopContacts) {
  Ground();
  Physics::IgnoreLayerCollision(9, kGroundLayer);
  GameObject* ghost = Ball("Ghost", Vec3(0, 2, 0));
  ghost->SetLayer(9);
  GameObject* off = Ball("Off", Vec3(5, 2, 0));
  off->GetComponent<Collider>()->SetEnabled(false);
  Steps(50);
  EXPECT_LT(ghost->transform()->position().y, -2) << "layer 9 passes through the ground";
  EXPECT_LT(off->transform()->position().y, -2) << "a body without an enabled collider falls through";
  Physics::IgnoreLayerCollision(9, kGroundLayer, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, kGroundLayer));
}

// Destroys its own object from inside its contact hook, in the chosen way.
class SelfDestroyer : public Behaviour {
 public:
  int mode = 0;  // 0 Destroy, 1 DestroyImmediate, 2 disable collider, 3 deactivate, 4 re-parent
  int calls = 0;
  Transform* newParent = nullptr;
  void Act() {
    ++calls;
    GameObject* go = gameObject();
    switch (mode) {
      case 0: Destroy(go); break;
      case 1: DestroyImmediate(go); break;
      case 2: go->GetComponent<Collider>()->SetEnabled(false); break;
      case 3: go->SetActive(false); break;
      case 4: go->transform()->SetParent(newParent); break;
    }
  }
  void OnCollisionEnter(const Collision&) override { Act(); }
  void OnTriggerEnter(Collider&) override { Act(); }
};

TEST_F(PhysicsTest, ChangingAnObjectInsideItsOwnContactEventIsSafe) {
  Ground();
  GameObject* carrier = Ball("Carrier", Vec3(0, 50, 0));
  carrier->GetComponent<Rigidbody>()->useGravity = false;
  for (int mode = 0; mode < 5; ++mode) {
    for (bool trigger : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " trigger " << trigger);
      GameObject* a = Ball("A", Vec3(0, 0.4f, 0));  // already touching the ground
      a->GetComponent<Collider>()->isTrigger = trigger;
      a->GetComponent<Rigidbody>()->useGravity = false;
      // A second collider on a child: its events come in the same step.
      GameObject* part = Box("Part", Vec3(0.3f, 0.1f, 0), Vec3(0.3f, 0.3f, 0.3f));
      part->transform()->SetParent(a->transform());
      auto* d = a->AddComponent<SelfDestroyer>();
      d->mode = mode;
      d->newParent = carrier->transform();
      auto* groundLog = world().Find("Ground")->AddComponent<HookLog>();
      Ref<GameObject> ref(a);
      Steps(3);
      EXPECT_GE(d == nullptr ? 1 : (ref ? d->calls : 1), 1);
      if (ref) {
        Ref<GameObject>(a)->transform()->SetParent(nullptr);
        DestroyImmediate(a);
      }
      Steps(3);
      EXPECT_FALSE(ref);
      EXPECT_EQ(groundLog->Count("CollisionExit") + groundLog->Count("TriggerExit"), 0)
          << "no exit comes from a removed collider";
      DestroyImmediate(groundLog);
    }
  }
  // The world goes on working.
  GameObject* last = Ball("Last", Vec3(0, 2, 0));
  Steps(60);
  EXPECT_NEAR(last->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, SeparatingPairsReportExitOnceWhileADestroyedOneStaysSilent) {
  Ground();
  GameObject* hop = Ball("Hop", Vec3(-3, 0.5f, 0));
  GameObject* gone = Ball("Gone", Vec3(3, 0.5f, 0));
  auto* groundLog = world().Find("Ground")->AddComponent<HookLog>();
  Steps(5);
  EXPECT_EQ(groundLog->Count("CollisionEnter"), 2);
  hop->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 6, 0));
  Destroy(gone);
  Steps(10);
  EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
  for (auto& e : groundLog->entries)
    if (e.hook == "CollisionExit") {
      EXPECT_EQ(e.other, "Hop");
    }
}

// Many pairs beginning and ending in turn (the pair bookkeeping grows, and records leave from
// anywhere in it): every pair is entered once and left once, and nothing else is heard.
TEST_F(PhysicsTest, ManyPairsInTurnEachEnterOnceAndExitOnce) {
  constexpr int kZones = 10, kBalls = 60;
  std::vector<HookLog*> zoneLogs, ballLogs;
  for (int z = 0; z < kZones; ++z) {
    GameObject* zone = Box("Zone" + std::to_string(z), Vec3(float(z) * 4, 0, 60), Vec3(2, 2, 130));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zoneLogs.push_back(zone->AddComponent<HookLog>());
  }
  std::vector<Rigidbody*> balls;
  for (int b = 0; b < kBalls; ++b) {
    // Two metres apart across the zones, and staggered along them so pairs start and end at
    // different steps.
    GameObject* ball = Ball("Ball" + std::to_string(b), Vec3(-3 - float(b % 7) * 0.9f - float(b) * 0.23f, 0, float(b) * 2));
    balls.push_back(ball->GetComponent<Rigidbody>());
    balls.back()->useGravity = false;
    ballLogs.push_back(ball->AddComponent<HookLog>());
  }
  Steps(1);
  for (Rigidbody* rb : balls) rb->SetVelocity(Vec3(20, 0, 0));
  Steps(160);
  for (int b = 0; b < kBalls; ++b) {
    ASSERT_GT(balls[size_t(b)]->position().x, float(kZones - 1) * 4 + 1.5f) << "past the last zone";
    const HookLog& log = *ballLogs[size_t(b)];
    EXPECT_EQ(log.Count("TriggerEnter"), kZones) << b;
    EXPECT_EQ(log.Count("TriggerExit"), kZones) << b;
    // Each zone in order: its enter, its stays, its exit.
    std::string inside;
    for (const auto& e : log.entries) {
      if (e.hook == "TriggerEnter") {
        EXPECT_EQ(inside, "") << b << " entered " << e.other << " while in " << inside;
        inside = e.other;
      } else {
        EXPECT_EQ(e.other, inside) << b << ": " << e.hook;
        if (e.hook == "TriggerExit") inside.clear();
      }
    }
  }
  for (HookLog* log : zoneLogs) {
    EXPECT_EQ(log->Count("TriggerEnter"), kBalls);
    EXPECT_EQ(log->Count("TriggerExit"), kBalls);
  }
}

}  // namespace sc::test
