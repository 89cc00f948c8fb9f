#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/LayoutGroup.h"

namespace sc::ui {

namespace {

struct State {
  std::vector<UIDrawItem> items;
  size_t quads = 0;
  UIMesh mesh;
};
State& S() {
  static State s;
  return s;
}

Mat4 LocalTRS(const Transform& t) {
  Mat4 m = glm::translate(Mat4(1.0f), t.localPosition());
  m *= glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

void Visit(GameObject* go, const Rect& parentRect, const Mat4& parentM, float alpha, bool blocks, Canvas* canvas, bool driven) {
  if (!go->activeSelf()) return;
  Rect rect = parentRect;
  Mat4 m;
  if (auto* rt = go->GetComponent<RectTransform>()) {
    rt->ApplyLayout(parentRect, parentM, canvas, driven);
    rect = rt->rect();
    m = rt->screenMatrix();
  } else {
    // A plain object under a canvas covers its parent's rect, moved by its Transform.
    m = parentM * LocalTRS(*go->transform());
  }
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  }
  bool arranged = false;
  for (LayoutGroup* lg : go->GetComponents<LayoutGroup>()) {
    if (!lg->enabled()) continue;
    lg->Arrange(rect);
    arranged = true;
    break;
  }
  for (Graphic* g : go->GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    S().items.push_back({Ref<Graphic>(g), canvas, m, rect, alpha, blocks});
  }
  for (Transform* c : go->transform()->children()) Visit(c->gameObject(), rect, m, alpha, blocks, canvas, arranged);
}

bool IsRootCanvas(Canvas* c) {
  if (!c->isActiveAndEnabled()) return false;
  for (Transform* t = c->transform()->parent(); t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* o = ComponentCast<Canvas>(comp.get()); o && o->enabled()) return false;
  return true;
}

// Canvases of equal sortOrder draw in scene order: roots in world order, children in sibling
// order. The keys are kept until the hierarchy or the set of canvases changes, and the sorted
// list until the keys or a sortOrder change: most frames sort nothing.
struct SceneOrder {
  uint64_t hierarchy = ~uint64_t(0);
  std::vector<Canvas*> canvases;
  std::unordered_map<const Canvas*, std::vector<int>> keys;
  std::vector<int> sortOrders;  // of `canvases` when `sorted` was made
  std::vector<Canvas*> sorted;

  const std::vector<Canvas*>& Sorted(const World& world, const std::vector<Canvas*>& roots) {
    if (world.hierarchyVersion() == hierarchy && roots == canvases) {
      bool same = true;
      for (size_t i = 0; i < roots.size() && same; ++i) same = roots[i]->sortOrder == sortOrders[i];
      if (same) return sorted;
    } else {
      Refresh(world, roots);
    }
    sortOrders.clear();
    for (Canvas* c : roots) sortOrders.push_back(c->sortOrder);
    sorted = roots;
    std::sort(sorted.begin(), sorted.end(), [this](Canvas* a, Canvas* b) {
      if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
      return keys[a] < keys[b];
    });
    return sorted;
  }

  void Refresh(const World& world, const std::vector<Canvas*>& roots) {
    hierarchy = world.hierarchyVersion();
    canvases = roots;
    keys.clear();
    std::unordered_map<const Transform*, int> index;  // sibling (or root) index, per node met
    auto indexOf = [&](const Transform* t) {
      auto it = index.find(t);
      if (it != index.end()) return it->second;
      if (const Transform* p = t->parent()) {
        for (int i = 0; i < p->childCount(); ++i) index[p->GetChild(i)] = i;
      } else {
        for (size_t i = 0; i < world.roots().size(); ++i) index[world.roots()[i]->transform()] = int(i);
      }
      it = index.find(t);
      return it == index.end() ? -1 : it->second;
    };
    for (Canvas* c : roots) {
      std::vector<int>& k = keys[c];
      for (const Transform* t = c->transform(); t; t = t->parent()) k.push_back(indexOf(t));
      std::reverse(k.begin(), k.end());
    }
  }
};
SceneOrder& Order() {
  static SceneOrder o;
  return o;
}

void LayoutCanvas(Canvas* c) {
  RectTransform* rt = c->rectTransform();
  if (!rt) rt = c->gameObject()->AddComponent<RectTransform>();
  const int w = Screen::width(), h = Screen::height();
  Transform* t = c->transform();
  Rect r;
  Mat4 m(1.0f);
  bool visible = true;
  float scale = 1;
  if (c->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    scale = Canvas::ScaleFor(c->referenceResolution, c->match, w, h);
    const Vec2 size{float(w) / scale, float(h) / scale};
    r = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    const Vec3 origin{float(w) * rt->pivot.x, float(h) * rt->pivot.y, 0};
    m = glm::scale(glm::translate(Mat4(1.0f), origin), Vec3(scale, scale, 1));
    // The canvas object stands where it draws, so world positions of widgets are screen pixels.
    if (!t->parent()) {
      if (t->localPosition() != origin) t->SetLocalPosition(origin);
      if (t->localScale() != Vec3(scale)) t->SetLocalScale(Vec3(scale));
      if (t->localRotation() != Quat(1, 0, 0, 0)) t->SetLocalRotation(Quat(1, 0, 0, 0));
    }
  } else {
    const Vec2 size = rt->sizeDelta;
    r = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    Camera* cam = Camera::main() ? Camera::main() : Camera::current();
    visible = false;
    if (cam) {
      const Vec3 p = cam->WorldToScreenPoint(t->position());
      if (p.z > cam->nearClipPlane) {
        const float ppu = float(h) / (2 * p.z * std::tan(glm::radians(cam->fieldOfView) * 0.5f));
        scale = ppu * std::fabs(t->lossyScale().x);
        m = glm::scale(glm::translate(Mat4(1.0f), Vec3(p.x, p.y, 0)), Vec3(scale, scale, 1));
        visible = true;
      }
    }
  }
  c->SetLayoutResult(scale, visible);
  rt->SetRootLayout(r, m, c);
  GameObject* go = c->gameObject();
  float alpha = 1;
  bool blocks = true;
  for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    alpha *= g->alpha;
    blocks = blocks && g->blocksRaycasts;
  }
  bool arranged = false;
  for (LayoutGroup* lg : go->GetComponents<LayoutGroup>()) {
    if (!lg->enabled()) continue;
    lg->Arrange(r);
    arranged = true;
    break;
  }
  for (Graphic* g : go->GetComponents<Graphic>())
    if (g->enabled()) S().items.push_back({Ref<Graphic>(g), c, m, r, alpha, blocks});
  for (Transform* ch : t->children()) Visit(ch->gameObject(), r, m, alpha, blocks, c, arranged);
}

}  // namespace

void UI::Layout() {
  State& s = S();
  s.items.clear();
  World* world = World::CurrentOrNull();
  if (!world) return;
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::Enabled())
    if (!c->gameObject()->isTemplate() && IsRootCanvas(c)) roots.push_back(c);
  const std::vector<Canvas*>& sorted = Order().Sorted(*world, roots);
  for (Canvas* c : sorted) LayoutCanvas(c);
}

void UI::Draw() {
  State& s = S();
  s.quads = 0;
  for (const UIDrawItem& it : s.items) {
    Graphic* g = it.graphic.get();
    if (!g || !it.canvas || !it.canvas->visible() || it.alpha <= 0) continue;
    s.mesh.quads.clear();
    g->Populate(s.mesh);
    // A shadow goes first, so the graphic covers it.
    if (const Shadow* sh = g->GetComponent<Shadow>(); sh && sh->enabled()) {
      const size_t n = s.mesh.quads.size();
      s.mesh.quads.reserve(n * 2);
      for (size_t i = 0; i < n; ++i) {
        Quad2D q = s.mesh.quads[i];
        for (Vec2& c : q.corners) c += sh->effectDistance;
        q.color = Color(sh->effectColor.r, sh->effectColor.g, sh->effectColor.b, sh->effectColor.a * q.color.a);
        s.mesh.quads.push_back(q);
      }
      std::rotate(s.mesh.quads.begin(), s.mesh.quads.begin() + std::ptrdiff_t(n), s.mesh.quads.end());
    }
    for (Quad2D& q : s.mesh.quads) {
      for (Vec2& c : q.corners) {
        const Vec4 p = it.matrix * Vec4(c.x, c.y, 0, 1);
        c = {p.x, p.y};
      }
      q.color.a *= it.alpha;
      if (q.color.a <= 0) continue;
      Draw2D::Submit(q);
      ++s.quads;
    }
  }
}

const std::vector<UIDrawItem>& UI::DrawList() { return S().items; }
size_t UI::lastQuadCount() { return S().quads; }

std::vector<Graphic*> UI::RaycastAll(const Vec2& screen) {
  std::vector<Graphic*> out;
  const auto& items = S().items;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Graphic* g = it->graphic.get();
    if (!g || !g->raycastTarget || !it->blocksRaycasts || !it->canvas || !it->canvas->visible()) continue;
    if (!g->isActiveAndEnabled()) continue;
    RectTransform* rt = g->rectTransform();
    if (rt ? rt->ContainsScreenPoint(screen) : false) out.push_back(g);
  }
  return out;
}

void UISystem::LateUpdate() {
  UI::Layout();
  UI::Draw();
}

SC_REGISTER_SYSTEM(UISystem);

}  // namespace sc::ui
