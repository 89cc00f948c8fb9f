/*
 * Checks the engine's rotation helpers and its transform hierarchy against poses worked out by
 * hand. Vectors are compared through one tolerance helper, so float rounding does not fail a test.
 * The Euler cases need no engine, while the transform cases start a headless one and build small
 * trees of objects in its world. The last test replays a fixed list of pose and parent changes on
 * a fresh tree for each pattern of reads, comparing version counters before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "EngineFixture.h"

namespace sc::test {

// Variadic because the preprocessor splits a braced vector such as {1, 0, 0} at its commas;
// __VA_ARGS__ puts the pieces back together. The trace adds the calling line to a failure, which
// would otherwise point into the helper.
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
  // The rightmost factor acts on the vector first, so this turns 60 about Z, then 30 about X, then
  // 45 about Y.
  Quat manual = math::FromEuler({0, 45, 0}) * math::FromEuler({30, 0, 0}) * math::FromEuler({0, 0, 60});
  ExpectVec(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
  struct Case {
    Vec3 e;
  } cases[] = {{{10, 20, 30}}, {{350, 5, 0}}, {{0, 270, 0}}, {{45, 180, 90}}};
  for (auto& c : cases) {
    // The angles that come back may differ from those put in, since several Euler triples describe
    // one rotation. So the two rotations are compared by what they do to a vector.
    Vec3 back = math::ToEuler(math::FromEuler(c.e));
    ExpectVec(math::FromEuler(back) * Vec3(1, 2, 3), math::FromEuler(c.e) * Vec3(1, 2, 3));
    EXPECT_GE(back.x, 0);
    EXPECT_LT(back.y, 360);
  }
  // The result is the signed shorter way round: 350 to 10 crosses zero and gives 20, not -340.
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
  // Local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by yaw 90 to (2, 0, 0), then moved by the
  // root's 10 to x = 12.
  ExpectVec(a->transform()->position(), {12, 0, 0});
  // Directions take the rotation but not the scale or position, so the length stays 1 although the
  // root is scaled by 2.
  ExpectVec(root->transform()->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectVec(root->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  // Reparenting keeps the world pose unless asked not to.
  leaf->transform()->SetParent(b->transform(), true);
  // The leaf sat at A's origin. B has no offset of its own and stands at (10, 0, 0), so keeping
  // the world pose gives the leaf the local position (0, 0, 1).
  ExpectVec(leaf->transform()->position(), {12, 0, 0});
  leaf->transform()->SetParent(nullptr, false);  // keeps the local pose (0, 0, 1)
  ExpectVec(leaf->transform()->position(), {0, 0, 1});

  EXPECT_EQ(a->transform()->GetSiblingIndex(), 0);
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
  GameObject* deep = w.CreateGameObject("Deep", a->transform());
  // Find and PathFrom leave out the name of the transform they start from, whereas World::Find
  // takes a path that begins with the root's name.
  EXPECT_EQ(root->transform()->Find("A/Deep"), deep->transform());
  EXPECT_EQ(deep->transform()->PathFrom(root->transform()), "A/Deep");
  EXPECT_EQ(w.Find("Root/A/Deep"), deep);

  GameObject* looker = w.CreateGameObject("Looker");
  looker->transform()->LookAt(Vec3(0, 0, -5));
  ExpectVec(looker->transform()->forward(), {0, 0, -1});
}

// version() moves exactly when a node's world pose may have changed (its own or an ancestor's
// local pose, or its parent), whichever world matrices were read in between: reads clean nodes
// and change where the count is taken from.
TEST(TransformTest, VersionMovesOnEveryChangeAboveWhateverWasReadBetween) {
  Engine engine(HeadlessConfig());
  engine.Init();
  World& w = engine.world();
  enum { kRoot, kMid, kLeaf, kSib, kCount };
  struct Step {
    const char* what;
    std::function<void(Transform* const*)> change;
    // Nodes whose version must change in this step; a node left out must keep its version.
    std::vector<int> moved;
  };
  // The steps run in order on one tree and build on each other: once the leaf hangs under the
  // sibling, moving its old parent must no longer touch it.
  const std::vector<Step> steps = {
      {"nothing", [](Transform* const*) {}, {}},
      {"leaf moved", [](Transform* const* t) { t[kLeaf]->SetLocalPosition({1, 2, 3}); }, {kLeaf}},
      {"root moved", [](Transform* const* t) { t[kRoot]->SetLocalPosition({4, 0, 0}); }, {kRoot, kMid, kLeaf, kSib}},
      {"mid turned", [](Transform* const* t) { t[kMid]->SetLocalEulerAngles({0, 30, 0}); }, {kMid, kLeaf}},
      {"root moved twice", [](Transform* const* t) { t[kRoot]->SetLocalPosition({5, 0, 0}), t[kRoot]->SetLocalPosition({6, 0, 0}); }, {kRoot, kMid, kLeaf, kSib}},
      {"mid then leaf", [](Transform* const* t) { t[kMid]->SetLocalScale({2, 2, 2}), t[kLeaf]->SetLocalPosition({0, 1, 0}); }, {kMid, kLeaf}},
      {"sibling scaled", [](Transform* const* t) { t[kSib]->SetLocalScale({3, 3, 3}); }, {kSib}},
      {"leaf re-parented under the sibling", [](Transform* const* t) { t[kLeaf]->SetParent(t[kSib], true); }, {kLeaf}},
      {"old parent moved", [](Transform* const* t) { t[kMid]->SetLocalPosition({0, 0, 9}); }, {kMid}},
      {"new parent moved", [](Transform* const* t) { t[kSib]->SetLocalPosition({0, 7, 0}); }, {kSib, kLeaf}},
      {"leaf made a root", [](Transform* const* t) { t[kLeaf]->SetParent(nullptr, false); }, {kLeaf}},
      {"root moved with the leaf gone", [](Transform* const* t) { t[kRoot]->SetLocalPosition({1, 1, 1}); }, {kRoot, kMid, kSib}},
  };
  // Which world poses are read after each step.
  const std::vector<std::vector<int>> readings = {{}, {kRoot, kMid, kLeaf, kSib}, {kLeaf}, {kMid}, {kRoot, kSib}};
  for (size_t r = 0; r < readings.size(); ++r) {
    SCOPED_TRACE(Str("reading pattern ", r));
    Transform* t[kCount];
    t[kRoot] = w.CreateGameObject("Root")->transform();
    t[kMid] = w.CreateGameObject("Mid", t[kRoot])->transform();
    t[kLeaf] = w.CreateGameObject("Leaf", t[kMid])->transform();
    t[kSib] = w.CreateGameObject("Sib", t[kRoot])->transform();
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      uint64_t before[kCount];
      for (int i = 0; i < kCount; ++i) before[i] = t[i]->version();
      s.change(t);
      for (int i = 0; i < kCount; ++i) {
        const bool expected = std::find(s.moved.begin(), s.moved.end(), i) != s.moved.end();
        EXPECT_EQ(t[i]->version() != before[i], expected) << "node " << i;
      }
      // Second half of the check: computing world poses must leave the counters alone, including
      // those of nodes that were not read.
      uint64_t unread[kCount];
      for (int i = 0; i < kCount; ++i) unread[i] = t[i]->version();
      for (int i : readings[r]) (void)t[i]->position();
      for (int i = 0; i < kCount; ++i) EXPECT_EQ(t[i]->version(), unread[i]) << "read moved node " << i;
    }
    // The leaf became a root of its own during the steps, so it has to be destroyed separately
    // before the next pattern builds a new tree.
    w.DestroyImmediate(t[kRoot]->gameObject());
    w.DestroyImmediate(t[kLeaf]->gameObject());
  }
}

}  // namespace sc::test
