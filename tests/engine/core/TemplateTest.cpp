/*
 * Checks how JSON content turns into game objects, from a single field up to whole scenes. Tests
 * either hand text straight to TemplateLoader or write small prefab and scene files to a temporary
 * folder and point Resources at it, then read the outcome back through Probe. Resources is reached
 * by static calls and keeps its roots, cache and deferral setting between them, so tests that load
 * from their own folder unload first, and those that switch deferral off switch it on again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EngineFixture.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TemplateLoader.h"

namespace sc::test {

// Not a component and not registered: its static Reflect describes the fields, so a Probe can hold
// it by value and fill it from a nested JSON object.
struct Stats {
  int hp = 1;
  std::string label;
  static void Reflect(TypeBuilder<Stats>& t) {
    t.Field("hp", &Stats::hp);
    t.Field("label", &Stats::label);
  }
};

enum class Kind { A, B, C };

class Probe : public Behaviour {
  SC_OBJECT(Probe)
 public:
  // The defaults matter: the bad-data test expects a rejected value to leave them in place.
  float speed = 1;
  int count = 0;
  bool flag = false;
  Vec3 offset{0, 0, 0};
  Color tint{1, 1, 1, 1};
  Kind kind = Kind::A;
  std::vector<float> weights;
  Stats stats;
  Ref<GameObject> target;
  Ref<Transform> anchor;
  Ref<Probe> partner;
  Ref<GameObject> outside;
  // Not registered below, so content cannot set it; it changes only through Hit.
  int hits = 0;
  void Hit(int n) { hits += n; }
};
// The strings are the keys content uses. A key with no entry here is reported as an error, as
// "bogus" is further down.
SC_REGISTER(Probe, Behaviour) {
  t.Field("speed", &Probe::speed);
  t.Field("count", &Probe::count);
  t.Field("flag", &Probe::flag);
  t.Field("offset", &Probe::offset);
  t.Field("tint", &Probe::tint);
  t.Field("kind", &Probe::kind);
  t.Field("weights", &Probe::weights);
  t.Field("stats", &Probe::stats);
  t.Field("target", &Probe::target);
  t.Field("anchor", &Probe::anchor);
  t.Field("partner", &Probe::partner);
  t.Field("outside", &Probe::outside);
  // Makes Hit callable by its name, which is how SendMessage reaches it.
  t.Method("Hit", &Probe::Hit);
}

using TemplateTest = EngineTest;

// The root's references point at Arm and Arm/Hand, which appear later in the text, so they can be
// resolved only once the children exist.
const char* kTree = R"({
  "name": "Root", "tag": "Enemy", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
  "components": [ { "type": "Probe", "speed": 2.5, "count": 3, "flag": true, "offset": [1, 0, 0],
                    "tint": "#ff000080", "kind": 2, "weights": [0.5, 1.5],
                    "stats": { "hp": 40, "label": "boss" },
                    "target": { "ref": "Arm/Hand" }, "anchor": { "ref": "Arm" },
                    "partner": { "ref": "Arm/Hand" } } ],
  "children": [
    { "name": "Arm", "position": [0, 1, 0], "children": [
      { "name": "Hand", "active": false, "components": [ { "type": "Probe", "count": 7 } ] } ] } ]
})";

TEST_F(TemplateTest, LoadsEveryFieldKindAndResolvesPathsInsideTheTree) {
  // Starts at -1, so the zero below proves that BuildTree stored a count.
  int errors = -1;
  GameObject* root = TemplateLoader::BuildTree(Json::parse(kTree), "tree.json", &errors);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(root->isTemplate());
  auto* p = root->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  // Enums are given by number, counted from zero, so 2 is C.
  EXPECT_EQ(p->kind, Kind::C);
  // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(p->tint.a, 0.5f, 0.01f);
  EXPECT_EQ(p->weights.size(), 2u);
  EXPECT_EQ(p->stats.hp, 40);
  EXPECT_EQ(p->stats.label, "boss");
  // Paths start below the object searched, so "Root" is not part of them, and inactive objects
  // such as Hand are found too.
  GameObject* hand = root->transform()->Find("Arm/Hand")->gameObject();
  EXPECT_EQ(p->target.get(), hand);
  EXPECT_EQ(p->anchor.get(), root->transform()->Find("Arm"));
  // The field's type decides what a path yields: the same "Arm/Hand" gives target the object and
  // partner the Probe on it.
  EXPECT_EQ(p->partner.get(), hand->GetComponent<Probe>());
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(root->tag(), "Enemy");
  EXPECT_FLOAT_EQ(root->transform()->localScale().x, 2);
}

TEST_F(TemplateTest, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
  GameObject* root = TemplateLoader::BuildTree(Json::parse(kTree), "tree.json");
  GameObject* external = world().CreateGameObject("External");
  // An object outside the tree has no counterpart in a copy, so this reference has to stay as it
  // is.
  root->GetComponent<Probe>()->outside = Ref<GameObject>(external);
  GameObject* a = Instantiate(root, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
  GameObject* b = Instantiate(root);
  auto* pa = a->GetComponent<Probe>();
  auto* pb = b->GetComponent<Probe>();
  EXPECT_FALSE(a->isTemplate());
  EXPECT_EQ(pa->target.get(), a->transform()->Find("Arm/Hand")->gameObject());
  EXPECT_EQ(pb->target.get(), b->transform()->Find("Arm/Hand")->gameObject());
  // Each copy points at its own Hand, not at one shared with the template.
  EXPECT_NE(pa->partner.get(), pb->partner.get());
  EXPECT_EQ(pa->outside.get(), external);
  EXPECT_EQ(pa->stats.label, "boss");
  EXPECT_FLOAT_EQ(a->transform()->position().x, 5);
  // Called by name, as animation events and messages do.
  EXPECT_EQ(SendMessage(a, "Hit", MessageArg(3)), 1);
  // The Probe on Arm/Hand also has a Hit, but the single receiver counted above shows that the
  // message stays on the object it was sent to.
  EXPECT_EQ(pa->hits, 3);
  EXPECT_EQ(SendMessage(a, "NoSuchOperation"), 0);
  // The template itself never updates and is unaffected.
  EXPECT_EQ(root->GetComponent<Probe>()->hits, 0);
}

TEST_F(TemplateTest, BadDataIsReportedWithLocationAndLeavesDefaults) {
  const char* bad = R"({
    "name": "Broken", "layer": "NoSuchLayer",
    "components": [ { "type": "Probe", "speed": "fast", "count": 2.5, "bogus": 1,
                      "target": { "ref": "Missing/Child" } },
                    { "type": "NotAType" }, { "speed": 3 } ],
    "children": [ 42, { "template": "Prefabs/DoesNotExist" } ] })";
  LogCapture logs;
  int errors = 0;
  GameObject* root = TemplateLoader::BuildTree(Json::parse(bad), "broken.json", &errors);
  ASSERT_NE(root, nullptr);
  // One each for the layer, the text in speed, the fraction in count, the unknown key, the
  // unresolved reference, the unknown type, the component without a type, the child that is a
  // number and the missing template.
  EXPECT_EQ(errors, 9);
  auto* p = root->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 1);
  // 2.5 is refused for an int, not cut down to 2.
  EXPECT_EQ(p->count, 0);
  EXPECT_FALSE(p->target);
  EXPECT_TRUE(logs.Contains("broken.json: object 'Broken', component 'Probe', field 'speed'"));
  EXPECT_TRUE(logs.Contains("unknown component type 'NotAType'"));
  EXPECT_TRUE(logs.Contains("reference 'Missing/Child' does not resolve"));
}

TEST_F(TemplateTest, ResourcesFindTemplatesScenesAndRefuseEscapingPaths) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sc-resources";
  // The temporary folder can survive from an earlier run, and old files would change what is
  // listed and found.
  fs::remove_all(dir);
  fs::create_directories(dir / "Prefabs");
  fs::create_directories(dir / "Scenes");
  std::ofstream(dir / "Prefabs/Hand.json") << R"({ "components": [ { "type": "Probe", "count": 9 } ] })";
  std::ofstream(dir / "Prefabs/Broken.json") << "{ not json";
  // A plain string in an object field names a template, while "ref" names an object in the scene.
  // The third entry starts from a template and changes one field of it.
  std::ofstream(dir / "Scenes/Test.json")
      << R"({ "objects": [ { "name": "Holder", "components": [ { "type": "Probe", "target": "Prefabs/Hand",
             "outside": { "ref": "Other" } } ] }, { "name": "Other" },
             { "template": "Prefabs/Hand", "name": "Copy", "components": [ { "type": "Probe", "count": 4 } ] } ] })";
  // Unloading first keeps anything cached under the former roots from answering for the same path.
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  GameObject* hand = Resources::LoadTemplate("Prefabs/Hand");
  ASSERT_NE(hand, nullptr);
  // The file gives no name, so the object takes that of the file.
  EXPECT_EQ(hand->name(), "Hand");
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Hand"), hand) << "cached";
  LogCapture logs;
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Broken"), nullptr);
  EXPECT_TRUE(logs.Contains("not valid JSON"));
  EXPECT_EQ(Resources::LoadText("../etc/passwd"), std::nullopt);
  EXPECT_FALSE(Resources::ValidPath("/etc/passwd"));
  EXPECT_FALSE(Resources::ValidPath("Prefabs/../../x"));
  // A path is refused when one whole part is "..", even if it would stay inside the root as x/../y
  // does. Empty paths and these backslash forms are refused too.
  for (const char* bad : {"..", "../x", "x/..", "x/../y", "x/../", "", "C:\\x", "x\\..\\y"})
    EXPECT_FALSE(Resources::ValidPath(bad)) << bad;
  // Dots inside a longer name do not climb, so x..y is an ordinary name.
  for (const char* good : {"x", "x/y", "x..y", "..x/y", "x/y..", "x/./y", "x//y", "x/", ".", "..."})
    EXPECT_TRUE(Resources::ValidPath(good)) << good;
  // Names come back sorted and without the extension. Broken is listed although it does not parse,
  // since listing does not depend on the content.
  EXPECT_EQ(Resources::List("Prefabs", {".json"}), (std::vector<std::string>{"Prefabs/Broken", "Prefabs/Hand"}));

  ASSERT_TRUE(SceneManager::LoadSceneNow("Test"));
  GameObject* holder = world().Find("Holder");
  ASSERT_NE(holder, nullptr);
  auto* p = holder->GetComponent<Probe>();
  EXPECT_EQ(p->target.get(), hand);
  // Other stands after Holder in the file, so scene references too are resolved only once their
  // objects exist.
  EXPECT_EQ(p->outside.get(), world().Find("Other"));
  GameObject* copy = world().Find("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponents<Probe>().size(), 1u) << "overrides change the template's component";
  EXPECT_EQ(copy->GetComponent<Probe>()->count, 4);
  // A missing scene keeps the current one.
  EXPECT_FALSE(SceneManager::LoadSceneNow("Nope"));
  EXPECT_NE(world().Find("Holder"), nullptr);
  // Unlike LoadSceneNow, this needs a frame before the new scene is in place.
  SceneManager::LoadScene("Test");
  Frame();
  // One on Holder and one on Copy. The Probe of the Hand template itself is not counted, and a
  // leftover first scene would make it four.
  EXPECT_EQ(world().FindObjectsOfType<Probe>().size(), 2u) << "old scene objects are gone";
}

// Look-ups read each root's listing once; the order of roots and extensions still decides, and a
// file made after the first look-up (a mesh baked at run time, say) is still found.
TEST_F(TemplateTest, FilesAreFoundInRootOrderAlsoWhenMadeAfterTheFirstLookUp) {
  namespace fs = std::filesystem;
  fs::path a = fs::path(::testing::TempDir()) / "sc-roots-a", b = fs::path(::testing::TempDir()) / "sc-roots-b";
  for (auto& d : {a, b}) {
    fs::remove_all(d);
    fs::create_directories(d / "Sounds");
  }
  std::ofstream(b / "Sounds/Hit.wav") << "b";
  std::ofstream(a / "Sounds/Both.ogg") << "a";
  std::ofstream(b / "Sounds/Both.wav") << "b";
  // Kept so that the roots can be put back at the end.
  const auto oldRoots = Resources::Roots();
  Resources::SetRoots({a, b});
  EXPECT_EQ(Resources::FindFile("Sounds/Hit", {".wav", ".ogg"}), b / "Sounds/Hit.wav");
  // The root is decided before the extension: .wav is asked for first, yet the .ogg in the first
  // root beats the .wav in the second.
  EXPECT_EQ(Resources::FindFile("Sounds/Both", {".wav", ".ogg"}), a / "Sounds/Both.ogg") << "the first root wins";
  EXPECT_EQ(Resources::FindFile("Sounds/None", {".wav"}), std::nullopt);
  // With an empty extension the name matches the folder itself, so existing on disk is not enough.
  EXPECT_EQ(Resources::FindFile("Sounds", {""}), std::nullopt) << "a folder is not a file";
  // Written after the look-ups above have gone through this folder, so a miss in a stored listing
  // must not be final.
  std::ofstream(a / "Sounds/Late.wav") << "a";
  EXPECT_EQ(Resources::FindFile("Sounds/Late", {".wav"}), a / "Sounds/Late.wav") << "made after the listing";
  // Paths compare by their text, so this also shows that the result keeps the spelling it was
  // asked with.
  EXPECT_EQ(Resources::FindFile("Sounds/./Hit", {".wav"}), b / "Sounds/./Hit.wav") << "spelled another way";
  Resources::SetRoots(oldRoots);
}

TEST_F(TemplateTest, OverridesEditObjectsInsideATemplateInstance) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sc-overrides";
  fs::remove_all(dir);
  fs::create_directories(dir / "Prefabs");
  std::ofstream(dir / "Prefabs/Base.json") << R"({ "name": "Base", "components": [ { "type": "Probe", "count": 1, "speed": 3 } ],
      "children": [ { "name": "Arm", "children": [ { "name": "Hand", "position": [1, 0, 0],
                      "components": [ { "type": "Probe", "count": 5, "speed": 2 } ] } ] } ] })";
  // The keys under "overrides" are paths inside the instance. The last one matches nothing, which
  // must be reported without stopping the others.
  std::ofstream(dir / "Prefabs/Variant.json") << R"({ "template": "Prefabs/Base", "name": "Variant",
      "components": [ { "type": "Probe", "count": 2 } ],
      "overrides": { "Arm/Hand": { "scale": 2, "components": [ { "type": "Probe", "count": 7 } ],
                                   "children": [ { "name": "Hat" } ] },
                     "Arm": { "active": false },
                     "Arm/Nope": { "scale": 3 } } })";
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  LogCapture logs;
  GameObject* v = Resources::LoadTemplate("Prefabs/Variant");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->name(), "Variant");
  EXPECT_EQ(v->GetComponent<Probe>()->count, 2);
  EXPECT_FLOAT_EQ(v->GetComponent<Probe>()->speed, 3) << "fields not named keep the template's";
  Transform* hand = v->transform()->Find("Arm/Hand");
  ASSERT_NE(hand, nullptr);
  // An override naming a type that is already there edits that component instead of adding a
  // second one.
  EXPECT_EQ(hand->gameObject()->GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(hand->gameObject()->GetComponent<Probe>()->count, 7);
  EXPECT_FLOAT_EQ(hand->gameObject()->GetComponent<Probe>()->speed, 2);
  EXPECT_EQ(hand->localScale(), Vec3(2, 2, 2));
  // The override gives only a scale, so the position from the base stays.
  EXPECT_EQ(hand->localPosition(), Vec3(1, 0, 0));
  // Children in an override are added to those the template has.
  EXPECT_NE(v->transform()->Find("Arm/Hand/Hat"), nullptr);
  EXPECT_FALSE(v->transform()->Find("Arm")->gameObject()->activeSelf());
  EXPECT_TRUE(logs.Contains("no object 'Arm/Nope'"));
  // The base template itself is untouched.
  GameObject* base = Resources::LoadTemplate("Prefabs/Base");
  // The variant edits its own copy, so the cached base still has its first count and no Hat.
  EXPECT_EQ(base->transform()->Find("Arm/Hand")->gameObject()->GetComponent<Probe>()->count, 5);
  EXPECT_EQ(base->transform()->Find("Arm/Hand/Hat"), nullptr);
}

// A scene names every effect it may spawn; a template named by a GameObject field is built when
// the field is first read, once for every field naming it, and a copy of the holder copies the
// reference without building it. A missing file is still an error where it is named; the
// content check (decoding not deferred) builds everything at once.
TEST_F(TemplateTest, TemplatesNamedByFieldsAreBuiltWhenFirstRead) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sc-deferred";
  fs::remove_all(dir);
  fs::create_directories(dir / "Prefabs");
  fs::create_directories(dir / "Scenes");
  std::ofstream(dir / "Prefabs/Spark.json") << R"({ "name": "Spark", "components": [ { "type": "Probe", "count": 3 } ],
      "children": [ { "name": "Glow" } ] })";
  std::ofstream(dir / "Prefabs/Broken.json") << "{ not json";
  // Both objects name Spark, to show that it is built once. The two bad cases differ: Broken
  // exists but does not parse, while Missing has no file.
  std::ofstream(dir / "Scenes/Fx.json") << R"({ "objects": [
      { "name": "A", "components": [ { "type": "Probe", "target": "Prefabs/Spark", "outside": { "asset": "Prefabs/Broken" } } ] },
      { "name": "B", "components": [ { "type": "Probe", "target": "Prefabs/Spark", "outside": "Prefabs/Missing" } ] } ] })";
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  const Json* scene = Resources::LoadJson("Scenes/Fx");
  ASSERT_NE(scene, nullptr);
  int errors = 0;
  std::vector<GameObject*> roots;
  {
    LogCapture logs;
    roots = TemplateLoader::BuildScene(*scene, "Scenes/Fx.json", &errors);
    EXPECT_TRUE(logs.Contains("Prefabs/Missing")) << "a missing template is reported where it is named";
    EXPECT_FALSE(logs.Contains("not valid JSON")) << "nothing named was built yet";
  }
  // Only Missing counts so far, because Broken's file is there and its text has not been read.
  EXPECT_EQ(errors, 1);
  ASSERT_EQ(roots.size(), 2u);
  // BuildScene returns the roots dormant, and waking them is up to the caller.
  for (GameObject* r : roots) world().Awaken(r);
  auto* a = roots[0]->GetComponent<Probe>();
  auto* b = roots[1]->GetComponent<Probe>();
  // Checked before any get() on this field, since that call is what builds the template.
  EXPECT_TRUE(a->target.deferred());
  EXPECT_EQ(b->outside.get(), nullptr);
  const size_t before = world().objectCount();

  GameObject* copy = world().Instantiate(roots[0]);
  auto* c = copy->GetComponent<Probe>();
  EXPECT_TRUE(c->target.deferred()) << "copying the holder builds nothing";
  // The one new object is the copy of the holder.
  EXPECT_EQ(world().objectCount(), before + 1);

  GameObject* spark = a->target.get();
  ASSERT_NE(spark, nullptr);
  EXPECT_FALSE(a->target.deferred());
  EXPECT_TRUE(spark->isTemplate());
  EXPECT_EQ(spark->name(), "Spark");
  EXPECT_EQ(spark->GetComponent<Probe>()->count, 3);
  EXPECT_NE(spark->transform()->Find("Glow"), nullptr);
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Spark"), spark);
  EXPECT_EQ(b->target.get(), spark) << "every field naming it gets the one template";
  EXPECT_EQ(c->target.get(), spark);
  // The copy, plus Spark and its child Glow: templates count as objects too, and the reads through
  // b and c added none.
  EXPECT_EQ(world().objectCount(), before + 1 + 2);
  GameObject* spawned = world().Instantiate(a->target.get());
  EXPECT_EQ(spawned->GetComponent<Probe>()->count, 3);

  {
    LogCapture logs;
    EXPECT_EQ(a->outside.get(), nullptr);
    EXPECT_TRUE(logs.Contains("not valid JSON")) << "a broken template is reported when first read";
    // After a failed build the reference tests as empty, just like one that was never set.
    EXPECT_FALSE(a->outside);
  }

  // Not deferring: the content check wants every named template read at once.
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  // Has to come before BuildScene, which decides there whether a named template is built or left
  // for later.
  Resources::SetDeferDecoding(false);
  scene = Resources::LoadJson("Scenes/Fx");
  {
    LogCapture logs;
    roots = TemplateLoader::BuildScene(*scene, "Scenes/Fx.json", &errors);
    EXPECT_TRUE(logs.Contains("not valid JSON"));
  }
  // Switched back before the assertions below, since a failing ASSERT leaves the test at once.
  Resources::SetDeferDecoding(true);
  // Missing and Broken. The variable still held 1 from the first build, so the count is stored
  // anew and not added to.
  EXPECT_EQ(errors, 2) << "the broken template counts where it is named";
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_FALSE(roots[0]->GetComponent<Probe>()->target.deferred());
  EXPECT_EQ(roots[0]->GetComponent<Probe>()->target.get(), Resources::LoadTemplate("Prefabs/Spark"));
}

// Content that names itself, as a nested child or through a field (read at once, as the content
// check does), is one warning and a tree without the loop, never an endless load.
TEST_F(TemplateTest, ATemplateThatNamesItselfIsRefusedNotLoadedForever) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "sc-self";
  fs::remove_all(dir);
  fs::create_directories(dir / "Prefabs");
  // Three kinds of loop: Nest is its own child, Loop names itself in a field, and A and B contain
  // each other.
  std::ofstream(dir / "Prefabs/Nest.json") << R"({ "name": "Nest", "children": [ { "template": "Prefabs/Nest" } ] })";
  std::ofstream(dir / "Prefabs/Loop.json") << R"({ "name": "Loop", "components": [ { "type": "Probe", "target": "Prefabs/Loop" } ] })";
  std::ofstream(dir / "Prefabs/A.json") << R"({ "name": "A", "children": [ { "template": "Prefabs/B" } ] })";
  std::ofstream(dir / "Prefabs/B.json") << R"({ "name": "B", "children": [ { "template": "Prefabs/A" } ] })";
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  // With deferral off, the field in Loop asks for its template while that same template is still
  // being built.
  Resources::SetDeferDecoding(false);
  LogCapture logs;
  GameObject* nest = Resources::LoadTemplate("Prefabs/Nest");
  ASSERT_NE(nest, nullptr);
  EXPECT_EQ(nest->transform()->childCount(), 0) << "the nested copy of itself is left out";
  GameObject* loop = Resources::LoadTemplate("Prefabs/Loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->GetComponent<Probe>()->target.get(), nullptr);
  GameObject* a = Resources::LoadTemplate("Prefabs/A");
  // That this load returns at all is the check for the longer loop through B.
  ASSERT_NE(a, nullptr);
  Resources::SetDeferDecoding(true);
  EXPECT_TRUE(logs.Contains("names itself"));
  // Deferred, a field may well name its own template: it is built by the time it is read.
  Resources::UnloadAll();
  Resources::SetRoots({dir});
  loop = Resources::LoadTemplate("Prefabs/Loop");
  ASSERT_NE(loop, nullptr);
  // LoadTemplate has finished by now, so reading the field finds the finished template instead of
  // starting another build.
  EXPECT_EQ(loop->GetComponent<Probe>()->target.get(), loop);
}

}  // namespace sc::test
