// Queries: rays with layer masks and triggers, all hits in order, sphere casts and overlaps.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestUtil.h"

namespace sc::test {

// A ray along +z from (0, 1, -5) meets the trigger Zone at z 1.5, the Wall on layer 9 at 4.5 and
// the Crate at 9, so at distances 6.5, 9.5 and 14. The ground's top is at y 0. Tests derive their
// expected numbers from this layout.
class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Ground();
    Box("Wall", Vec3(0, 1, 5), Vec3(4, 2, 1), 9);
    Box("Zone", Vec3(0, 1, 2), Vec3(4, 2, 1))->GetComponent<Collider>()->isTrigger = true;
    Box("Crate", Vec3(0, 1, 10), Vec3(2, 2, 2));
  }
};

TEST_F(QueryTest, RayHitsNearestSolidAndMasksOutLayers) {
  RaycastHit hit;
  // The direction has length 2, yet the distance comes back as 9.5 world units and not 4.75: its
  // length must not scale the result.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 2), hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Wall") << "the trigger in front is ignored";
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit, Physics::Infinity, ~(1 << 9)));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Crate") << "layer 9 excluded: the ray passes the wall";

  // The same ray with triggers included now stops at the Zone, 3 units before the wall.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit, 100, Physics::AllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Zone");

  // Five units end at z 0, before even the Zone.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), 5.0f)) << "short of everything";
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 0), 100.0f)) << "no direction";
  // This line runs down the edge of the Zone and the mask leaves just the ground's layer.
  ASSERT_TRUE(Physics::Raycast(Vec3(2, 10, 2), Vec3(0, -1, 0), hit, 20, 1 << kGroundLayer));
  EXPECT_EQ(hit.collider->gameObject()->layer(), kGroundLayer);
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

TEST_F(QueryTest, RaycastAllListsEveryHitNearestFirst) {
  // The ground is missing from the list because the ray runs parallel to it, one unit above.
  auto hits = Physics::RaycastAll(Vec3(0, 1, -5), Vec3(0, 0, 1), 100, Physics::AllLayers, QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Wall", "Crate"}));
  EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; }));
}

TEST_F(QueryTest, SphereCastAndOverlapSphere) {
  RaycastHit hit;
  // A ray just above the wall misses; a fat sphere along it does not.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 2.3f, -5), Vec3(0, 0, 1), 9.0f));
  // The sphere's underside is at y 1.8, 0.2 below the wall's top at 2.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 2.3f, -5), 0.5f, Vec3(0, 0, 1), hit, 20));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
  // The centre passes 0.3 above the wall's front edge, so they touch when it is sqrt(0.25 - 0.09)
  // = 0.4 short of the face: 9.5 - 0.4 = 9.1. The distance is the travel of the centre.
  EXPECT_NEAR(hit.distance, 9.5f - std::sqrt(0.5f * 0.5f - 0.3f * 0.3f), 0.05f);

  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> n;
    for (auto* c : cs) n.push_back(c->gameObject()->name());
    // Sorted so that the comparison does not depend on the order in which overlaps are found.
    std::sort(n.begin(), n.end());
    return n;
  };
  // The sphere reaches down to y -0.2 and from z 2.3 to 4.7, so it touches ground, Wall and Zone,
  // and the default leaves the trigger out.
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 1, 3.5f), 1.2f)), (std::vector<std::string>{"Ground", "Wall"}));
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 1, 3.5f), 1.2f, ~(1 << kGroundLayer), QueryTriggerInteraction::Collide)),
            (std::vector<std::string>{"Wall", "Zone"}));
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 50, 0), 1).empty());
  // No face is within 0.1 of the centre, so the box must count as a solid volume.
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 1, 10), 0.1f)) << "fully inside the crate";
}

TEST_F(QueryTest, QueriesSeeNewMovedAndRemovedColliders) {
  GameObject* post = Box("Post", Vec3(20, 1, 0), Vec3(1, 2, 1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(20, 10, 0), Vec3(0, -1, 0), hit, 20, Physics::AllLayers));
  EXPECT_EQ(hit.collider->gameObject(), post) << "a collider made this frame is seen at once";
  post->transform()->SetPosition(Vec3(30, 1, 0));
  // No step runs between the move and the ray, so the new position is handed over explicitly.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(30, 10, 0), Vec3(0, -1, 0), hit, 20, Physics::AllLayers));
  EXPECT_EQ(hit.collider->gameObject(), post);
  // Disabling needs neither a sync nor a step before the ray passes through.
  post->GetComponent<Collider>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Vec3(30, 10, 0), Vec3(0, -1, 0), hit, 20, Physics::AllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
  // A scaled object scales its collider.
  post->GetComponent<Collider>()->SetEnabled(true);
  // The box is now 6 high around y 1, from -2 to 4.
  post->transform()->SetLocalScale(Vec3(1, 3, 1));
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(30, 10, 0), Vec3(0, -1, 0), hit, 20, Physics::AllLayers));
  EXPECT_NEAR(hit.point.y, 4, 1e-3f);
}

// Fields written in place and an ancestor's scale are taken at the next step, after steps
// that found nothing changed.
TEST_F(QueryTest, FieldsAndScalesChangedInPlaceAreTakenAtTheNextStep) {
  GameObject* holder = world().CreateGameObject("Holder");
  holder->transform()->SetPosition(Vec3(40, 0, 0));
  GameObject* post = Box("Post", Vec3(40, 1, 0), Vec3(1, 2, 1));
  // Parenting keeps the post's world position, so the rays at x 40 still find it.
  post->transform()->SetParent(holder->transform());
  Steps(3);
  RaycastHit hit;
  // Height of the first surface below y 20, or -1 for no hit, which differs from the ground's 0.
  auto top = [&] { return Physics::Raycast(Vec3(40, 20, 0), Vec3(0, -1, 0), hit, 30, Physics::AllLayers) ? hit.point.y : -1; };
  EXPECT_NEAR(top(), 2, 1e-3f);
  auto* box = post->GetComponent<BoxCollider>();
  // 4 high around y 1 puts the top at 3; the centre offset below then lifts it to 4.
  box->size = Vec3(1, 4, 1);
  Steps(1);
  EXPECT_NEAR(top(), 3, 1e-3f);
  box->center = Vec3(0, 1, 0);
  Steps(1);
  EXPECT_NEAR(top(), 4, 1e-3f);
  holder->transform()->SetLocalScale(Vec3(1, 2, 1));  // the post at y 2, its box 8 high around y 4
  Steps(1);
  EXPECT_NEAR(top(), 8, 1e-3f);
  box->isTrigger = true;
  Steps(1);
  EXPECT_NEAR(top(), 0, 1e-3f) << "a trigger now: the ray meets the ground";
}

}  // namespace sc::test
