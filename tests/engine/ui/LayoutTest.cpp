// Canvas scaling, rect placement, layout groups and world-space canvases.
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace sc::test {
namespace {

using ui::RectTransform;

TEST_F(UITest, CanvasScalesReferenceResolutionToScreen) {
  struct Case {
    int w, h;
    float match;
  };
  // Portrait phone sizes; match 0 = width, 1 = height, between = log blend.
  for (Case c : {Case{1080, 2340, 0}, Case{1080, 2340, 1}, Case{1080, 2340, 0.5f}, Case{540, 1170, 0}, Case{540, 1170, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    Screen::SetSize(c.w, c.h);
    ui::Canvas* canvas = MakeCanvas("Canvas", 0, c.match);
    GameObject* full = MakeWidget(canvas, "Full", {0, 0}, {0, 0});
    RT(full)->Stretch();
    // Half the reference size, centred.
    GameObject* half = MakeWidget(canvas, "Half", {0, 0}, {624, 1344});
    Frame();
    const float sw = float(c.w) / 1248, sh = float(c.h) / 2688;
    const float expected = std::pow(sw, 1 - c.match) * std::pow(sh, c.match);
    EXPECT_NEAR(canvas->scaleFactor(), expected, 1e-5);
    const auto& f = RT(full)->screenCorners();
    EXPECT_NEAR(f[0].x, 0, 1e-2);
    EXPECT_NEAR(f[0].y, 0, 1e-2);
    EXPECT_NEAR(f[2].x, c.w, 1e-2);
    EXPECT_NEAR(f[2].y, c.h, 1e-2);
    const auto& hc = RT(half)->screenCorners();
    EXPECT_NEAR(hc[2].x - hc[0].x, 624 * expected, 1e-2);
    EXPECT_NEAR(hc[2].y - hc[0].y, 1344 * expected, 1e-2);
    // Widgets stand at their screen position in the world too.
    EXPECT_NEAR(half->transform()->position().x, c.w / 2.0f, 1e-2);
    EXPECT_NEAR(half->transform()->position().y, c.h / 2.0f, 1e-2);
    world().DestroyImmediate(canvas->gameObject());
  }
  // At match 0 on 1080 wide the width ratio rules: half the reference is exactly half the screen.
  Screen::SetSize(1080, 2340);
  EXPECT_NEAR(ui::Canvas::ScaleFor({1248, 2688}, 0, 1080, 2340) * 624, 540, 1e-3);
  EXPECT_FLOAT_EQ(ui::Canvas::ScaleFor({0, 2688}, 0.5f, 1080, 2340), 1) << "a bad reference does not scale";
}

TEST_F(UITest, AnchorsPivotAndTransformPlaceTheRect) {
  Screen::SetSize(1248, 2688);  // scale 1: canvas units are pixels
  ui::Canvas* canvas = MakeCanvas("Canvas");
  GameObject* panel = MakeWidget(canvas, "Panel", {0, 0}, {400, 200});
  RectTransform* p = RT(panel);
  p->anchorMin = p->anchorMax = {1, 1};
  p->pivot = {1, 1};
  p->anchoredPosition = {-10, -20};
  GameObject* bar = MakeWidget(panel, "Bar", {0, 0}, {0, 50});
  RectTransform* b = RT(bar);
  b->anchorMin = {0, 0};
  b->anchorMax = {1, 0};
  b->pivot = {0.5f, 0};
  b->sizeDelta = {-40, 50};  // 20 in from each side
  Frame();
  EXPECT_NEAR(p->screenCorners()[2].x, 1238, 1e-3);
  EXPECT_NEAR(p->screenCorners()[2].y, 2668, 1e-3);
  EXPECT_NEAR(p->screenCorners()[0].x, 838, 1e-3);
  EXPECT_NEAR(b->rect().width, 360, 1e-3);
  EXPECT_NEAR(b->screenCorners()[0].x, 858, 1e-3);
  EXPECT_NEAR(b->screenCorners()[0].y, 2468, 1e-3);

  // The Transform's rotation and scale apply: turned a quarter, the bar is upright.
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  bar->transform()->SetLocalScale({0.5f, 0.5f, 1});
  Frame();
  const auto& c = b->screenCorners();
  EXPECT_NEAR(std::fabs(c[1].y - c[0].y), 180, 1e-2);
  EXPECT_NEAR(std::fabs(c[1].x - c[0].x), 0, 1e-2);
  Vec2 centre = (c[0] + c[2]) * 0.5f;
  EXPECT_TRUE(b->ContainsScreenPoint(centre));
  EXPECT_FALSE(b->ContainsScreenPoint(centre + Vec2(50, 0))) << "only 25 wide across";

  // Moving the object from code is kept: it becomes the anchored position.
  p->transform()->SetPosition({624, 1344, 0});
  Frame();
  EXPECT_NEAR(p->ScreenCenter().x, 624 - 200, 1e-2);
  Frame();
  EXPECT_NEAR(p->transform()->position().x, 624, 1e-2);
}

TEST_F(UITest, LayoutGroupsPlaceChildrenInOrder) {
  Screen::SetSize(1248, 2688);
  ui::Canvas* canvas = MakeCanvas("Canvas");
  GameObject* row = MakeWidget(canvas, "Row", {0, 0}, {600, 200}, false);
  auto* h = row->AddComponent<ui::HorizontalLayoutGroup>();
  h->spacing = 10;
  h->childAlignment = ui::TextAnchor::MiddleCenter;
  std::vector<GameObject*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(MakeWidget(row, "K" + std::to_string(i), {0, 0}, {100, 50}));
  GameObject* hidden = MakeWidget(row, "Hidden", {0, 0}, {100, 50});
  hidden->SetActive(false);
  Frame();
  // 3 × 100 + 2 × 10 = 320 centred in 600: starts 140 in from the row's left (324).
  float left = 624 - 300 + 140;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(RT(kids[size_t(i)])->screenCorners()[0].x, left + float(i) * 110, 1e-2) << i;
    EXPECT_NEAR(RT(kids[size_t(i)])->ScreenCenter().y, 1344, 1e-2) << i;
  }

  GameObject* grid = MakeWidget(canvas, "Grid", {0, 0}, {350, 400}, false);
  auto* g = grid->AddComponent<ui::GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->spacing = {20, 20};
  g->padding = {10, 10, 10, 10};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(MakeWidget(grid, "C" + std::to_string(i), {0, 0}, {1, 1}));
  Frame();
  // 330 inner width holds 2 columns (100 + 20 + 100 = 220; a third needs 340).
  const Vec2 topLeft{624 - 175 + 10, 1344 + 200 - 10};
  for (int i = 0; i < 5; ++i) {
    const auto& cc = RT(cells[size_t(i)])->screenCorners();
    EXPECT_NEAR(cc[3].x, topLeft.x + float(i % 2) * 120, 1e-2) << i;
    EXPECT_NEAR(cc[3].y, topLeft.y - float(i / 2) * 120, 1e-2) << i;
    EXPECT_NEAR(cc[2].x - cc[3].x, 100, 1e-2);
  }
  g->constraint = ui::GridConstraint::FixedColumnCount;
  g->constraintCount = 3;
  Frame();
  EXPECT_NEAR(RT(cells[2])->screenCorners()[3].y, topLeft.y, 1e-2) << "third cell on the first row";
}

TEST_F(UITest, WorldCanvasFollowsItsObjectOnScreen) {
  GameObject* camGo = world().CreateGameObject("Cam");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  ui::Canvas* bar = MakeCanvas("HpBar");
  bar->renderMode = ui::CanvasRenderMode::WorldSpace;
  RT(bar->gameObject())->sizeDelta = {100, 10};
  bar->transform()->SetPosition({0, 0, 10});
  bar->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});  // 100 units = 1 m
  GameObject* fill = MakeWidget(bar, "Fill", {0, 0}, {0, 0});
  RT(fill)->Stretch();
  Frame();
  EXPECT_TRUE(bar->visible());
  Vec2 c = RT(fill)->ScreenCenter();
  EXPECT_NEAR(c.x, 270, 0.05);
  EXPECT_NEAR(c.y, 585, 0.05);
  // 1 m at 10 m covers what the camera's projection says.
  const float metre = cam->WorldToScreenPoint({0.5f, 0, 10}).x - cam->WorldToScreenPoint({-0.5f, 0, 10}).x;
  const auto& k = RT(fill)->screenCorners();
  EXPECT_NEAR(k[1].x - k[0].x, metre, 0.05);
  EXPECT_EQ(ui::EventSystem::RaycastTop(c), fill);

  bar->transform()->SetPosition({0, 0, -5});  // behind the camera
  Frame();
  EXPECT_FALSE(bar->visible());
  EXPECT_EQ(ui::EventSystem::RaycastTop(c), nullptr);
}

}  // namespace
}  // namespace sc::test

namespace sc::test {

// Canvases come from the list of enabled ones, not from a search of the world, yet draw by
// sortOrder and, on a tie, in scene order (roots in world order, then sibling order), whatever
// order they were enabled in; a canvas under another one is only a rect of it.
TEST_F(UITest, CanvasesDrawBySortOrderThenSceneOrder) {
  ui::Canvas* late = MakeCanvas("Late", 0);
  ui::Canvas* top = MakeCanvas("Top", 5);
  ui::Canvas* early = MakeCanvas("Early", 0);
  GameObject* holder = world().CreateGameObject("Holder");
  for (ui::Canvas* c : {late, top, early}) MakeWidget(c, c->gameObject()->name() + "Img", {0, 0});
  ui::Canvas* nested = MakeCanvas("Nested", -10);
  nested->transform()->SetParent(top->transform(), false);
  MakeWidget(nested, "NestedImg", {0, 0});
  auto order = [] {
    std::vector<std::string> names;
    for (auto& it : ui::UI::DrawList())
      if (it.canvas) names.push_back(it.canvas->gameObject()->name());
    return names;
  };
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Late", "Early", "Top", "Top"}));

  // Moving "Late" under a later root puts it after "Early"; re-enabling keeps scene order.
  late->transform()->SetParent(holder->transform(), false);
  early->SetEnabled(false);
  early->SetEnabled(true);
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Early", "Late", "Top", "Top"}));

  // Sibling order decides between canvases under the same parent.
  early->transform()->SetParent(holder->transform(), false);
  early->transform()->SetAsFirstSibling();
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Early", "Late", "Top", "Top"}));
  early->transform()->SetAsLastSibling();
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Late", "Early", "Top", "Top"}));

  // A sortOrder changed with nothing else moving is taken at the next frame, and back.
  late->sortOrder = 9;
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Early", "Top", "Top", "Late"}));
  late->sortOrder = 0;
  Frame();
  EXPECT_EQ(order(), (std::vector<std::string>{"Late", "Early", "Top", "Top"}));

  top->gameObject()->SetActive(false);
  Destroy(late->gameObject());
  Frame(2);
  EXPECT_EQ(order(), (std::vector<std::string>{"Early"}));
}

}  // namespace sc::test

namespace sc::test {
namespace {

// Everything a layout pass leaves behind: every rect transform's results and the Transform
// it writes, each canvas's scale and visibility, the draw list and each graphic's quads.
std::vector<float> LayoutState(World& w) {
  std::vector<float> out;
  auto put = [&](std::initializer_list<float> v) { out.insert(out.end(), v); };
  for (ui::RectTransform* rt : w.FindObjectsOfType<ui::RectTransform>(true)) {
    const ui::Rect& r = rt->rect();
    put({r.x, r.y, r.width, r.height, rt->anchoredPosition.x, rt->anchoredPosition.y, rt->sizeDelta.x, rt->sizeDelta.y});
    for (const Vec2& c : rt->screenCorners()) put({c.x, c.y});
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out.push_back(rt->screenMatrix()[i][j]);
    const Vec3 lp = rt->transform()->localPosition();
    put({lp.x, lp.y, lp.z});
  }
  for (ui::Canvas* c : w.FindObjectsOfType<ui::Canvas>()) put({c->scaleFactor(), c->visible() ? 1.0f : 0.0f});
  for (const ui::UIDrawItem& it : ui::UI::DrawList()) {
    ui::Graphic* g = it.graphic.get();
    put({float(g ? g->GetInstanceID() : -1), it.alpha, it.blocksRaycasts ? 1.0f : 0.0f, it.rect.x, it.rect.y, it.rect.width, it.rect.height});
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out.push_back(it.matrix[i][j]);
  }
  return out;
}

bool SameQuads(const std::vector<Quad2D>& a, const std::vector<Quad2D>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int k = 0; k < 4; ++k)
      if (a[i].corners[k] != b[i].corners[k] || a[i].uvs[k] != b[i].uvs[k]) return false;
    if (a[i].color != b[i].color || a[i].texture != b[i].texture) return false;
  }
  return true;
}

// The kept layout skips work only where nothing it reads changed: after each kind of change
// the pass leaves exactly what a pass from scratch leaves, and every graphic's kept quads are
// the ones it would build now.
TEST_F(UITest, KeptLayoutMatchesAFreshOneAfterEveryKindOfChange) {
  Screen::SetSize(540, 1170);
  GameObject* camGo = world().CreateGameObject("Cam");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>();
  ui::Canvas* hud = MakeCanvas("Hud");
  GameObject* panel = MakeWidget(hud, "Panel", {10, 20}, {400, 300});
  GameObject* inner = MakeWidget(panel, "Inner", {0, 0}, {0, 0});
  RT(inner)->Stretch({10, 10, 10, 10});
  GameObject* leaf = MakeWidget(inner, "Leaf", {5, 5}, {50, 50});
  auto* label = world().CreateGameObject("Label", leaf->transform())->AddComponent<ui::Text>();
  label->text = "12";
  GameObject* row = MakeWidget(hud, "Row", {0, -400}, {500, 100}, false);
  auto* h = row->AddComponent<ui::HorizontalLayoutGroup>();
  h->spacing = 4;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(MakeWidget(row, "Cell" + std::to_string(i), {0, 0}, {60, 60}));
  GameObject* plain = world().CreateGameObject("Plain", hud->transform());  // no RectTransform
  GameObject* underPlain = MakeWidget(plain, "UnderPlain", {0, 100}, {30, 30});
  auto* group = panel->AddComponent<ui::CanvasGroup>();
  ui::Canvas* bar = MakeCanvas("Bar");
  bar->renderMode = ui::CanvasRenderMode::WorldSpace;
  RT(bar->gameObject())->sizeDelta = {100, 10};
  bar->transform()->SetPosition({0, 0, 10});
  bar->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  GameObject* fill = MakeWidget(bar, "Fill", {0, 0}, {0, 0});
  RT(fill)->Stretch();
  GameObject* swap = MakeWidget(hud, "Swap", {-100, 300}, {40, 40}, false);
  Behaviour* untracked = nullptr;
  auto* fillImage = fill->GetComponent<ui::Image>();
  fillImage->type = ui::ImageType::Filled;
  fillImage->fillMethod = ui::FillMethod::Horizontal;

  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"nothing", [] {}},
      {"anchored position deep down", [&] { RT(leaf)->anchoredPosition = {-30, 12}; }},
      {"parent size (stretched child follows)", [&] { RT(panel)->sizeDelta = {300, 260}; }},
      {"pivot and anchors", [&] { RT(panel)->pivot = {0, 1}, RT(panel)->anchorMin = {0.1f, 0.2f}; }},
      {"Transform rotated and scaled from code", [&] { inner->transform()->SetLocalEulerAngles({0, 0, 30}), inner->transform()->SetLocalScale({1.2f, 0.8f, 1}); }},
      {"Transform moved from code (read back)", [&] { leaf->transform()->SetPosition({100, 200, 0}); }},
      {"parent hidden", [&] { inner->SetActive(false); }},
      {"grandparent resized while hidden", [&] { RT(panel)->sizeDelta = {200, 500}; }},
      {"parent shown again", [&] { inner->SetActive(true); }},
      {"layout group child hidden", [&] { cells[0]->SetActive(false); }},
      {"layout group spacing and child size", [&] { h->spacing = 20, RT(cells[1])->sizeDelta = {90, 40}; }},
      {"layout group disabled", [&] { h->SetEnabled(false); }},
      {"layout group enabled", [&] { h->SetEnabled(true); }},
      {"child added", [&] { cells.push_back(MakeWidget(row, "Cell3", {0, 0}, {70, 70})); }},
      {"child destroyed", [&] { Destroy(cells[1]); }},
      {"siblings reordered", [&] { cells[2]->transform()->SetAsFirstSibling(); }},
      {"re-parented", [&] { leaf->transform()->SetParent(row->transform(), false); }},
      {"group alpha and raycasts", [&] { group->alpha = 0.3f, group->blocksRaycasts = false; }},
      {"plain object moved", [&] { plain->transform()->SetLocalPosition({40, -60, 0}); }},
      {"graphic added and another disabled", [&] { plain->AddComponent<ui::Image>(), underPlain->GetComponent<ui::Image>()->SetEnabled(false); }},
      {"graphic component destroyed", [&] { Destroy(panel->GetComponent<ui::Image>()); }},
      {"a component the UI does not read added", [&] { untracked = swap->AddComponent<Behaviour>(); }},
      {"it swapped for a graphic at once (as many components as before)", [&] { world().DestroyImmediate(untracked), swap->AddComponent<ui::Image>(); }},
      {"a widget destroyed and another made in its place at once", [&] {
         world().DestroyImmediate(swap);
         swap = MakeWidget(hud, "Swap2", {120, -250}, {64, 24});
       }},
      {"text", [&] { label->text = "345"; }},
      {"text colour", [&] { label->color = {1, 0, 0, 1}; }},
      {"text rect", [&] { RT(label->gameObject())->sizeDelta = {20, 200}; }},
      {"fill amount", [&] { fillImage->fillAmount = 0.25f; }},
      {"world canvas follows its object", [&] { bar->transform()->SetPosition({1, 0.5f, 12}); }},
      {"camera turns", [&] { camGo->transform()->SetLocalEulerAngles({0, 5, 0}); }},
      {"world canvas resized", [&] { RT(bar->gameObject())->sizeDelta = {80, 12}; }},
      {"world canvas behind the camera", [&] { bar->transform()->SetPosition({0, 0, -5}); }},
      {"world canvas back in front", [&] { bar->transform()->SetPosition({0, 0, 8}); }},
      {"screen size", [&] { Screen::SetSize(1080, 2340); }},
      {"canvas scaler match", [&] { hud->match = 1; }},
      {"canvas disabled", [&] { hud->SetEnabled(false); }},
      {"canvas enabled", [&] { hud->SetEnabled(true); }},
  };
  for (auto& [what, change] : steps) {
    SCOPED_TRACE(what);
    change();
    Frame();
    ui::UI::Layout();  // after the frame's destructions, as a pointer event would see it
    const std::vector<float> kept = LayoutState(world());
    for (const ui::UIDrawItem& it : ui::UI::DrawList()) {
      ui::Graphic* g = it.graphic.get();
      ui::UIMesh fresh;
      g->Populate(fresh);
      EXPECT_TRUE(SameQuads(g->Quads(), fresh.quads)) << g->gameObject()->name();
    }
    ui::UI::DropLayoutCache();
    ui::UI::Layout();
    EXPECT_EQ(kept, LayoutState(world()));
  }
}

}  // namespace
}  // namespace sc::test

namespace sc::test {
namespace {

// A world canvas is placed from its parent's matrix and its local position, without its own
// world matrix: exactly where the camera sees its Transform's world position, to the last bit,
// under turned and scaled parents and from a local -0 alike.
TEST_F(UITest, WorldCanvasStandsExactlyAtItsWorldPosition) {
  GameObject* camGo = world().CreateGameObject("Cam");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0.3f, 2.1f, -4.7f});
  camGo->transform()->SetEulerAngles({12, -7, 0});
  auto* cam = camGo->AddComponent<Camera>();
  GameObject* root = world().CreateGameObject("Enemy");
  GameObject* mid = world().CreateGameObject("Model", root->transform());
  ui::Canvas* bar = MakeCanvas("HpBar");
  bar->renderMode = ui::CanvasRenderMode::WorldSpace;
  bar->transform()->SetParent(mid->transform(), false);
  struct Case {
    Vec3 rootPos, rootEuler, midScale, local;
  } cases[] = {
      {{0, 0, 6}, {0, 0, 0}, {1, 1, 1}, {0, 2, 0}},
      {{1.37f, -0.2f, 9.91f}, {0, 33.3f, 0}, {1, 1, 1}, {0.1f, 2.3f, -0.7f}},
      {{-2.5f, 0.4f, 7.3f}, {5, 170, 3}, {0.7f, 1.3f, 0.9f}, {-0.0f, 1.9f, -0.0f}},
      {{0.01f, 0, 30}, {-20, -95, 40}, {2, 2, 2}, {0.333f, -0.0f, 0.125f}},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // And a few hundred more, so that an order of operations that rounds differently shows.
  uint32_t seed = 12345;
  auto next = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 400; ++i)
    all.push_back({{next(-3, 3), next(-1, 1), next(4, 20)}, {next(-30, 30), next(-180, 180), next(-30, 30)},
                   {next(0.5f, 2), next(0.5f, 2), next(0.5f, 2)}, {next(-1, 1), next(0.5f, 3), next(-1, 1)}});
  int placed = 0;
  for (const Case& c : all) {
    root->transform()->SetPosition(c.rootPos);
    root->transform()->SetEulerAngles(c.rootEuler);
    mid->transform()->SetLocalScale(c.midScale);
    bar->transform()->SetLocalPosition(c.local);
    ui::UI::Layout();
    if (!bar->visible()) continue;
    ++placed;
    const Vec3 p = cam->WorldToScreenPoint(bar->transform()->position());
    const Mat4& m = RT(bar->gameObject())->screenMatrix();
    ASSERT_EQ(m[3][0], p.x);
    ASSERT_EQ(m[3][1], p.y);
  }
  EXPECT_GT(placed, 300);
}

}  // namespace
}  // namespace sc::test
