// Component look-ups go by the registered type tables; classes and interfaces that are not
// registered still resolve through the C++ type.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace sc::test {
namespace {

// Plain C++ type with no SC_OBJECT and no registration, so nothing but a C++ conversion can tell
// that a component implements it.
struct Pingable {
  virtual ~Pingable() = default;
  virtual int Ping() = 0;
};

class LookBase : public Behaviour {
  SC_OBJECT(LookBase)
};
SC_REGISTER(LookBase, Behaviour) {}

// Pingable is the second base, so a pointer to it usually differs from the LookBase pointer of the
// same object. A look-up has to convert the pointer, not reinterpret it.
class LookMid : public LookBase, public Pingable {
  SC_OBJECT(LookMid)
 public:
  int Ping() override { return 7; }
};
SC_REGISTER(LookMid, LookBase) {}

class LookLeaf : public LookMid {
  SC_OBJECT(LookLeaf)
};
SC_REGISTER(LookLeaf, LookMid) {}

// Derives from a registered type without registering itself.
class LookPlain : public LookBase {};

class LookOther : public Behaviour {
  SC_OBJECT(LookOther)
};
SC_REGISTER(LookOther, Behaviour) {}

TEST(TypeTable, ChainsAreRootFirstAndIsAFollowsThem) {
  const TypeInfo& leaf = LookLeaf::StaticType();
  // Depth counts from zero at Component, so five types in the chain give 4.
  ASSERT_EQ(leaf.depth, 4);  // Component, Behaviour, LookBase, LookMid, LookLeaf
  EXPECT_EQ(leaf.chain.front(), &Component::StaticType());
  EXPECT_EQ(leaf.chain.back(), &leaf);
  EXPECT_TRUE(leaf.IsA(LookBase::StaticType()));
  EXPECT_TRUE(leaf.IsA(leaf));
  EXPECT_FALSE(LookBase::StaticType().IsA(leaf)) << "a base is not its derived type";
  // LookOther sits at depth 2, where this chain holds LookBase. Comparing depths without comparing
  // the types would wrongly say yes.
  EXPECT_FALSE(leaf.IsA(LookOther::StaticType())) << "siblings of equal depth";
  EXPECT_NE(leaf.id, LookMid::StaticType().id);
}

class ComponentLookup : public EngineTest {};

TEST_F(ComponentLookup, EachKindOfTypeFindsExactlyWhatItIs) {
  GameObject* go = world().CreateGameObject("Holder");
  // The order of adding matters: base comes before plain, so a look-up that took a LookPlain for
  // its registered base would return base and fail below.
  auto* base = go->AddComponent<LookBase>();
  auto* plain = go->AddComponent<LookPlain>();
  auto* leaf = go->AddComponent<LookLeaf>();
  auto* other = go->AddComponent<LookOther>();

  EXPECT_EQ(go->GetComponent<LookBase>(), base) << "the first in order";
  EXPECT_EQ(go->GetComponent<LookMid>(), leaf) << "a derived registered type matches its base";
  EXPECT_EQ(go->GetComponent<LookLeaf>(), leaf);
  EXPECT_EQ(go->GetComponent<LookOther>(), other);
  EXPECT_EQ(go->GetComponent<LookPlain>(), plain) << "an unregistered class is not taken for its base";
  // The list follows the order of adding and leaves out other, which shares only Behaviour with
  // the rest.
  EXPECT_EQ(go->GetComponents<LookBase>(), (std::vector<LookBase*>{base, plain, leaf}));
  ASSERT_NE(go->GetComponent<Pingable>(), nullptr) << "interfaces resolve through the C++ type";
  EXPECT_EQ(go->GetComponent<Pingable>()->Ping(), 7);
  EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
  // Transform resolves as a component but is no Behaviour, so only the four added above count.
  EXPECT_EQ(go->GetComponents<Behaviour>().size(), 4u);
}

TEST_F(ComponentLookup, ChildrenAndParentsInDepthFirstOrderSkippingInactive) {
  GameObject* root = world().CreateGameObject("Root");
  GameObject* a = world().CreateGameObject("A", root->transform());
  GameObject* a1 = world().CreateGameObject("A1", a->transform());
  GameObject* b = world().CreateGameObject("B", root->transform());
  auto* ra = a->AddComponent<LookLeaf>();
  auto* ra1 = a1->AddComponent<LookBase>();
  auto* rb = b->AddComponent<LookMid>();
  // A1 comes before B because A's subtree is finished first; going level by level would give ra,
  // rb, ra1.
  EXPECT_EQ(root->GetComponentsInChildren<LookBase>(), (std::vector<LookBase*>{ra, ra1, rb}));
  EXPECT_EQ(root->GetComponentInChildren<LookMid>(), ra);
  // A1 holds only a LookBase, which is not a LookMid, so the search goes on to its parent.
  EXPECT_EQ(a1->GetComponentInParent<LookMid>(), ra);
  a->SetActive(false);
  // A1 drops out together with A although its own active flag was never changed.
  EXPECT_EQ(root->GetComponentsInChildren<LookBase>(), (std::vector<LookBase*>{rb}));
  EXPECT_EQ(root->GetComponentsInChildren<LookBase>(true).size(), 3u);
  EXPECT_EQ(world().FindObjectsOfType<LookMid>(), (std::vector<LookMid*>{rb}));
}

}  // namespace
}  // namespace sc::test
