// Every map loaded by the game finds the navigation mesh the build baked for it, so no map
// runs Recast while the player waits.
#include <gtest/gtest.h>

#include "../common/HeadlessGameTest.h"

#include <string>
#include <vector>

#include "core/Game.h"
#include "core/Map.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/navigation/NavMesh.h"
#include "services/KXBootstrapper.h"

namespace Oxvale::test {

class MapNavigationTest : public HeadlessGameTest {
 protected:
  void SetUp() override { StartEngine("mapnav", 3); }
};

TEST_F(MapNavigationTest, EveryMapLoadsItsBakedMeshInTheGame) {
  std::vector<std::string> lines;
  const int sink = sc::Log::AddSink([&lines](sc::LogLevel, const std::string& m) {
    if (m.rfind("NavMesh", 0) == 0) lines.push_back(m);
  });
  Brisklib::KXBootstrapper::ExecuteKXManager();
  ASSERT_TRUE(sc::SceneManager::LoadSceneNow("Game"));
  Frame(2);  // Game enters Home and builds the stored level's map
  Game* game = KXBehaviour::GAME.get();
  ASSERT_TRUE(game);
  const std::vector<std::string> maps = sc::Resources::List("Maps", {".json"});
  ASSERT_FALSE(maps.empty());
  for (const std::string& path : maps) {
    SCOPED_TRACE(path);
    // What Game does when it rebuilds the level, with this map.
    if (game->map) world().DestroyImmediate(game->map->gameObject());
    auto* tmpl = sc::Resources::LoadComponent<Map>(path);
    ASSERT_TRUE(tmpl);
    lines.clear();
    game->map = sc::Ref<Map>(sc::Instantiate(tmpl, game->transform()));
    Frame();
    const std::string name = path.substr(path.find('/') + 1);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no navigation line" : lines.front());
    EXPECT_EQ(lines.front(), "NavMesh: '" + name + "' loaded the baked mesh Navigation/" + name);
    EXPECT_TRUE(sc::NavMesh::IsBuilt());
  }
  sc::Log::RemoveSink(sink);
}

}  // namespace Oxvale::test
