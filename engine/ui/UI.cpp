#include "engine/ui/UI.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/LayoutGroup.h"

namespace sc::ui {

namespace {

struct State {
  std::vector<UIDrawItem> items;
  // Beside items: each one's graphic as a pointer, and watchedDestroyed() when they were
  // written, so that a pass that draws the same graphics again takes no Ref (a reference count
  // on a handle of its own) per item.
  std::vector<Graphic*> itemGraphics;
  uint64_t itemsChecked = ~uint64_t(0);
  size_t quads = 0;
  std::vector<Quad2D> shadowed;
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

bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// What a node's placement is computed from besides its parent's rect and matrix: the rect
// transform's fields, the Transform's local pose and whether a layout group drives it.
using PlaceKey = std::array<float, 21>;
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Quat) == 4 * sizeof(float) && sizeof(Vec2) == 2 * sizeof(float),
              "PlaceKey holds the fields' bytes as they are");

// The key holds each field's bytes as they lie in the object, so that SameKey compares it
// member by member (a few wide compares) without building a key.
PlaceKey KeyOf(const RectTransform* rt, const Transform& t, bool driven) {
  PlaceKey k{};
  float* at = k.data();
  auto put = [&](const auto& v) {
    std::memcpy(at, &v, sizeof v);
    at += sizeof v / sizeof(float);
  };
  put(t.localPosition());
  put(t.localRotation());
  put(t.localScale());
  if (rt) {
    put(rt->anchorMin);
    put(rt->anchorMax);
    put(rt->pivot);
    put(rt->anchoredPosition);
    put(rt->sizeDelta);
  }
  *at = driven ? 1.0f : 0.0f;
  return k;
}

// KeyOf(rt, t, driven) == k bit for bit.
bool SameKey(const PlaceKey& k, const RectTransform* rt, const Transform& t, bool driven) {
  const float* at = k.data();
  auto same = [&](const auto& v) {
    const bool eq = std::memcmp(at, &v, sizeof v) == 0;
    at += sizeof v / sizeof(float);
    return eq;
  };
  if (!same(t.localPosition()) || !same(t.localRotation()) || !same(t.localScale())) return false;
  if (rt && !(same(rt->anchorMin) && same(rt->anchorMax) && same(rt->pivot) && same(rt->anchoredPosition) && same(rt->sizeDelta)))
    return false;
  const float d = driven ? 1.0f : 0.0f;
  if (!same(d)) return false;
  // Without a RectTransform the rest of the key is zeros.
  for (; at != k.data() + k.size(); ++at)
    if (std::bit_cast<uint32_t>(*at) != 0) return false;
  return true;
}

// The laid-out tree of a root canvas, kept between frames. A node is checked against the scene
// each time it is visited (its object's components and children), and its placement is computed
// again only when its parent's rect or matrix, or what KeyOf reads, changed; a world canvas that
// only moved passes its new matrix down without laying anything out. Inactive subtrees are not
// visited and are laid out again when they come back.
//
// A node keeps raw pointers to its object and what it gathered, which it watches, and Refs
// beside them: while no watched object was destroyed since its last visit
// (Object::watchedDestroyed()), the pointers still name the same objects and the visit reads
// none of the Refs; otherwise it checks them all, so that nothing destroyed is ever touched and
// an object made where a destroyed one was counts as new.
struct Node {
  GameObject* raw = nullptr;
  uint64_t checked = ~uint64_t(0);  // watchedDestroyed() at the last visit
  uint32_t componentsRevision = ~0u;  // none gathered yet
  bool childrenKnown = false;
  bool stale = true;
  RectTransform* rt = nullptr;
  std::vector<CanvasGroup*> groups;
  std::vector<LayoutGroup*> layouts;
  std::vector<Graphic*> graphics;
  std::vector<Node> children;
  PlaceKey key{};
  Mat4 local{1.0f};   // without a RectTransform: the Transform's local matrix
  Mat4 matrix{1.0f};  // without a RectTransform: local → screen
  Rect rect;          // root: the canvas rect handed to the children
  Mat4 rootMatrix{1.0f};
  Ref<GameObject> go;
  std::vector<Ref<Component>> gathered;  // every component pointer above

  explicit Node(GameObject* g) : raw(g), go(g) {
    if (g) g->Watch();
  }
};

// `fresh`: no watched object was destroyed since the node's last visit.
bool ComponentsCurrent(const Node& n, const GameObject* go, bool fresh) {
  if (go->componentsRevision() != n.componentsRevision) return false;
  if (fresh) return true;
  for (auto& r : n.gathered)
    if (!r) return false;
  return true;
}

void GatherComponents(Node& n, const GameObject* go) {
  n.componentsRevision = go->componentsRevision();
  n.rt = nullptr;
  n.groups.clear();
  n.layouts.clear();
  n.graphics.clear();
  n.gathered.clear();
  for (auto& c : go->components()) {
    Component* p = c.get();
    bool kept = false;
    if (auto* r = ComponentCast<RectTransform>(p); r && !n.rt) n.rt = r, kept = true;
    if (auto* g = ComponentCast<CanvasGroup>(p)) n.groups.push_back(g), kept = true;
    if (auto* l = ComponentCast<LayoutGroup>(p)) n.layouts.push_back(l), kept = true;
    if (auto* g = ComponentCast<Graphic>(p)) n.graphics.push_back(g), kept = true;
    if (kept) {
      p->Watch();
      n.gathered.emplace_back(p);
    }
  }
  n.stale = true;
}

// Matches the cached children to the object's, keeping the nodes of those still there.
void SyncChildren(Node& n, const GameObject* go, bool fresh) {
  const auto& kids = go->transform()->children();
  bool same = n.childrenKnown && kids.size() == n.children.size();
  if (fresh) {
    for (size_t i = 0; same && i < kids.size(); ++i) same = n.children[i].raw == kids[i]->gameObject();
  } else {
    for (size_t i = 0; same && i < kids.size(); ++i) same = n.children[i].go.get() == kids[i]->gameObject();
  }
  if (same) return;
  std::vector<Node> next;
  next.reserve(kids.size());
  for (Transform* k : kids) {
    GameObject* g = k->gameObject();
    auto it = std::find_if(n.children.begin(), n.children.end(), [g](const Node& c) { return c.go.get() == g; });
    if (it != n.children.end()) next.push_back(std::move(*it));
    else next.emplace_back(g);
  }
  n.children = std::move(next);
  n.childrenKnown = true;
}

// Writes the pass's draw list over the last one's.
struct DrawListWriter {
  std::vector<UIDrawItem>& items;
  std::vector<Graphic*>& graphics;
  bool fresh;  // no watched object was destroyed since the last pass wrote the list
  size_t used = 0;

  void Push(Graphic* g, Canvas* c, const Mat4& m, const Rect& r, float alpha, bool blocks) {
    if (used == items.size()) {
      items.push_back({g, c, m, r, alpha, blocks});
      graphics.push_back(g);
    } else {
      UIDrawItem& it = items[used];
      if (!fresh || graphics[used] != g) {
        it.graphic = g;
        graphics[used] = g;
      }
      it.canvas = c;
      it.matrix = m;
      it.rect = r;
      it.alpha = alpha;
      it.blocksRaycasts = blocks;
    }
    ++used;
  }
  void Finish() {
    items.resize(used);
    graphics.resize(used);
  }
};

struct Pass {
  Canvas* canvas;
  DrawListWriter& items;
  uint64_t destroyed;  // Object::watchedDestroyed() during the pass
};

// Groups, layout group and graphics of a node whose rect and matrix are known, then its children.
void VisitContent(Node& n, GameObject* go, const Rect& rect, const Mat4& m, bool rectMoved, bool matrixMoved,
                  float alpha, bool blocks, const Pass& pass);

void Visit(Node& n, const Rect& parentRect, const Mat4& parentM, bool parentRectMoved, bool parentMatrixMoved, float alpha,
           bool blocks, const Pass& pass, bool driven) {
  GameObject* go = n.raw;  // alive: its parent's SyncChildren found it
  if (!go->activeSelf()) {
    n.stale = true;
    return;
  }
  if (!ComponentsCurrent(n, go, n.checked == pass.destroyed)) GatherComponents(n, go);
  Transform* t = go->transform();
  const bool own = n.stale || !SameKey(n.key, n.rt, *t, driven);
  bool rectMoved = false, matrixMoved = false;
  if (RectTransform* rt = n.rt) {
    if (own || parentRectMoved) {
      const Rect oldRect = rt->rect();
      const Mat4 oldM = rt->screenMatrix();
      rt->ApplyLayout(parentRect, parentM, pass.canvas, driven);
      n.key = KeyOf(rt, *t, driven);  // the layout may have read the Transform back or moved it
      rectMoved = n.stale || !SameRect(oldRect, rt->rect());
      matrixMoved = n.stale || !SameBits(&oldM, &rt->screenMatrix(), sizeof oldM);
    } else if (parentMatrixMoved) {
      rt->ApplyParentMatrix(parentM);
      matrixMoved = true;
    }
    n.stale = false;
    VisitContent(n, go, rt->rect(), rt->screenMatrix(), rectMoved, matrixMoved, alpha, blocks, pass);
    return;
  }
  // A plain object under a canvas covers its parent's rect, moved by its Transform.
  if (own) {
    n.local = LocalTRS(*t);
    n.key = KeyOf(nullptr, *t, driven);
  }
  if (own || parentMatrixMoved) {
    n.matrix = parentM * n.local;
    matrixMoved = true;
  }
  rectMoved = n.stale || parentRectMoved;
  n.stale = false;
  VisitContent(n, go, parentRect, n.matrix, rectMoved, matrixMoved, alpha, blocks, pass);
}

void VisitContent(Node& n, GameObject* go, const Rect& rect, const Mat4& m, bool rectMoved, bool matrixMoved,
                  float alpha, bool blocks, const Pass& pass) {
  for (CanvasGroup* g : n.groups) {
    if (!g->enabled()) continue;
    alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  }
  bool arranged = false;
  for (LayoutGroup* lg : n.layouts) {
    if (!lg->enabled()) continue;
    lg->Arrange(rect);
    arranged = true;
    break;
  }
  for (Graphic* g : n.graphics)
    if (g->enabled()) pass.items.Push(g, pass.canvas, m, rect, alpha, blocks);
  SyncChildren(n, go, n.checked == pass.destroyed);
  n.checked = pass.destroyed;
  for (Node& c : n.children) Visit(c, rect, m, rectMoved, matrixMoved, alpha, blocks, pass, arranged);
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

  const std::vector<Canvas*>& Sorted(const World& world, const std::vector<Canvas*>& roots, bool rootsChanged) {
    if (!rootsChanged && world.hierarchyVersion() == hierarchy && roots == canvases) {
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

// The root canvases, found again only when the enabled canvases or the hierarchy change.
struct Roots {
  uint64_t hierarchy = ~uint64_t(0);
  uint64_t destroyed = ~uint64_t(0);  // Object::watchedDestroyed() at the last look
  // By Ref: a canvas made where a destroyed one was is new. The canvases are watched: while
  // none of them was destroyed the raw pointers tell the same.
  std::vector<Ref<Canvas>> enabled;
  std::vector<Canvas*> enabledRaw;
  std::vector<Canvas*> roots;

  bool Update(const World& world) {
    const std::vector<Canvas*>& now = Canvas::Enabled();
    bool same = world.hierarchyVersion() == hierarchy && now.size() == enabled.size();
    if (same && destroyed == Object::watchedDestroyed()) {
      same = now == enabledRaw;
    } else {
      for (size_t i = 0; same && i < now.size(); ++i) same = enabled[i].get() == now[i];
    }
    destroyed = Object::watchedDestroyed();
    if (same) return false;
    hierarchy = world.hierarchyVersion();
    enabled.assign(now.begin(), now.end());
    enabledRaw = now;
    for (Canvas* c : now) c->Watch();
    roots.clear();
    for (Canvas* c : now)
      if (!c->gameObject()->isTemplate() && IsRootCanvas(c)) roots.push_back(c);
    return true;
  }
};

struct CanvasCache {
  Ref<Canvas> canvas;
  Node root;
  // The last Canvas::ScaleFor and what it was given (two logarithms and a power a frame).
  struct {
    Vec2 reference{0};
    float match = 0;
    int w = -1, h = -1;
    float scale = 1;
  } scaleFor;
  explicit CanvasCache(Canvas* c) : canvas(c), root(c->gameObject()) {}
};

constexpr size_t kPrefetchFrom = 64;

struct Layouts {
  SceneOrder order;
  Roots roots;
  std::unordered_map<const Canvas*, CanvasCache> canvases;
  // The caches of the last pass's canvases in its order, kept while that order stands, no
  // entry was dropped and no watched object was destroyed (a canvas made where a destroyed one
  // was has to get a cache of its own).
  std::vector<Canvas*> passCanvases;
  std::vector<CanvasCache*> passCaches;
  uint64_t destroyed = ~uint64_t(0);
};
Layouts& L() {
  static Layouts l;
  return l;
}

// Transform::position() without making the canvas's own world matrix, which nothing else
// reads (the widgets under it use screen matrices): its parent's matrix applied to the local
// position in the very order UpdateWorld multiplies them, so the result is the same float for
// float (a local -0 reads as +0 there too). A bar under an enemy that moved every frame would
// otherwise compose and multiply a full matrix for one point.
Vec3 WorldPosition(const Transform& t) {
  const Transform* parent = t.parent();
  if (!parent) return t.position();
  const Mat4& m = parent->localToWorldMatrix();
  const Vec3 l = t.localPosition() + Vec3(0.0f);
  const Vec4 w = m[0] * l.x + m[1] * l.y + m[2] * l.z + m[3] * 1.0f;
  return Vec3(w);
}

struct View {
  Camera* camera = nullptr;
  int width = 0, height = 0;
  // Taken at the first world canvas of the pass.
  const Camera::ScreenProjector& Projector() {
    if (!projected) {
      projector = camera->Projector();
      tanHalfFov = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
      projected = true;
    }
    return projector;
  }
  float tanHalfFov = 1;

 private:
  Camera::ScreenProjector projector;
  bool projected = false;
};

void LayoutCanvas(CanvasCache& cc, Canvas* c, View& view, DrawListWriter& items, uint64_t destroyed) {
  Node& n = cc.root;
  GameObject* go = c->gameObject();
  if (!ComponentsCurrent(n, go, n.checked == destroyed)) GatherComponents(n, go);
  if (!n.rt) {
    go->AddComponent<RectTransform>();
    GatherComponents(n, go);
  }
  RectTransform* rt = n.rt;
  const int w = view.width, h = view.height;
  Transform* t = c->transform();
  Rect r;
  Mat4 m(1.0f);
  bool visible = true;
  float scale = 1;
  if (c->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    auto& memo = cc.scaleFor;
    if (!(memo.w == w && memo.h == h && SameBits(&memo.reference, &c->referenceResolution, sizeof memo.reference) &&
          SameBits(&memo.match, &c->match, sizeof memo.match))) {
      memo.reference = c->referenceResolution;
      memo.match = c->match;
      memo.w = w;
      memo.h = h;
      memo.scale = Canvas::ScaleFor(c->referenceResolution, c->match, w, h);
    }
    scale = memo.scale;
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
    visible = false;
    if (view.camera) {
      const Vec3 p = view.Projector().ToScreen(WorldPosition(*t));
      if (p.z > view.camera->nearClipPlane) {
        const float ppu = float(h) / (2 * p.z * view.tanHalfFov);
        scale = ppu * std::fabs(t->lossyScale().x);
        m = glm::scale(glm::translate(Mat4(1.0f), Vec3(p.x, p.y, 0)), Vec3(scale, scale, 1));
        visible = true;
      }
    }
  }
  c->SetLayoutResult(scale, visible);
  if (!rt->HasRootLayout(r, m, c)) rt->SetRootLayout(r, m, c);
  const bool rectMoved = n.stale || !SameRect(r, n.rect);
  const bool matrixMoved = n.stale || !SameBits(&m, &n.rootMatrix, sizeof m);
  n.rect = r;
  n.rootMatrix = m;
  n.stale = false;
  float alpha = 1;
  bool blocks = true;
  // The canvas's own groups start from full alpha (nothing above them to ignore).
  for (CanvasGroup* g : n.groups) {
    if (!g->enabled()) continue;
    alpha *= g->alpha;
    blocks = blocks && g->blocksRaycasts;
  }
  const Pass pass{c, items, destroyed};
  bool arranged = false;
  for (LayoutGroup* l : n.layouts) {
    if (!l->enabled()) continue;
    l->Arrange(r);
    arranged = true;
    break;
  }
  for (Graphic* g : n.graphics)
    if (g->enabled()) items.Push(g, c, m, r, alpha, blocks);
  SyncChildren(n, go, n.checked == destroyed);
  n.checked = destroyed;
  for (Node& ch : n.children) Visit(ch, r, m, rectMoved, matrixMoved, alpha, blocks, pass, arranged);
}

}  // namespace

void UI::Layout() {
  State& s = S();
  World* world = World::CurrentOrNull();
  if (!world) {
    s.items.clear();
    s.itemGraphics.clear();
    return;
  }
  Layouts& l = L();
  const bool rootsChanged = l.roots.Update(*world);
  if (rootsChanged) {
    // Forget the trees of canvases that are no longer roots.
    for (auto it = l.canvases.begin(); it != l.canvases.end();) {
      const Canvas* c = it->first;
      const bool kept = it->second.canvas.get() == c && std::find(l.roots.roots.begin(), l.roots.roots.end(), c) != l.roots.roots.end();
      it = kept ? std::next(it) : l.canvases.erase(it);
    }
  }
  const std::vector<Canvas*>& sorted = l.order.Sorted(*world, l.roots.roots, rootsChanged);
  View view;
  view.width = Screen::width();
  view.height = Screen::height();
  view.camera = Camera::main() ? Camera::main() : Camera::current();
  const uint64_t destroyed = Object::watchedDestroyed();
  if (rootsChanged || destroyed != l.destroyed || sorted != l.passCanvases) {
    l.passCaches.clear();
    for (Canvas* c : sorted) {
      auto it = l.canvases.find(c);
      if (it != l.canvases.end() && it->second.canvas.get() != c) {
        l.canvases.erase(it);
        it = l.canvases.end();
      }
      if (it == l.canvases.end()) it = l.canvases.emplace(c, CanvasCache(c)).first;
      l.passCaches.push_back(&it->second);
    }
    l.passCanvases = sorted;
    l.destroyed = destroyed;
  }
  DrawListWriter items{s.items, s.itemGraphics, s.itemsChecked == destroyed};
  // Many canvases (a hit-point bar per enemy of a dense wave) are not in the cache from the last
  // frame: two ahead, ask for the canvas and its kept tree; one ahead, for its object, rect
  // transform and transform.
  const size_t n = sorted.size();
  const bool ahead = n >= kPrefetchFrom;
  for (size_t i = 0; i < n; ++i) {
    if (ahead && i + 2 < n) {
      __builtin_prefetch(l.passCaches[i + 2]);
      __builtin_prefetch(reinterpret_cast<const char*>(l.passCaches[i + 2]) + 64);
      __builtin_prefetch(reinterpret_cast<const char*>(sorted[i + 2]) + 64);
    }
    if (ahead && i + 1 < n) {
      const Node& next = l.passCaches[i + 1]->root;
      __builtin_prefetch(reinterpret_cast<const char*>(next.raw) + 64);
      if (next.rt) __builtin_prefetch(&next.rt->anchorMin);
      if (!next.children.empty()) __builtin_prefetch(next.children.data());
    }
    LayoutCanvas(*l.passCaches[i], sorted[i], view, items, destroyed);
  }
  items.Finish();
  s.itemsChecked = destroyed;
}

void UI::Draw() {
  State& s = S();
  s.quads = 0;
  for (const UIDrawItem& it : s.items) {
    Graphic* g = it.graphic.get();
    if (!g || !it.canvas || !it.canvas->visible() || it.alpha <= 0) continue;
    const std::vector<Quad2D>* quads = &g->Quads();
    // A shadow goes first, so the graphic covers it.
    if (const Shadow* sh = g->GetComponent<Shadow>(); sh && sh->enabled()) {
      s.shadowed.clear();
      for (const Quad2D& src : *quads) {
        Quad2D q = src;
        for (Vec2& c : q.corners) c += sh->effectDistance;
        q.color = Color(sh->effectColor.r, sh->effectColor.g, sh->effectColor.b, sh->effectColor.a * q.color.a);
        s.shadowed.push_back(q);
      }
      s.shadowed.insert(s.shadowed.end(), quads->begin(), quads->end());
      quads = &s.shadowed;
    }
    for (Quad2D q : *quads) {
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

void UI::DropLayoutCache() {
  Layouts& l = L();
  l.canvases.clear();
  l.roots = Roots{};
  l.order = SceneOrder{};
  l.passCanvases.clear();
  l.passCaches.clear();
  l.destroyed = ~uint64_t(0);
  S().itemsChecked = ~uint64_t(0);  // the draw list's Refs are taken again too
}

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
  // The quads are only for the screen: headless nothing reads them (tests call Draw).
  if (Renderer::active()) UI::Draw();
}

SC_REGISTER_SYSTEM(UISystem);

}  // namespace sc::ui
