// The resource loader and the small utilities.
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

#include <fstream>

#include "ServicesFixture.h"
#include "engine/data/Resources.h"
#include "services/AResourcesManager.h"
#include "services/JsonUtilityArray.h"
#include "services/KXTransformExtensions.h"
#include "services/KxArrayExtensions.h"
#include "services/KxFloatExtensions.h"
#include "services/KxIntegerExtensions.h"
#include "services/KxSceneObjectExtensions.h"
#include "services/KxStringExtensions.h"

namespace Oxvale::Brisklib::test {

namespace {
// A resource root of its own, so the loader sees exactly the files a test writes.
class LoaderTest : public ServicesTest {
 protected:
  // The roots are swapped only after Launch, so the launch itself still runs on the roots that
  // were set before. They are static to the Resources class, hence the saved copy.
  void SetUp() override {
    ServicesTest::SetUp();
    Launch();
    root_ = dataDir_ / "res";
    saved_ = sc::Resources::Roots();
    sc::Resources::SetRoots({root_});
  }
  // Puts the shared roots back before the base fixture is torn down; otherwise later tests would
  // look for their files in this test's folder.
  void TearDown() override {
    sc::Resources::SetRoots(saved_);
    ServicesTest::TearDown();
  }
  // Takes a path relative to the root, extension included, and creates the folders in between. The
  // stream is a temporary, so the file is flushed and closed by the end of the statement and a
  // load on the next line sees the whole text.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::filesystem::path root_;
  std::vector<std::filesystem::path> saved_;
};
}  // namespace

TEST_F(LoaderTest, LoadIteratorStopsAtTheFirstGap) {
  // Index 3 is left out on purpose: file 4 exists but lies behind the gap. The pieces join to
  // texts such as {"name": "M1"}.
  for (int i : {1, 2, 4}) Write("Maps/Map" + std::to_string(i) + ".json", R"({"name": "M)" + std::to_string(i) + "\"}");
  sc::LogCapture log;
  auto maps = AResourcesManager::LoadIterator<sc::GameObject>("Maps/Map", 1);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->name(), "M1");
  EXPECT_EQ(maps[1]->name(), "M2");
  EXPECT_TRUE(log.Contains("[Brisklib - Ressource Loader] [Maps/Map] : 2 GameObject load !"));
  // There is no file 0, so starting there meets a gap at once and returns nothing, although files
  // 1 and 2 exist.
  EXPECT_EQ(AResourcesManager::LoadIterator<sc::GameObject>("Maps/Map", 0).size(), 0u);
  EXPECT_EQ(AResourcesManager::Load<sc::GameObject>("Maps/Map3"), nullptr);
}

TEST_F(LoaderTest, LoaderLinesNeedTheirLogCategory) {
  Write("Maps/Map0.json", R"({"name": "M0"})");
  // Only another category is left active, so the loader must stay silent while the load itself
  // still works.
  kx()->kxConfig->activeLogs = KXLogCategories::GURequests;
  sc::LogCapture log;
  // Without a start index the search takes in file 0.
  EXPECT_EQ(AResourcesManager::LoadIterator<sc::GameObject>("Maps/Map").size(), 1u);
  AResourcesManager::DebugLog("hello");
  EXPECT_FALSE(log.Contains("[Brisklib - Ressource Loader]"));
}

TEST_F(LoaderTest, LoadDictionaryKeysByAssetNameAndLoadJsonFallsBack) {
  // File names and asset names differ here, which shows that the keys come from the name inside
  // the asset and not from the file.
  Write("Things/Alpha.json", R"({"name": "A"})");
  Write("Things/Beta.json", R"({"name": "B"})");
  auto dict = AResourcesManager::LoadDictionary<sc::GameObject>("Things");
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_TRUE(dict.count("A") && dict.count("B"));
  EXPECT_TRUE(AResourcesManager::LoadDictionary<sc::GameObject>("Nothing").empty());

  Write("Data/Levels.json", R"({"easy": 1, "hard": 3})");
  auto levels = AResourcesManager::LoadJson<std::map<std::string, int>>("Data/Levels");
  EXPECT_EQ(levels, (std::map<std::string, int>{{"easy", 1}, {"hard", 3}}));
  sc::LogCapture log;
  EXPECT_TRUE((AResourcesManager::LoadJson<std::map<std::string, int>>("Data/Missing").empty()));
  EXPECT_TRUE(log.Contains("[JSON]: Data/Missing not found !"));
  // This file is valid JSON but an array where the map needs an object. The caller gets an empty
  // map, the same result as for a missing file.
  Write("Data/Wrong.json", R"([1, 2])");
  EXPECT_TRUE((AResourcesManager::LoadJson<std::map<std::string, int>>("Data/Wrong").empty()));
}

TEST(JsonUtilityArrayTest, BareArraysRoundTrip) {
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{}), "[]");
  EXPECT_TRUE(JsonUtilityArray::FromJson<int>("[]").empty());
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<std::string>{"a", "b"}), R"(["a","b"])");
  EXPECT_EQ(JsonUtilityArray::FromJson<int>("[4, 5]"), (std::vector<int>{4, 5}));
  sc::LogCapture log;
  // Text cut off in the middle gives an empty list and a log line; no exception reaches the
  // caller.
  EXPECT_TRUE(JsonUtilityArray::FromJson<int>("[4,").empty());
  EXPECT_TRUE(log.Contains("JsonUtilityArray"));
}

TEST(KxExtensionsTest, TimesOrdinalsAndThousands) {
  // Seconds are cut, not rounded: 125.7 becomes 125, which is 2 * 60 + 5, so "02:05". Minutes do
  // not roll over into hours, hence "60:00". NaN reads as zero, and the infinities end at a finite
  // text that keeps the sign.
  for (auto [s, text] : {std::pair{59.9f, "00:59"}, {3600.0f, "60:00"}, {125.7f, "02:05"}, {0.0f, "00:00"},
                         {std::nanf(""), "00:00"}, {INFINITY, "150000000000000:00"}, {-INFINITY, "-150000000000000:00"}})
    EXPECT_EQ(KxFloatExtensions::ToStringTime(s), text) << s;
  // The last two digits decide before the last one does: 112 ends in 12 and takes "th", while 101
  // ends in 01 and takes "st".
  for (auto [n, text] : {std::pair{112, "112th"}, {22, "22nd"}, {1, "1st"}, {3, "3rd"}, {11, "11th"}, {13, "13th"}, {101, "101st"}, {0, "0th"}})
    EXPECT_EQ(KxIntegerExtensions::ToStringWithSuffix(n), text) << n;
  for (auto [n, text] : {std::pair{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"}})
    EXPECT_EQ(KxIntegerExtensions::ToDisplay(n), text) << n;
  // Truncated, never rounded up past what there is.
  for (auto [n, text] : {std::pair{0LL, "0"}, {999LL, "999"}, {1000LL, "1K"}, {1234LL, "1.23K"}, {12345LL, "12.3K"},
                         {12399LL, "12.3K"}, {99999LL, "99.9K"}, {123456LL, "123K"}, {1005000LL, "1M"},
                         {4567890LL, "4.56M"}, {-12345LL, "-12.3K"}, {LLONG_MIN, "-9223Q"}})
    EXPECT_EQ(KxIntegerExtensions::ToShort(n), text) << n;
}

TEST(KxExtensionsTest, StringsAndColours) {
  EXPECT_EQ(KxStringExtensions::AddSpacesToSentence("ghostBallOfDoom"), "ghost Ball Of Doom");
  // Capitals inside a word are kept; only the first letter of each word is raised and the spaces
  // are dropped.
  EXPECT_EQ(KxStringExtensions::ToCamelCase("tntBoom big one"), "TntBoomBigOne");
  EXPECT_EQ(KxStringExtensions::EnumToString("ghostBall"), "Ghost ball");
  EXPECT_EQ(KxStringExtensions::ToCapitalize(""), "");
  EXPECT_EQ(KxStringExtensions::ToCapitalize("home"), "Home");
  EXPECT_EQ(KxStringExtensions::ToColor("#FF0000"), sc::Color(1, 0, 0, 1));
  // Eight digits carry the alpha last: 0x80 is 128, so 128 / 255. With six digits, as above, alpha
  // is 1.
  EXPECT_EQ(KxStringExtensions::ToColor("#00ff0080"), sc::Color(0, 1, 0, 128 / 255.0f));
  EXPECT_EQ(KxStringExtensions::ToColor("red"), sc::Color(1, 0, 0, 1));
  // A wrong number of digits and a digit outside the hexadecimal range both give the default
  // colour.
  EXPECT_EQ(KxStringExtensions::ToColor("#12"), sc::Color());
  EXPECT_EQ(KxStringExtensions::ToColor("#GG0000"), sc::Color());
}

TEST(KxExtensionsTest, ArraysShuffleAsPermutations) {
  // A fixed seed makes the shuffle the same in each run.
  sc::Random::InitState(7);
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> copy = KxArrayExtensions::Random(v);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "Random leaves the source alone";
  // Sorting the copy back to the source proves that no element was lost or doubled; the shuffled
  // order itself is left unchecked.
  std::vector<int> sorted = copy;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, v);
  std::vector<int> one{9};
  EXPECT_EQ(KxArrayExtensions::RandomSelf(one), std::vector<int>{9});
  EXPECT_EQ(KxArrayExtensions::RemoveAt(v, 0), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  // An index past the end removes nothing.
  EXPECT_EQ(KxArrayExtensions::RemoveAt(v, 99), v);
}

TEST_F(ServicesTest, SceneObjectLookupsLogWhatIsMissing) {
  StartEngine();
  sc::World& w = engine_->world();
  sc::GameObject* root = w.CreateGameObject("Root");
  sc::GameObject* arm = w.CreateGameObject("ArmLeft", root->transform());
  sc::GameObject* hand = w.CreateGameObject("Hand", arm->transform());
  // A second Hand sits directly under Root, after ArmLeft. A breadth-first search would return
  // this one, while depth first finishes the ArmLeft branch before it gets here.
  w.CreateGameObject("Hand", root->transform());
  EXPECT_EQ(KxSceneObjectExtensions::GetChildByName(root, "ArmLeft"), arm);
  EXPECT_EQ(KxSceneObjectExtensions::GetChildByNameStart(root, "Arm"), arm);
  EXPECT_EQ(KxSceneObjectExtensions::GetChildByNameRec(root, "Hand"), hand) << "depth first";
  EXPECT_EQ(KxSceneObjectExtensions::GetChildrenByNameRec(root, "Hand").size(), 2u);
  sc::LogCapture log;
  EXPECT_EQ(KxSceneObjectExtensions::GetChildByName(root, "Leg"), nullptr);
  EXPECT_TRUE(log.Contains("Root do not have object Leg"));
  // The last argument turns the log line off, so the count below stays at the one line from the
  // miss before.
  EXPECT_EQ(KxSceneObjectExtensions::GetChildByNameRec(root, "Leg", false), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);

  sc::GameObject* added = KxSceneObjectExtensions::AddChild(root, "Extra");
  EXPECT_EQ(added->transform()->parent(), root->transform());
  // The layer has to reach Hand, two levels down, as well as the direct child.
  KxSceneObjectExtensions::SetLayerRec(root, 8);
  EXPECT_EQ(hand->layer(), 8);
  EXPECT_EQ(added->layer(), 8);

  hand->transform()->SetLocalPosition({1, 2, 3});
  hand->transform()->SetLocalScale({2, 2, 2});
  KXTransformExtensions::ResetLocalTransform(hand->transform());
  EXPECT_EQ(hand->transform()->localPosition(), sc::Vec3(0, 0, 0));
  // Moving the parent carries Hand along, so a zero local position no longer means the world
  // origin. The world reset has to make up for the parent's 5.
  arm->transform()->SetPosition({5, 0, 0});
  KXTransformExtensions::ResetWorldTransform(hand->transform());
  EXPECT_NEAR(hand->transform()->position().x, 0, 1e-5);
}

}  // namespace Oxvale::Brisklib::test
