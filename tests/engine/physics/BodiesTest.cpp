// Bodies: falling and resting, force modes, explosions, kinematic and gravity switches,
// kinematic bodies following their parents, child colliders and joints.
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"
#include "engine/physics/CharacterJoint.h"

namespace sc::test {

SC_REGISTER(HookLog, Behaviour) {}

TEST_F(PhysicsTest, BodyFallingOntoGroundComesToRestOnIt) {
  Ground();
  GameObject* ball = Ball("Ball", Vec3(0, 5, 0));
  auto* log = ball->AddComponent<HookLog>();
  Steps(150);  // 3 s
  auto* rb = ball->GetComponent<Rigidbody>();
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  ASSERT_GE(log->Count("CollisionEnter"), 1);
  EXPECT_EQ(log->entries.front().other, "Ground");
  // It landed after roughly sqrt(2 · 4.5 / 9.81) s and stayed.
  EXPECT_NEAR(log->entries.front().step, 48, 4);
  EXPECT_EQ(log->Count("CollisionExit"), 0);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheRightAmounts) {
  struct Case {
    ForceMode mode;
    float mass;
    Vec3 amount;
    Vec3 expected;  // velocity after one step
  } cases[] = {
      {ForceMode::Force, 2, Vec3(100, 0, 0), Vec3(100 * 0.02f / 2, 0, 0)},
      {ForceMode::Acceleration, 2, Vec3(0, 0, 50), Vec3(0, 0, 50 * 0.02f)},
      {ForceMode::Impulse, 4, Vec3(8, 0, 0), Vec3(2, 0, 0)},
      {ForceMode::VelocityChange, 4, Vec3(0, 3, 0), Vec3(0, 3, 0)},
  };
  for (auto& c : cases) {
    GameObject* go = Ball("B", Vec3(0, 50, 0));
    auto* rb = go->GetComponent<Rigidbody>();
    rb->mass = c.mass;
    rb->useGravity = false;
    Steps(1);
    rb->AddForce(c.amount, c.mode);
    EXPECT_EQ(rb->velocity(), Vec3(0)) << "forces wait for the step";
    Steps(1);
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << int(c.mode);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << int(c.mode);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << int(c.mode);
    Steps(1);  // a Force acts for one step only
    EXPECT_NEAR(glm::length(rb->velocity() - v), 0, 1e-4f) << int(c.mode);
    DestroyImmediate(go);
  }
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFallOff) {
  GameObject* near = Ball("Near", Vec3(2, 0, 0));
  GameObject* far = Ball("Far", Vec3(0, 0, -6));
  GameObject* out = Ball("Out", Vec3(0, 11, 0));
  for (GameObject* g : {near, far, out}) g->GetComponent<Rigidbody>()->useGravity = false;
  Steps(1);
  for (GameObject* g : {near, far, out})
    g->GetComponent<Rigidbody>()->AddExplosionForce(10, Vec3(0), 8, 0, ForceMode::VelocityChange);
  Steps(1);
  Vec3 vn = near->GetComponent<Rigidbody>()->velocity();
  Vec3 vf = far->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(vn.x, 10 * (1 - 2.0f / 8), 1e-3f);
  EXPECT_NEAR(vf.z, -10 * (1 - 6.0f / 8), 1e-3f);
  EXPECT_NEAR(std::fabs(vn.y) + std::fabs(vf.y), 0, 1e-4f);
  EXPECT_EQ(out->GetComponent<Rigidbody>()->velocity(), Vec3(0)) << "beyond the radius";

  // The upwards modifier lowers the centre the direction is taken from.
  GameObject* lifted = Ball("Lifted", Vec3(4, 0, 0));
  lifted->GetComponent<Rigidbody>()->useGravity = false;
  Steps(1);
  lifted->GetComponent<Rigidbody>()->AddExplosionForce(10, Vec3(0), 8, 4, ForceMode::VelocityChange);
  Steps(1);
  Vec3 vl = lifted->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(vl.x, vl.y, 1e-3f);
  EXPECT_NEAR(glm::length(vl), 5, 1e-3f);
}

TEST_F(PhysicsTest, KinematicAndGravityCanBeSwitchedInFlight) {
  GameObject* go = Ball("B", Vec3(0, 100, 0));
  auto* rb = go->GetComponent<Rigidbody>();
  Steps(25);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);

  rb->useGravity = false;  // keeps its speed, stops accelerating
  Steps(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);

  rb->isKinematic = true;  // holds still, follows its transform only
  Steps(2);
  float y = go->transform()->position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(go->transform()->position().y, y);
  go->transform()->SetPosition(Vec3(3, 60, 0));
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(3, 70, 0), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 60.5f, 1e-3f) << "the kinematic body went where its transform went";

  rb->isKinematic = false;  // dynamic again, from rest; gravity still off
  rb->useGravity = true;
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f);
}

// The world's gravity reaches every body that uses it, a sleeping one too, and leaves the
// others alone.
TEST_F(PhysicsTest, ChangingTheWorldsGravityReachesTheBodiesThatUseIt) {
  Ground();
  GameObject* resting = Ball("Resting", Vec3(0, 0.5f, 0));
  GameObject* floating = Ball("Floating", Vec3(5, 3, 0));
  floating->GetComponent<Rigidbody>()->useGravity = false;
  Steps(60);
  ASSERT_TRUE(resting->GetComponent<Rigidbody>()->IsSleeping());
  const Vec3 before = Physics::gravity();
  Physics::SetGravity(Vec3(0, 9.81f, 0));
  Steps(25);
  EXPECT_NEAR(resting->GetComponent<Rigidbody>()->velocity().y, 9.81f * 0.5f, 0.1f) << "woken and falling up";
  EXPECT_NEAR(floating->transform()->position().y, 3, 1e-4f);
  Physics::SetGravity(before);
}

TEST_F(PhysicsTest, KinematicBodyUnderAMovingParentMovesWithIt) {
  GameObject* parent = world().CreateGameObject("Carrier");
  GameObject* child = Ball("Held", Vec3(0, 20, 0));
  child->GetComponent<Rigidbody>()->isKinematic = true;
  child->transform()->SetParent(parent->transform());
  GameObject* hitter = Ball("Hitter", Vec3(10, 20, 0));
  hitter->GetComponent<Rigidbody>()->useGravity = false;
  auto* log = hitter->AddComponent<HookLog>();
  Steps(2);
  for (int i = 0; i < 20; ++i) {
    parent->transform()->Translate(Vec3(0.5f, 0, 0), Space::World);
    Steps(1);
  }
  EXPECT_GE(log->Count("CollisionEnter"), 1) << "the carried body reached and pushed the free one";
  EXPECT_GT(hitter->GetComponent<Rigidbody>()->velocity().x, 1.0f);
  EXPECT_NEAR(child->transform()->position().x, 10, 1e-4f);
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheNearestBodyAndReportToIt) {
  Ground();
  GameObject* root = world().CreateGameObject("Root");
  root->transform()->SetPosition(Vec3(0, 3, 0));
  root->AddComponent<Rigidbody>();
  auto* rootLog = root->AddComponent<HookLog>();
  GameObject* foot = Box("Foot", Vec3(0.5f, 2.5f, 0), Vec3(0.4f, 0.4f, 0.4f));
  foot->transform()->SetParent(root->transform());
  auto* footLog = foot->AddComponent<HookLog>();
  Steps(100);
  EXPECT_EQ(foot->GetComponent<Collider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());
  // The body fell as one piece, resting on the foot's box (a lopsided body tips over).
  EXPECT_LT(root->transform()->position().y, 1.5f);
  EXPECT_GE(rootLog->Count("CollisionEnter"), 1);
  EXPECT_GE(footLog->Count("CollisionEnter"), 1);

  // Moved under a static parent it becomes static and stops falling with the body.
  GameObject* shelf = world().CreateGameObject("Shelf");
  foot->transform()->SetParent(shelf->transform());
  Steps(1);
  EXPECT_EQ(foot->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  Vec3 at = foot->transform()->position();
  Steps(10);
  EXPECT_EQ(foot->transform()->position(), at);
}

// A collider moved from one body to another is part of the new body's shape only; when that
// body goes it is static, and it joins the body again when the body comes back.
TEST_F(PhysicsTest, AColliderCarriedFromBodyToBodyShapesOnlyItsOwner) {
  Ground();
  GameObject* holder = world().CreateGameObject("Holder");
  holder->transform()->SetPosition(Vec3(0, 10, 0));
  holder->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* foot = Box("Foot", Vec3(0, 9, 0), Vec3(0.6f, 0.6f, 0.6f));
  foot->transform()->SetParent(holder->transform());
  GameObject* body = world().CreateGameObject("Body");
  body->transform()->SetPosition(Vec3(0, 3, 0));
  auto* rb = body->AddComponent<Rigidbody>();
  Steps(5);
  EXPECT_NEAR(foot->transform()->position().y, 9, 1e-4f) << "held by the kinematic holder";

  // Under the falling body the box is its only shape: the body comes to rest on it.
  foot->transform()->SetParent(body->transform(), false);
  Steps(120);
  EXPECT_EQ(foot->GetComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_NEAR(foot->transform()->position().y, 0.3f, 0.05f) << "the box rests on the ground";
  EXPECT_NEAR(holder->transform()->position().y, 10, 1e-4f);

  // Without its body the box is static where it was; with the body back it carries it again.
  const float rest = body->transform()->position().y;
  rb->SetEnabled(false);
  Steps(20);
  EXPECT_EQ(foot->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  EXPECT_NEAR(body->transform()->position().y, rest, 1e-4f);
  rb->SetEnabled(true);
  Steps(60);
  EXPECT_NEAR(body->transform()->position().y, rest, 0.05f) << "still resting on its box, not falling through";
  EXPECT_NEAR(foot->transform()->position().y, 0.3f, 0.05f);
}

TEST_F(PhysicsTest, ConeTwistJointHoldsTwoPartsTogether) {
  GameObject* upper = Ball("Upper", Vec3(0, 10, 0), 0.2f);
  upper->GetComponent<Rigidbody>()->isKinematic = true;
  GameObject* lower = Ball("Lower", Vec3(0, 9, 0), 0.2f);
  auto* joint = lower->AddComponent<CharacterJoint>();
  joint->connectedBody = upper->GetComponent<Rigidbody>();
  joint->anchor = Vec3(0, 1, 0);
  joint->swing1Limit = joint->swing2Limit = 45;
  lower->GetComponent<Rigidbody>()->AddForce(Vec3(20, 0, 0), ForceMode::VelocityChange);
  Steps(100);
  EXPECT_TRUE(joint->isActive());
  Vec3 d = lower->transform()->position() - upper->transform()->position();
  EXPECT_NEAR(glm::length(d), 1, 0.05f) << "the joint kept the anchor";
  EXPECT_LT(math::Angle(-d, Vec3(0, 1, 0)) , 50.0f) << "swing stayed near its limit";

  // Destroying the parent part releases the child.
  DestroyImmediate(upper);
  Steps(25);
  EXPECT_FALSE(joint->isActive());
  EXPECT_LT(lower->transform()->position().y, 8.5f);
}

// A ragdoll waiting for its death: kinematic parts with their colliders off. Their joint does
// nothing until a part turns dynamic, keeps the rest pose of the moment it was first seen, and
// a shapeless kinematic part it hangs from still carries it.
TEST_F(PhysicsTest, JointOfKinematicPartsWaitsForADynamicPartAndKeepsItsRestPose) {
  Ground(-20);
  GameObject* upper = Ball("Upper", Vec3(0, 10, 0), 0.2f);
  GameObject* lower = Ball("Lower", Vec3(0, 9, 0), 0.2f);
  lower->transform()->SetParent(upper->transform());
  auto* ru = upper->GetComponent<Rigidbody>();
  auto* rl = lower->GetComponent<Rigidbody>();
  for (GameObject* g : {upper, lower}) {
    g->GetComponent<Rigidbody>()->isKinematic = true;
    g->GetComponent<Rigidbody>()->useGravity = false;
    g->GetComponent<Collider>()->SetEnabled(false);
  }
  auto* joint = lower->AddComponent<CharacterJoint>();
  joint->connectedBody = ru;
  joint->anchor = Vec3(0, 1, 0);
  Steps(5);
  EXPECT_FALSE(joint->isActive()) << "two kinematic parts";

  // Animated while waiting: the lower part swings out under its parent.
  upper->transform()->SetPosition(Vec3(5, 10, 0));
  lower->transform()->SetLocalPosition(Vec3(0.6f, -0.8f, 0));
  Steps(5);
  EXPECT_FALSE(joint->isActive());

  // The lower part drops as a body; the upper one stays kinematic and shapeless.
  lower->GetComponent<Collider>()->SetEnabled(true);
  rl->isKinematic = false;
  rl->useGravity = true;
  Steps(60);
  EXPECT_TRUE(joint->isActive());
  // The anchor sits on the upper part's origin, as when the joint was made (taken from the
  // swung pose, it would sit 0.6 to the side); the part still swings, so the joint gives a
  // little.
  auto anchorGap = [&] {
    return glm::length(lower->transform()->TransformPoint(joint->anchor) - upper->transform()->position());
  };
  EXPECT_LT(anchorGap(), 0.1f);

  // Carried by its kinematic parent, though the parent has no shape.
  upper->transform()->SetPosition(Vec3(5, 14, 0));
  Steps(60);
  EXPECT_LT(anchorGap(), 0.05f);
  EXPECT_GT(lower->transform()->position().y, 12.5f);

  // Kinematic again: the joint stops acting.
  rl->isKinematic = true;
  Steps(1);
  EXPECT_FALSE(joint->isActive());
}

}  // namespace sc::test
