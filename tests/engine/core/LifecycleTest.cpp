#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/prefs/PlayerPrefs.h"

namespace sc::test {

// Records every hook it receives into a shared journal.
class Recorder : public Behaviour {
  SC_OBJECT(Recorder)
 public:
  std::vector<std::string>* journal = nullptr;
  std::string id;
  void Log(const std::string& what) {
    if (journal) journal->push_back(id + ":" + what);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void OnApplicationQuit() override { Log("OnApplicationQuit"); }
};
SC_REGISTER(Recorder, Behaviour) {}

std::vector<std::string> Without(const std::vector<std::string>& v, const std::string& hook) {
  std::vector<std::string> out;
  for (auto& s : v)
    if (s.find(hook) == std::string::npos) out.push_back(s);
  return out;
}

class LifecycleTest : public EngineTest {
 protected:
  std::vector<std::string> j;  // outlives the engine, which destroys the recorders at tear-down
};

TEST_F(LifecycleTest, HooksRunInFrameOrderAndStartPrecedesFirstFixedUpdate) {
  GameObject* go = world().CreateDormant("A");
  auto* r = go->AddComponent<Recorder>();
  r->journal = &j;
  r->id = "a";
  world().Awaken(go);
  EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  j.clear();
  Frame();  // 1/60 s: no fixed step is due yet
  EXPECT_EQ(j, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate"}));
  j.clear();
  Frame();  // 2/60 s: one fixed step, before Update
  EXPECT_EQ(j, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));

  j.clear();
  go->SetActive(false);
  go->SetActive(true);
  Destroy(go);
  EXPECT_EQ(j, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));
  Frame();  // destruction at the end of the frame, after this frame's updates
  EXPECT_EQ(j.back(), "a:OnDestroy");
  EXPECT_EQ(j[j.size() - 2], "a:OnDisable");
}

TEST_F(LifecycleTest, ActivityPropagatesToChildrenAndRefsReadNullAfterDestroy) {
  GameObject* parent = world().CreateGameObject("P");
  GameObject* child = world().CreateDormant("C");
  child->transform()->SetParent(parent->transform(), false);
  auto* r = child->AddComponent<Recorder>();
  r->journal = &j;
  r->id = "c";
  world().Awaken(child);
  Ref<Recorder> ref(r);
  Ref<GameObject> childRef(child);
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(Without(j, "Update"), (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable"}));
  EXPECT_TRUE(ref);
  Destroy(parent);
  EXPECT_TRUE(ref) << "destroyed at the end of the frame, not at once";
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world().Find("P"), nullptr);
}

TEST_F(LifecycleTest, ObjectCreatedInUpdateStartsNextFrameBeforeItsFixedUpdate) {
  struct Spawner : Behaviour {
    const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
    std::vector<std::string>* journal = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      auto* r = World::Current().CreateGameObject("Spawned")->AddComponent<Recorder>();
      r->journal = journal;
      r->id = "s";
    }
  };
  auto* sp = world().CreateGameObject("Spawner")->AddComponent<Spawner>();
  sp->journal = &j;
  Frame();
  ASSERT_TRUE(sp->done);
  j.clear();
  Frame();
  ASSERT_FALSE(j.empty());
  EXPECT_EQ(j.front(), "s:Start");
}

TEST_F(LifecycleTest, DestroyDuringUpdateOfAnotherIsSafe) {
  struct Killer : Behaviour {
    const TypeInfo& GetType() const override { return Behaviour::StaticType(); }
    std::vector<GameObject*> victims;
    void Update() override {
      for (auto* v : victims) World::Current().DestroyImmediate(v);
      victims.clear();
    }
  };
  auto* k = world().CreateGameObject("K")->AddComponent<Killer>();
  for (int i = 0; i < 5; ++i) {
    GameObject* v = world().CreateGameObject("V");
    auto* r = v->AddComponent<Recorder>();
    r->journal = &j;
    r->id = "v";
    k->victims.push_back(v);
  }
  Frame(3);
  EXPECT_EQ(world().Find("V"), nullptr);
  for (auto& s : j) EXPECT_NE(s, "v:LateUpdate") << "a destroyed object must get no further hooks";
}

// The world calls only the frame hooks a class overrides; these check that skipping never
// drops a hook that is there.
class UpdatesOnly : public Behaviour {
  SC_OBJECT(UpdatesOnly)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
SC_REGISTER(UpdatesOnly, Behaviour) {}
// Registered, inherits its LateUpdate from a registered base between it and Behaviour.
class LateBase : public Behaviour {
  SC_OBJECT(LateBase)
 public:
  int lates = 0;
  void LateUpdate() override { ++lates; }
};
SC_REGISTER(LateBase, Behaviour) {}
class LateLeaf : public LateBase {
  SC_OBJECT(LateLeaf)
};
SC_REGISTER(LateLeaf, LateBase) {}
// Not registered: it reports UpdatesOnly's type but adds hooks of its own.
class Unregistered : public UpdatesOnly {
 public:
  int fixed = 0, lates = 0;
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { ++lates; }
};

TEST_F(LifecycleTest, OnlyOverriddenFrameHooksAreSkippedNeverInheritedOrUnregisteredOnes) {
  EXPECT_EQ(UpdatesOnly::StaticType().frameHooks, kHookUpdate);
  EXPECT_EQ(LateLeaf::StaticType().frameHooks, kHookLateUpdate);
  GameObject* go = world().CreateDormant("H");
  auto* u = go->AddComponent<UpdatesOnly>();
  auto* l = go->AddComponent<LateLeaf>();
  auto* x = go->AddComponent<Unregistered>();
  world().Awaken(go);
  for (int i = 0; i < 6; ++i) Frame();  // 0.1 s: six updates, five fixed steps
  EXPECT_EQ(u->updates, 6);
  EXPECT_EQ(l->lates, 6);
  EXPECT_EQ(x->updates, 6);
  EXPECT_EQ(x->lates, 6);
  EXPECT_EQ(x->fixed, 5);
  // Disabled and enabled again, a behaviour stops and resumes.
  u->SetEnabled(false);
  Frame();
  EXPECT_EQ(u->updates, 6);
  u->SetEnabled(true);
  Frame();
  EXPECT_EQ(u->updates, 7);
}

// Holes left by destroyed behaviours close from the first one on; the behaviours after it move,
// and a later destroy must still find each moved one in its hook list.
TEST_F(LifecycleTest, BehavioursMovedWhenHolesCloseKeepTheirHooks) {
  std::vector<GameObject*> gos;
  std::vector<UpdatesOnly*> us;
  for (int i = 0; i < 10; ++i) {
    gos.push_back(world().CreateGameObject("U" + std::to_string(i)));
    us.push_back(gos.back()->AddComponent<UpdatesOnly>());
  }
  const size_t before = world().behaviourCount();
  std::vector<int> alive = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto frameAndCheck = [&](int expected) {
    Frame();
    for (int i : alive) EXPECT_EQ(us[size_t(i)]->updates, expected) << "U" << i;
  };
  frameAndCheck(1);
  // Holes in the middle (7 first, so the first hole is not the first destroyed).
  for (int i : {7, 2}) Destroy(gos[size_t(i)]);
  std::erase_if(alive, [](int i) { return i == 7 || i == 2; });
  frameAndCheck(2);
  // 3 moved into the first hole, 8 and 9 further down; 0 did not move. Destroying them must
  // leave no stale entry behind (a sanitizer run sees one called after its object is gone).
  for (int i : {9, 0, 3, 8}) Destroy(gos[size_t(i)]);
  std::erase_if(alive, [](int i) { return i == 9 || i == 0 || i == 3 || i == 8; });
  frameAndCheck(3);
  frameAndCheck(4);
  EXPECT_EQ(world().behaviourCount(), before - 6);
}

// The end of the program skips freeing, not hooks: the same quit, disable and destroy hooks in
// the same order as a full shutdown, and what was stored is on disk for the next run.
TEST_F(LifecycleTest, ShutdownForExitCallsWhatShutdownCallsAndKeepsTheSave) {
  auto play = [](Engine& e, std::vector<std::string>& journal) {
    World& w = e.world();
    auto recorder = [&](GameObject* go, const char* id) {
      auto* r = go->AddComponent<Recorder>();
      r->journal = &journal;
      r->id = id;
      return r;
    };
    GameObject* p = w.CreateDormant("P");
    GameObject* c = w.CreateDormant("C");
    c->transform()->SetParent(p->transform(), false);
    recorder(p, "p");
    recorder(c, "c");
    GameObject* q = w.CreateDormant("Q");
    Recorder* off = recorder(q, "q");
    w.Awaken(p);
    w.Awaken(q);
    e.RunFrame(Engine::kHeadlessFrame);
    off->SetEnabled(false);
    journal.clear();
  };
  const std::string key = "exit-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  std::vector<std::string> full, atExit;
  engine_.reset();  // one engine at a time: they share the save
  {
    Engine e(HeadlessConfig());
    e.Init();
    play(e, full);
    e.Shutdown();
  }
  {
    Engine e(HeadlessConfig());
    e.Init();
    play(e, atExit);
    PlayerPrefs::SetInt(key, 7);
    e.ShutdownForExit();
  }  // the engine may still be destroyed afterwards (tests do)
  EXPECT_EQ(atExit, full);
  EXPECT_EQ(full, (std::vector<std::string>{"p:OnApplicationQuit", "c:OnApplicationQuit", "q:OnApplicationQuit",
                                            "p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy", "q:OnDestroy"}));
  engine_ = std::make_unique<Engine>(HeadlessConfig());
  engine_->Init();
  EXPECT_EQ(PlayerPrefs::GetInt(key, 0), 7) << "committed and closed by the exit's shutdown";
  PlayerPrefs::DeleteKey(key);
}

}  // namespace sc::test
