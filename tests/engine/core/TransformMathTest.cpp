#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace sc::test {

#define ExpectVec(...) do { SCOPED_TRACE(""); ExpectVecImpl(__VA_ARGS__); } while (0)
void ExpectVecImpl(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerIsZXYDegreesAndRoundTrips) {
  // Yaw 90 turns forward (+Z) to +X; pitch 90 turns forward down (-Y).
  ExpectVec(math::FromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectVec(math::FromEuler({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
  // Z first, then X, then Y.
  Quat q = math::FromEuler({30, 45, 60});
  Quat manual = math::FromEuler({0, 45, 0}) * math::FromEuler({30, 0, 0}) * math::FromEuler({0, 0, 60});
  ExpectVec(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
  struct Case {
    Vec3 e;
  } cases[] = {{{10, 20, 30}}, {{350, 5, 0}}, {{0, 270, 0}}, {{45, 180, 90}}};
  for (auto& c : cases) {
    Vec3 back = math::ToEuler(math::FromEuler(c.e));
    ExpectVec(math::FromEuler(back) * Vec3(1, 2, 3), math::FromEuler(c.e) * Vec3(1, 2, 3));
    EXPECT_GE(back.x, 0);
    EXPECT_LT(back.y, 360);
  }
  EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4);
  EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4);
}

TEST(TransformTest, HierarchyPosesSiblingsAndPaths) {
  Engine engine(HeadlessConfig());
  engine.Init();
  World& w = engine.world();
  GameObject* root = w.CreateGameObject("Root");
  GameObject* a = w.CreateGameObject("A", root->transform());
  GameObject* b = w.CreateGameObject("B", root->transform());
  GameObject* leaf = w.CreateGameObject("Leaf", a->transform());
  root->transform()->SetPosition({10, 0, 0});
  root->transform()->SetEulerAngles({0, 90, 0});
  root->transform()->SetLocalScale({2, 2, 2});
  a->transform()->SetLocalPosition({0, 0, 1});
  ExpectVec(a->transform()->position(), {12, 0, 0});
  ExpectVec(root->transform()->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectVec(root->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  // Reparenting keeps the world pose unless asked not to.
  leaf->transform()->SetParent(b->transform(), true);
  ExpectVec(leaf->transform()->position(), {12, 0, 0});
  leaf->transform()->SetParent(nullptr, false);  // keeps the local pose (0, 0, 1)
  ExpectVec(leaf->transform()->position(), {0, 0, 1});

  EXPECT_EQ(a->transform()->GetSiblingIndex(), 0);
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
  GameObject* deep = w.CreateGameObject("Deep", a->transform());
  EXPECT_EQ(root->transform()->Find("A/Deep"), deep->transform());
  EXPECT_EQ(deep->transform()->PathFrom(root->transform()), "A/Deep");
  EXPECT_EQ(w.Find("Root/A/Deep"), deep);

  GameObject* looker = w.CreateGameObject("Looker");
  looker->transform()->LookAt(Vec3(0, 0, -5));
  ExpectVec(looker->transform()->forward(), {0, 0, -1});
}

}  // namespace sc::test
