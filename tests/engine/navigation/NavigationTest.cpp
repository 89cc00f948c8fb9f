// Navigation: baking from static colliders, sampling, and agents walking around a wall,
// resuming after a push, stopping and being disabled; meshes baked ahead into files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "engine/data/Resources.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace sc::test {

// Shared scene for the navigation tests: a floor on layer 8 and a wall left on its default layer,
// so layer masks can pick them apart. Nothing is baked here; each test chooses when the mesh comes
// into being.
class NavigationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ground_ = world().CreateGameObject("Ground");
    ground_->SetLayer(8);
    // The box is 1 high and centred at -0.5, which puts the walkable top at y = 0. It reaches 15
    // each way in x and z.
    ground_->transform()->SetPosition(Vec3(0, -0.5f, 0));
    ground_->AddComponent<BoxCollider>()->size = Vec3(30, 1, 30);
    // A wall across the middle, open at both ends beyond |x| = 8.
    wall_ = world().CreateGameObject("Wall");
    // Centred at 1.5 with height 3, the wall stands on the floor and covers |x| up to 8 and |z| up
    // to 0.5.
    wall_->transform()->SetPosition(Vec3(0, 1.5f, 0));
    wall_->AddComponent<BoxCollider>()->size = Vec3(16, 3, 1);
  }
  NavMeshAgent* Agent(const Vec3& at, bool dynamicBody = false) {
    GameObject* go = world().CreateGameObject("Agent");
    go->transform()->SetPosition(at);
    if (dynamicBody) {
      auto* c = go->AddComponent<CapsuleCollider>();
      // The capsule is raised so that the object's origin lies at its foot rather than its middle,
      // matching agents placed at y = 0.
      c->center = Vec3(0, 1, 0);
      auto* rb = go->AddComponent<Rigidbody>();
      // Without this, contacts and pushes could tip the capsule over.
      rb->constraints = RigidbodyConstraints::FreezeRotation;
    }
    return go->AddComponent<NavMeshAgent>();
  }
  float Seconds(float s) {
    engine_->Step(s);
    return s;
  }
  GameObject* ground_ = nullptr;
  GameObject* wall_ = nullptr;
};

TEST_F(NavigationTest, BakesFromStaticCollidersAndSamplesPositions) {
  ASSERT_TRUE(NavMesh::Bake());
  NavMeshHit hit;
  // The last argument limits the search: a point 3 above the floor is within 5, the one 30 above
  // is not.
  ASSERT_TRUE(NavMesh::SamplePosition(Vec3(5, 3, 5), hit, 5));
  EXPECT_NEAR(hit.position.y, 0, 0.2f);
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(5, 30, 5), hit, 5)) << "too far above";
  // The wall's faces are 0.5 from its centre plane, so a reach of 0.3 stays inside it.
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0, 0, 0), hit, 0.3f)) << "inside the wall nothing is walkable near";

  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, -5), Vec3(0, 0, 5), path));
  EXPECT_TRUE(path.complete);
  float length = 0;
  float widest = 0;
  for (size_t i = 1; i < path.corners.size(); ++i) length += glm::length(path.corners[i] - path.corners[i - 1]);
  for (auto& c : path.corners) widest = std::max(widest, std::fabs(c.x));
  EXPECT_GT(widest, 8) << "the path goes round an end of the wall";
  // The straight line is 10 long. Going round an end near x = 8 takes a little over 9 on each side
  // of the wall, so a length above 17 confirms the detour.
  EXPECT_GT(length, 17);

  // Only the chosen layers count.
  GameObject* plinth = world().CreateGameObject("Plinth");
  plinth->SetLayer(9);
  plinth->transform()->SetPosition(Vec3(10, 1, 10));
  plinth->AddComponent<BoxCollider>()->size = Vec3(4, 2, 4);
  // Layer 9 holds just the plinth. The floor drops out of the mesh, and the sole walkable height
  // is the plinth's top at y = 2 (centre 1, height 2).
  ASSERT_TRUE(NavMesh::Bake({}, 1 << 9));
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(5, 0, 5), hit, 1));
  ASSERT_TRUE(NavMesh::SamplePosition(Vec3(10, 2.5f, 10), hit, 1));
  EXPECT_NEAR(hit.position.y, 2, 0.2f);
  // Nothing at all: a clear log line, no mesh.
  EXPECT_FALSE(NavMesh::Bake({}, 1 << 20));
  // The failed bake also removes the plinth's mesh from the bake before. A refused LoadBaked
  // differs: it leaves the current mesh in place.
  EXPECT_FALSE(NavMesh::IsBuilt());
}

TEST_F(NavigationTest, AgentWalksAroundTheWallToItsDestination) {
  NavMeshAgent* a = Agent(Vec3(0, 0, -5));
  a->stoppingDistance = 0.2f;
  // The false result means there is no path yet, not that the target is forgotten. After the bake,
  // one frame is enough for the agent to join the mesh and plan its way.
  EXPECT_FALSE(a->SetDestination(Vec3(0, 0, 5))) << "no mesh yet: kept for later";
  ASSERT_TRUE(NavMesh::Bake());
  Frame();
  EXPECT_TRUE(a->isOnNavMesh());
  float far = a->remainingDistance();
  EXPECT_GT(far, 17);
  float widest = 0;
  // Twelve seconds at 60 frames each, which goes on after arrival so that the checks below also
  // see whether the agent comes to rest.
  for (int i = 0; i < 60 * 12; ++i) {
    Frame();
    widest = std::max(widest, std::fabs(a->transform()->position().x));
    // It never passes through the wall.
    Vec3 p = a->transform()->position();
    // This rectangle is the wall's footprint, tested against the agent's centre.
    EXPECT_FALSE(std::fabs(p.x) < 8 && std::fabs(p.z) < 0.5f) << p.x << "," << p.z;
  }
  Vec3 end = a->transform()->position();
  // The tolerance has to exceed the stopping distance of 0.2, since the agent may halt that far
  // short of the goal.
  EXPECT_NEAR(end.x, 0, 0.4f);
  EXPECT_NEAR(end.z, 5, 0.4f);
  EXPECT_GT(widest, 8);
  EXPECT_LT(a->remainingDistance(), 0.4f);
  EXPECT_LT(glm::length(a->velocity()), 0.1f);
}

TEST_F(NavigationTest, SpeedZeroStopsAndDisablingFreesTheTransform) {
  ASSERT_TRUE(NavMesh::Bake());
  NavMeshAgent* a = Agent(Vec3(-10, 0, -10));
  a->speed = 0;
  a->SetDestination(Vec3(10, 0, -10));
  Seconds(1);
  EXPECT_NEAR(a->transform()->position().x, -10, 0.05f);
  a->speed = 4;
  Seconds(1);
  float x = a->transform()->position().x;
  // At speed 4 the agent could cover at most 4 in this second; asking for 1.5 leaves room for
  // speeding up.
  EXPECT_GT(x, -8.5f);
  EXPECT_LE(glm::length(a->velocity()), 4.01f);

  a->SetEnabled(false);
  a->transform()->SetPosition(Vec3(-5, 0.6f, 3));
  Seconds(0.5f);
  // Compared exactly: while disabled, the agent must not pull the object down to the mesh, even
  // from 0.6 above it.
  EXPECT_EQ(a->transform()->position(), Vec3(-5, 0.6f, 3));
  a->SetEnabled(true);  // back on the mesh under it, walking on
  Seconds(1);
  EXPECT_NEAR(a->transform()->position().y, 0, 0.2f);
  EXPECT_TRUE(a->Warp(Vec3(9, 0, 9)));
  Frame();
  EXPECT_NEAR(a->transform()->position().z, 9, 0.3f);
}

TEST_F(NavigationTest, AgentOnADynamicBodyPushedSidewaysResumesTowardItsDestination) {
  ASSERT_TRUE(NavMesh::Bake());
  NavMeshAgent* a = Agent(Vec3(-10, 0, -10), true);
  a->speed = 3;
  a->SetDestination(Vec3(10, 0, -10));
  Seconds(2);
  Vec3 before = a->transform()->position();
  EXPECT_NEAR(before.z, -10, 0.3f);
  auto* rb = a->GetComponent<Rigidbody>();
  rb->AddForce(Vec3(0, 0, 400), ForceMode::Impulse);  // hard, across the path
  Seconds(0.5f);
  float pushed = a->transform()->position().z;
  EXPECT_GT(pushed, -8) << "the push moved it off its path";
  // Clears what is left of the sideways slide, so the agent's steering decides where the body goes
  // from here.
  rb->SetVelocity(Vec3(0));  // as the game does a while after a hit
  // The whole route is 20 long and takes under 7 seconds at speed 3, so 10 seconds leave time to
  // return to it.
  Seconds(10);
  Vec3 end = a->transform()->position();
  EXPECT_NEAR(end.x, 10, 0.5f);
  EXPECT_NEAR(end.z, -10, 0.5f);
  EXPECT_NEAR(end.y, 0, 0.1f) << "physics keeps it standing on the ground";
}

TEST_F(NavigationTest, RebakeKeepsAgentsAndDestroyedSurfaceClearsItsMesh) {
  GameObject* map = world().CreateGameObject("Map");
  auto* surface = map->AddComponent<NavMeshSurface>();
  NavMeshAgent* a = Agent(Vec3(-10, 0, 10));
  // Set before a mesh exists; the agent keeps it until the surface has baked.
  a->SetDestination(Vec3(10, 0, 10));
  Frame();  // the surface bakes at its start
  ASSERT_TRUE(NavMesh::IsBuilt());
  Seconds(1);
  EXPECT_TRUE(a->isOnNavMesh());
  // Removed at once rather than at the end of a frame, because the bake on the next line must no
  // longer find the wall's collider.
  DestroyImmediate(wall_);
  ASSERT_TRUE(surface->Bake());
  Seconds(0.2f);
  EXPECT_TRUE(a->isOnNavMesh());
  // Start and goal share z = 10, so the distance left is simply the difference in x.
  EXPECT_NEAR(a->remainingDistance(), 10 - a->transform()->position().x, 0.5f) << "straight, now the wall is gone";
  DestroyImmediate(map);
  EXPECT_FALSE(NavMesh::IsBuilt());
  Seconds(0.2f);
  EXPECT_FALSE(a->isOnNavMesh());
}

}  // namespace sc::test

namespace sc::test {

// Meshes baked ahead of time: the file holds what a bake of the same geometry makes, its key
// follows the geometry and the settings, and a damaged file is refused without harm.
class BakedNavigationTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    // The folder carries the test's name so that tests do not share files, and it is emptied first
    // in case an earlier run left something behind.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("sealcast-baked-nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / NavMeshSurface::kBakedFolder);
    // The sink captures this fixture, so TearDown has to remove it before the fixture and its list
    // of lines are gone.
    sink_ = Log::AddSink([this](LogLevel, const std::string& m) { lines_.push_back(m); });
  }
  void TearDown() override {
    Log::RemoveSink(sink_);
    NavigationTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path File(const std::string& name) const {
    return dir_ / NavMeshSurface::kBakedFolder / (name + NavMeshSurface::kBakedExtension);
  }
  // Returns the vertices alone, in the order the mesh gives them. Comparing two results with ==
  // therefore asks for identical positions in identical order.
  static std::vector<Vec3> Triangulation() {
    std::vector<Vec3> v;
    std::vector<int> i;
    NavMesh::GetTriangulation(v, i);
    return v;
  }
  // Searches all lines captured since lines_ was last cleared, so tests clear it just before the
  // call they want to observe.
  bool Logged(const std::string& part) const {
    for (auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path dir_;
  int sink_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(BakedNavigationTest, FileGivesTheSameMeshAndItsKeyFollowsGeometryAndSettings) {
  const NavMeshBuildSettings st;
  // The mask is 257: layer 8 for the floor plus layer 0 for the wall. The same settings and mask
  // must go to the bake, the file and the key, or the three would describe different geometry.
  ASSERT_TRUE(NavMesh::Bake(st, 1 << 8 | 1));
  const std::vector<Vec3> baked = Triangulation();
  ASSERT_TRUE(NavMesh::WriteBaked(File("Arena"), st, 1 << 8 | 1));
  const uint64_t key = NavMesh::SourceKey(st, 1 << 8 | 1);
  EXPECT_NE(key, 0u);
  EXPECT_EQ(NavMesh::BakedKey(File("Arena")), key);

  // Without this the comparison below could succeed on the mesh still in place from the bake
  // instead of the one from the file.
  NavMesh::Clear();
  ASSERT_TRUE(NavMesh::LoadBaked(File("Arena"), st, key));
  EXPECT_EQ(Triangulation(), baked);
  NavMeshPath path;
  EXPECT_TRUE(NavMesh::CalculatePath(Vec3(0, 0, -5), Vec3(0, 0, 5), path));
  EXPECT_FALSE(NavMesh::LoadBaked(File("Arena"), st, key + 1)) << "made from other geometry";

  NavMeshBuildSettings wider = st;
  wider.agentRadius = 0.8f;
  EXPECT_NE(NavMesh::SourceKey(wider, 1 << 8 | 1), key);
  EXPECT_NE(NavMesh::SourceKey(st, 1 << 8), key) << "the wall's layer left out";
  // A shift of 0.01 is enough to change the key.
  wall_->transform()->SetPosition(Vec3(0, 1.5f, 0.01f));
  EXPECT_NE(NavMesh::SourceKey(st, 1 << 8 | 1), key);
  // Zero stands for "no geometry" here and for "no file" in BakedKey, which is why a real key is
  // checked above to differ from it.
  EXPECT_EQ(NavMesh::SourceKey(st, 1 << 5), 0u) << "nothing on that layer";
}

TEST_F(BakedNavigationTest, DamagedFilesAreRefusedAndTheCurrentMeshStays) {
  // No Bake comes before this: WriteBaked makes the mesh from the scene's colliders itself. The
  // mask ~0 takes in all layers.
  ASSERT_TRUE(NavMesh::WriteBaked(File("Good"), {}, ~0));
  std::string bytes;
  {
    std::ifstream in(File("Good"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Makes sure the cuts and the overwritten bytes 32 to 47 below fall inside the file.
  ASSERT_GT(bytes.size(), 64u);
  ASSERT_TRUE(NavMesh::Bake());
  const std::vector<Vec3> current = Triangulation();
  struct Case {
    const char* what;
    std::string content;
  };
  std::string badMagic = bytes, badTile = bytes;
  badMagic[0] = 'X';
  // The first 32 bytes stay intact, so this case has to be caught by a later check than the magic.
  for (size_t i = 32; i < 48; ++i) badTile[i] = 0;  // Detour's own header
  for (const Case& c : {Case{"empty", ""}, Case{"cut short", bytes.substr(0, bytes.size() / 2)},
                        Case{"no header", bytes.substr(0, 20)}, Case{"other magic", badMagic},
                        Case{"tile damaged", badTile}}) {
    SCOPED_TRACE(c.what);
    {
      // The inner block closes the stream, so the content is on disk before LoadBaked opens the
      // file.
      std::ofstream out(File("Bad"), std::ios::binary | std::ios::trunc);
      out << c.content;
    }
    lines_.clear();
    EXPECT_FALSE(NavMesh::LoadBaked(File("Bad"), {}, 0));
    EXPECT_FALSE(lines_.empty()) << "a damaged file is reported";
    EXPECT_TRUE(NavMesh::IsBuilt());
    // A load must finish its checks before it replaces anything, so the mesh baked above is still
    // there unchanged after each refusal.
    EXPECT_EQ(Triangulation(), current);
  }
  EXPECT_FALSE(NavMesh::LoadBaked(dir_ / "absent.navmesh", {}, 0));
  EXPECT_EQ(NavMesh::BakedKey(dir_ / "absent.navmesh"), 0u);
}

// A surface takes the file made from its geometry, and bakes (saying why) when its own file is
// missing or was made from other geometry.
TEST_F(BakedNavigationTest, SurfaceLoadsAMatchingFileOrBakesWithALogLine) {
  // Points resource lookup at the temporary folder. The surface looks for a file named after its
  // object, hence "Arena" for both.
  Resources::SetRoots({dir_});
  GameObject* go = world().CreateGameObject("Arena");
  auto* surface = go->AddComponent<NavMeshSurface>();
  surface->bakeOnStart = false;

  lines_.clear();
  ASSERT_TRUE(surface->Bake());
  EXPECT_TRUE(Logged("none was baked for it"));
  EXPECT_TRUE(Logged("NavMesh: baked"));
  const std::vector<Vec3> made = Triangulation();

  // Written with the surface's own settings and mask; other values would give another key and the
  // file would count as stale.
  ASSERT_TRUE(NavMesh::WriteBaked(File("Arena"), surface->settings(), surface->layerMask));
  lines_.clear();
  ASSERT_TRUE(surface->Bake());
  EXPECT_TRUE(Logged("loaded the baked mesh Navigation/Arena"));
  EXPECT_FALSE(Logged("NavMesh: baked"));
  EXPECT_EQ(Triangulation(), made);

  // The wall now covers x from -5 to 11, so the key of the current geometry no longer matches the
  // one in the file.
  wall_->transform()->SetPosition(Vec3(3, 1.5f, 0));  // the map changed after the build
  lines_.clear();
  ASSERT_TRUE(surface->Bake());
  EXPECT_TRUE(Logged("Navigation/Arena is stale"));
  EXPECT_TRUE(Logged("NavMesh: baked"));
  EXPECT_NE(Triangulation(), made);

  // The stale file is still on disk, but with this off the surface bakes without looking at it, so
  // no line about staleness appears.
  surface->useBaked = false;
  lines_.clear();
  ASSERT_TRUE(surface->Bake());
  EXPECT_FALSE(Logged("stale"));
}

}  // namespace sc::test
