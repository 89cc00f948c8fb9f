// Exceptions thrown by components never end the program: each throwing call is abandoned, logged
// once, and the frame (and every other component) goes on.
#include <stdexcept>

#include "EngineFixture.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace sc::test {
namespace {

struct Thrower : Behaviour {
  SC_OBJECT(Thrower)
 public:
  std::string where;  // which hook throws
  int updates = 0;
  void Start() override {
    if (where == "Start") throw std::runtime_error("bad start");
  }
  void Update() override {
    // Counted before the throw, so the number shows calls made, including the abandoned ones.
    ++updates;
    if (where == "Update") throw std::runtime_error("bad update");
    // An int is not a std::exception, so a guard that caught only that class would let this one
    // through.
    if (where == "Other") throw 42;
  }
  void LateUpdate() override {
    if (where == "LateUpdate") throw std::logic_error("bad late");
  }
  void OnApplicationQuit() override {
    if (where == "Quit") throw std::runtime_error("bad quit");
  }
};
SC_REGISTER(Thrower, Behaviour) {}

struct Counter : Behaviour {
  SC_OBJECT(Counter)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
SC_REGISTER(Counter, Behaviour) {}

// Holds a reference to the caller's flag, which must outlive the coroutine. The flag is set after
// the wait, so it proves that the throw came from a resumed coroutine and not from the first call.
Task ThrowAfterAFrame(bool& reached) {
  co_await NextFrame();
  reached = true;
  throw std::runtime_error("bad wait");
}

}  // namespace

TEST_F(EngineTest, ThrowingHooksAreAbandonedLoggedOnceAndTheFrameGoesOn) {
  for (const char* where : {"Start", "Update", "LateUpdate", "Other"}) {
    SCOPED_TRACE(where);
    // A new capture for each hook keeps the counts of one below from adding up over the four
    // passes.
    LogCapture log;
    GameObject* a = world().CreateGameObject("A");
    auto* t = a->AddComponent<Thrower>();
    // Setting this after AddComponent is early enough even for Start, which runs in the first
    // frame.
    t->where = where;
    auto* c = world().CreateGameObject("B")->AddComponent<Counter>();
    Frame(5);
    EXPECT_EQ(c->updates, 5) << "the other component keeps running";
    // This holds for a failed Start too: Update still runs in all five frames.
    EXPECT_EQ(t->updates, 5) << "the thrower is called again next frame";
    EXPECT_EQ(log.Count("exception in "), 1) << "one line for a repeated failure";
    EXPECT_EQ(log.Count("of 'A'"), 1) << "the line names the object";
    world().DestroyImmediate(a);
    world().DestroyImmediate(c->gameObject());
  }
}

TEST_F(EngineTest, ThrowingWaitsAndDelayedCallsEndThemselvesOnly) {
  LogCapture log;
  auto* c = world().CreateGameObject("B")->AddComponent<Counter>();
  bool reached = false;
  c->StartCoroutine(ThrowAfterAFrame(reached));
  c->Invoke(0.05f, [] { throw std::runtime_error("bad call"); });
  // Ten frames of 1/60 s last about 0.17 s, well past the 0.05 s delay.
  Frame(10);
  EXPECT_TRUE(reached);
  EXPECT_EQ(c->updates, 10);
  EXPECT_TRUE(log.Contains("exception in a wait sequence: bad wait"));
  EXPECT_TRUE(log.Contains("exception in a delayed call: bad call"));
}

TEST_F(EngineTest, AThrowingQuitHookStillLetsTheShutdownFinish) {
  LogCapture log;
  world().CreateGameObject("Q")->AddComponent<Thrower>()->where = "Quit";
  auto* after = world().CreateGameObject("R")->AddComponent<Counter>();
  // A Ref reads null once its object is destroyed, which the raw pointer could not show.
  Ref<Counter> ref(after);
  Frame();
  // Called here and not left to TearDown, so that the log and the Ref can be checked afterwards.
  engine_->Shutdown();
  EXPECT_TRUE(log.Contains("exception in OnApplicationQuit of 'Q': bad quit"));
  EXPECT_FALSE(ref) << "every object was still destroyed";
}

}  // namespace sc::test
