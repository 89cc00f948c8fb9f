/*
 * Creates, copies, wakes, steps and destroys the objects of a scene. An object starts dormant in
 * store_; Awaken lists it among the roots if it has no parent and runs the first hooks, which
 * register its behaviours for the frame phases. Hooks can create or destroy objects at almost any
 * moment, so loops work on copies, Refs or indexes, and lists are marked with holes that
 * RunEndOfFrame closes once the phases are over. Wait sequences live in coroutines_ and are tied
 * to their owner by a handle and a generation number, so destroying or disabling the owner drops
 * them.
 */
#include "engine/core/World.h"

#include "engine/core/Guard.h"

#include <algorithm>
#include <array>
#include <typeinfo>

#include "engine/core/Log.h"

namespace sc {

namespace {
World* g_current = nullptr;
}

namespace detail {
double ScaledNow() { return g_current ? g_current->time().time : 0.0; }
double UnscaledNow() { return g_current ? g_current->time().unscaledTime : 0.0; }
int64_t FrameNow() { return g_current ? g_current->time().frameCount : 0; }
}  // namespace detail

World::World() {
  // Worlds nest: the one current before is remembered here, and the destructor makes it current
  // again.
  previous_ = g_current;
  g_current = this;
}

World::~World() {
  // Runs before g_current is put back, so that hooks called by the destruction can still reach
  // this world if it is the current one.
  DestroyAll();
  for (auto& e : coroutines_) ReleaseEntry(e);
  coroutines_.clear();
  // If another world was made current in the meantime, that choice stays.
  if (g_current == this) g_current = previous_;
}

World& World::Current() {
  if (!g_current) {
    // Its constructor sets g_current, so later calls find it there until another world takes over.
    static World fallback;  // only reached by code that runs without an engine
    return fallback;
  }
  return *g_current;
}
World* World::CurrentOrNull() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// ---- creation --------------------------------------------------------------------------------

GameObject* World::CreateDormant(const std::string& name) { return CreateDormant(name, 1); }

GameObject* World::CreateDormant(const std::string& name, size_t componentCount) {
  auto go = std::make_unique<GameObject>(name, componentCount);
  GameObject* p = go.get();
  // The size before the push is the index the object is about to get. Unstore relies on this
  // number staying right.
  p->storeSlot_ = store_.size();
  store_.push_back(std::move(go));
  return p;
}

void World::Unstore(GameObject* go) {
  // A slot that does not hold this very object means it is not in the store, and nothing happens.
  const size_t i = go->storeSlot_;
  if (i >= store_.size() || store_[i].get() != go) return;
  // The last object takes its slot, so nothing is searched; the object is freed once the store
  // is whole again.
  std::unique_ptr<GameObject> dead = std::move(store_[i]);
  if (i + 1 != store_.size()) {
    // With five objects and slot 1 freed, the object of slot 4 moves to slot 1 and its storeSlot_
    // becomes 1. When the freed slot is itself the last, popping is enough.
    store_[i] = std::move(store_.back());
    store_[i]->storeSlot_ = i;
  }
  store_.pop_back();
  dead.reset();
}

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
  // The parent is set while the object is still dormant, so Awaken sees the final parent and adds
  // the object to the roots only if it has none.
  GameObject* go = CreateDormant(name);
  if (parent) go->transform()->SetParent(parent, false);
  Awaken(go);
  return go;
}

namespace {
size_t CountNodes(const GameObject* g) {
  size_t n = 1;
  for (Transform* c : g->transform()->children()) n += CountNodes(c->gameObject());
  return n;
}
}  // namespace

// Working state of one CloneDormant call. Build fills `copies` with parents before children and
// `comps` with source and copy pairs; the second pass then needs no further walk of the tree.
struct World::CloneJob {
  World& world;
  CloneContext& ctx;
  std::vector<GameObject*> copies;
  std::vector<std::pair<const Component*, Component*>> comps;

  // Pass 1: structure, so that every reference target exists before fields are copied.
  GameObject* Build(const GameObject* s, Transform* parent) {
    GameObject* d = world.CreateDormant(s->name(), s->components_.size());
    d->layer_ = s->layer_;
    d->tag_ = s->tag_;
    d->activeSelf_ = s->activeSelf_;
    Transform* st = s->transform();
    Transform* dt = d->transform();
    if (parent) {
      // The links are written directly, and children are appended in source order, so siblings
      // keep their order.
      dt->parent_ = parent;
      parent->children_.push_back(dt);
    }
    dt->localPosition_ = st->localPosition_;
    dt->localRotation_ = st->localRotation_;
    dt->localScale_ = st->localScale_;
    dt->dirty_ = true;
    ctx.Add(s, d);
    ctx.Add(st, dt);
    // Starts at 1 because the copy's transform came with the object and is already paired above.
    for (size_t i = 1; i < s->components_.size(); ++i) {
      const Component* sc = s->components_[i].get();
      const TypeInfo& ti = sc->GetType();
      if (!ti.factory) {
        Log::Error(Str("Instantiate: component type '", ti.name, "' on '", s->name(), "' cannot be created"));
        continue;
      }
      std::unique_ptr<Component> dc = ti.factory();
      // A class without type information of its own reports that of its base, whose factory would
      // build only the base. Comparing the real C++ types catches this before fields are copied
      // into the wrong class.
      if (typeid(*dc) != typeid(*sc)) {
        Log::Error(Str("Instantiate: a component on '", s->name(), "' is not registered (copied as '", ti.name, "'), skipped"));
        continue;
      }
      Component* raw = dc.get();
      d->AttachComponent(std::move(dc));
      ctx.Add(sc, raw);
      comps.emplace_back(sc, raw);
    }
    copies.push_back(d);
    dt->children_.reserve(st->children_.size());
    for (Transform* c : st->children_) Build(c->gameObject(), dt);
    return d;
  }
};

// The result stays dormant and without a parent; the caller places it and calls Awaken. A context
// passed in keeps its earlier entries and gains those of this tree.
GameObject* World::CloneDormant(const GameObject* src, CloneContext* ctxOut) {
  if (!src) return nullptr;
  CloneContext local;
  CloneContext& ctx = ctxOut ? *ctxOut : local;
  const size_t nodes = CountNodes(src);
  // About three entries a node: the object, its transform and a component or two.
  ctx.Reserve(ctx.size() + nodes * 4);
  CloneJob job{*this, ctx, {}, {}};
  job.copies.reserve(nodes);
  job.comps.reserve(nodes * 2);
  GameObject* root = job.Build(src, nullptr);

  // Pass 2: authored fields, with references remapped into the copy.
  for (auto& [sc, dc] : job.comps) {
    for (const FieldInfo* f : sc->GetType().AllFields()) f->copy(sc, dc, ctx);
    if (sc->IsBehaviour()) static_cast<Behaviour*>(dc)->enabled_ = static_cast<const Behaviour*>(sc)->enabled_;
  }
  // The copies are listed parents first: each takes its state from its parent's, once (the
  // recursive update from every copy walked each subtree again per ancestor).
  for (GameObject* d : job.copies) {
    // The copy's root has no parent yet, so its own flag decides. An active child under an
    // inactive copy comes out inactive, because its parent's state was written earlier in this
    // loop.
    Transform* p = d->transform_->parent_;
    d->activeInHierarchy_ = d->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  }
  return root;
}

void World::Awaken(GameObject* root) {
  if (!root) return;
  std::vector<GameObject*> nodes;
  CollectSubtree(root, nodes);
  // Dormancy ends for the whole tree before the first hook. OnParentChanged, OnActiveChanged and
  // OnComponentAttached ignore dormant objects, so a hook that changed a later node would
  // otherwise go unnoticed.
  for (GameObject* g : nodes) g->dormant_ = false;
  if (!root->transform()->parent()) AddRoot(root);
  root->UpdateActiveInHierarchy(false);
  for (GameObject* g : nodes) {
    if (!g->alive() || g->destroying_) continue;
    if (g->activeInHierarchy_) CallAwakeEnable(g);
  }
}

// Wakes and enables the behaviours of one object in component order. Disabled ones get their Awake
// too, but no OnEnable. A component added by a hook is not in the list; OnComponentAttached wakes
// it instead.
void World::CallAwakeEnable(GameObject* go) {
  // Copy: a hook may add components.
  std::vector<Ref<Component>> list;
  for (auto& c : go->components_) list.emplace_back(c.get());
  for (auto& r : list) {
    Component* c = r.get();
    if (!c || !c->IsBehaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    // Checked for each component, since the hook of an earlier one may have deactivated or begun
    // destroying the object.
    if (!go->activeInHierarchy_ || go->destroying_) return;
    if (!b->awoken_) {
      // Set before the call: if Awake switches its own enabled state, OnBehaviourEnabledChanged
      // must not run Awake a second time.
      b->awoken_ = true;
      Register(b);
      Guarded("Awake", b, [&] { b->Awake(); });
    }
    // Awake may have disabled the behaviour, or a nested call may already have enabled it, so the
    // state is read again.
    if (b->alive() && b->enabled_ && !b->enableCalled_ && go->activeInHierarchy_) EnableBehaviour(b);
  }
}

void World::EnableBehaviour(Behaviour* b) {
  b->enableCalled_ = true;
  // Start runs once in a lifetime. A behaviour disabled and enabled again before its Start is
  // still queued, and inStartQueue_ keeps it from entering twice.
  if (!b->started_ && !b->inStartQueue_) {
    b->inStartQueue_ = true;
    startQueue_.emplace_back(b);
  }
  Guarded("OnEnable", b, [&] { b->OnEnable(); });
}

void World::DisableBehaviour(Behaviour* b) {
  // Pairs each OnDisable with an earlier OnEnable, so callers may call this without checking the
  // state first.
  if (!b->enableCalled_) return;
  b->enableCalled_ = false;
  // Entries remember the generation they began with: one started at 3 fails EntryValid once this
  // reads 4. The number rises before the hook, so an Invoke made inside OnDisable carries the new
  // number and is not dropped by this call.
  ++b->coGeneration_;  // drops its waits
  Guarded("OnDisable", b, [&] { b->OnDisable(); });
}

// Gives the behaviour one slot in three parallel arrays: behaviours_, behaviourFlags_ and
// hookSlots_. They must grow, move and shrink together, because listIndex_ addresses them all.
void World::Register(Behaviour* b) {
  if (b->listIndex_ >= 0) return;
  b->listIndex_ = int(behaviours_.size());
  behaviours_.push_back(b);
  const uint8_t hooks = b->frameHooks();
  behaviourFlags_.push_back(hooks);
  std::array<uint32_t, 3> slots{};
  for (int h = 0; h < 3; ++h) {
    // Bit h selects list h: a value of 5 enters lists 0 and 2. The slot of a hook without its bit
    // stays 0 and is not read.
    if (!(hooks & (1 << h))) continue;
    slots[size_t(h)] = uint32_t(hookLists_[h].list.size());
    hookLists_[h].list.push_back(b);
  }
  hookSlots_.push_back(slots);
}

// Leaves null holes instead of erasing, because this can run from a hook while RunHook walks the
// same list by index. RunEndOfFrame closes the holes later.
void World::Unregister(Behaviour* b) {
  if (b->listIndex_ < 0) return;
  const uint8_t hooks = behaviourFlags_[size_t(b->listIndex_)];
  const auto& slots = hookSlots_[size_t(b->listIndex_)];
  for (int h = 0; h < 3; ++h) {
    if (!(hooks & (1 << h))) continue;
    auto& l = hookLists_[h];
    // Its place in the hook list is kept, so destroying many behaviours costs no search.
    const size_t i = slots[size_t(h)];
    if (i < l.list.size() && l.list[i] == b) {
      l.list[i] = nullptr;
      ++l.holes;
      l.firstHole = std::min(l.firstHole, i);
    }
  }
  behaviours_[size_t(b->listIndex_)] = nullptr;
  behaviourFlags_[size_t(b->listIndex_)] = 0;
  // The lowest hole is where compaction starts; anything before it keeps its index.
  behaviourFirstHole_ = std::min(behaviourFirstHole_, size_t(b->listIndex_));
  b->listIndex_ = -1;
  ++behaviourHoles_;
}

size_t World::behaviourCount() const { return behaviours_.size() - behaviourHoles_; }

GameObject* World::Instantiate(const GameObject* tmpl, Transform* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  GameObject* go = CloneDormant(tmpl);
  if (parent) go->transform()->SetParent(parent, false);
  go->transform()->MarkDirty();
  Awaken(go);
  return go;
}

GameObject* World::Instantiate(const GameObject* tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  GameObject* go = CloneDormant(tmpl);
  if (parent) go->transform()->SetParent(parent, false);
  // The pose is set after parenting, so a change of parent cannot disturb it, and before Awaken,
  // so Awake already finds the object in place.
  go->transform()->SetPosition(position);
  go->transform()->SetRotation(rotation);
  Awaken(go);
  return go;
}

// ---- hierarchy bookkeeping -------------------------------------------------------------------

void World::AddRoot(GameObject* go) {
  // Dormant trees stay out of roots_, which hides them from Find and the type searches. isRoot_
  // prevents a second entry.
  if (go->isRoot_ || go->dormant_) return;
  go->isRoot_ = true;
  roots_.push_back(go);
  ++hierarchyVersion_;
}

void World::RemoveRoot(GameObject* go) {
  if (!go->isRoot_) return;
  go->isRoot_ = false;
  // Keeps the order of the remaining roots, which decides which match Find returns first.
  roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
  ++hierarchyVersion_;
}

void World::OnParentChanged(GameObject* go) {
  if (go->dormant_) return;
  ++hierarchyVersion_;
  if (go->transform()->parent()) RemoveRoot(go);
  else AddRoot(go);
}

void World::OnComponentAttached(GameObject* go, Component* c) {
  if (go->dormant_ || !c->IsBehaviour()) return;
  auto* b = static_cast<Behaviour*>(c);
  // On an inactive object nothing runs yet; CallAwakeEnable wakes the component when the object
  // becomes active.
  if (go->activeInHierarchy_) {
    b->awoken_ = true;
    Register(b);
    Guarded("Awake", b, [&] { b->Awake(); });
    if (b->alive() && b->enabled_ && !b->enableCalled_ && go->activeInHierarchy_) EnableBehaviour(b);
  }
}

void World::OnActiveChanged(GameObject* go, bool nowActive) {
  if (go->dormant_) return;
  if (nowActive) {
    CallAwakeEnable(go);
  } else {
    std::vector<Ref<Component>> list;
    for (auto& c : go->components_) list.emplace_back(c.get());
    for (auto& r : list) {
      Component* c = r.get();
      if (c && c->IsBehaviour()) DisableBehaviour(static_cast<Behaviour*>(c));
    }
  }
}

void World::OnBehaviourEnabledChanged(Behaviour* b) {
  GameObject* go = b->gameObject();
  if (!go || go->dormant_ || go->destroying_ || !go->activeInHierarchy_) return;
  if (b->enabled_) {
    // Reached when, for example, the hook of an earlier component enables a later one that
    // CallAwakeEnable has not come to yet.
    if (!b->awoken_) {
      b->awoken_ = true;
      Register(b);
      Guarded("Awake", b, [&] { b->Awake(); });
    }
    if (!b->enableCalled_) EnableBehaviour(b);
  } else {
    DisableBehaviour(b);
  }
}

// Lists a parent before its children. Awaken runs hooks in this order, and destruction walks it
// backwards to free children first.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* c : go->transform()->children_) CollectSubtree(c->gameObject(), out);
}

// For "A/B/C" the head is "A" and the rest "B/C" is looked up below each active root of that name
// until one leads to an active object. A bare name is tried on the roots first, then depth first
// through the trees, skipping whatever lies below an inactive object.
GameObject* World::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != head || !r->activeInHierarchy()) continue;
    if (slash == std::string::npos) return r;
    Transform* t = r->transform()->Find(path.substr(slash + 1));
    if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
  }
  if (slash == std::string::npos) {
    // A bare name may name any active object.
    std::function<GameObject*(GameObject*)> search = [&](GameObject* g) -> GameObject* {
      if (!g->activeInHierarchy()) return nullptr;
      if (g->name() == path) return g;
      for (Transform* c : g->transform()->children_)
        if (GameObject* f = search(c->gameObject())) return f;
      return nullptr;
    };
    for (GameObject* r : roots_)
      if (GameObject* f = search(r)) return f;
  }
  return nullptr;
}

// ---- destruction -----------------------------------------------------------------------------

void World::Destroy(Object* o, float delay) {
  // The queues keep handles, not pointers, so an object destroyed by other means before its turn
  // is simply passed over. A delay counts in scaled time, so it stands still while the time scale
  // is 0; zero or less means the end of the frame.
  if (!o || !o->alive()) return;
  if (delay > 0) delayedDestroy_.push_back({o->handle(), time_.time + delay});
  else pendingDestroy_.push_back(o->handle());
}

void World::DestroyImmediate(Object* o) {
  if (!o || !o->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Warning("Destroy: a Transform cannot be destroyed; destroy its GameObject instead");
      return;
    }
    DestroyComponentNow(c);
  } else {
    Log::Warning(Str("Destroy: '", o->name(), "' is not a scene object"));
  }
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  if (c->IsBehaviour()) {
    auto* b = static_cast<Behaviour*>(c);
    // Stops a second run when the component's own OnDisable or OnDestroy asks for its destruction
    // again.
    if (b->destroyCalled_) return;
    b->destroyCalled_ = true;
    DisableBehaviour(b);
    // A behaviour that never woke gets no OnDestroy, since it had no Awake to undo.
    if (b->awoken_) Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
    Unregister(b);
  }
  // Marked before it is removed from its object, so that Refs to it already read null by then.
  c->MarkDestroyed();
  if (go) go->RemoveComponent(c);
}

void World::DestroyGameObjectNow(GameObject* go) {
  // RunDestroyHooks sets this flag, so a hook that destroys an object of the same tree returns
  // here at once.
  if (go->destroying_) return;
  std::vector<GameObject*> nodes;
  CollectSubtree(go, nodes);
  RunDestroyHooks(nodes);
  // 3. Unlink from the hierarchy.
  Transform* t = go->transform();
  if (t->parent_) {
    // Only the top of the tree is unlinked from outside; the links below it join objects that all
    // go together.
    auto& sib = t->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
    t->parent_ = nullptr;
  }
  RemoveRoot(go);
  // 4. Every Ref reads null from now on; free children before parents.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    GameObject* g = *it;
    for (auto& c : g->components_) {
      if (c->IsBehaviour()) Unregister(static_cast<Behaviour*>(c.get()));
      c->MarkDestroyed();
    }
    g->MarkDestroyed();
    RemoveRoot(g);
  }
  // A separate loop, so that the first object is freed only after all of them have been marked.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) Unstore(*it);
}

void World::RunDestroyHooks(const std::vector<GameObject*>& nodes) {
  // The whole tree is flagged before any hook runs, so a hook cannot start a nested destruction of
  // one of its nodes.
  for (GameObject* g : nodes) g->destroying_ = true;
  // 1. OnDisable of everything still enabled, parents first.
  for (GameObject* g : nodes) {
    // The size is read again at each step, so a component that a hook appends is disabled and
    // destroyed as well.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->IsBehaviour()) DisableBehaviour(static_cast<Behaviour*>(c));
    }
  }
  // 2. OnDestroy of everything that woke.
  for (GameObject* g : nodes) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (!c->IsBehaviour()) continue;
      auto* b = static_cast<Behaviour*>(c);
      if (b->awoken_ && !b->destroyCalled_) {
        b->destroyCalled_ = true;
        Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
      }
    }
  }
}

void World::DestroyAllWithoutFreeing() {
  // Dormant objects (templates) never woke: they have no hooks to call.
  auto copy = roots_;
  for (GameObject* r : copy) {
    if (!r->alive() || r->destroying_) continue;
    std::vector<GameObject*> nodes;
    CollectSubtree(r, nodes);
    RunDestroyHooks(nodes);
  }
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the root, the only level DestroySceneObjects looks at.
  Transform* r = go->transform()->root();
  r->gameObject()->dontDestroy_ = true;
}

void World::DestroySceneObjects() {
  auto copy = roots_;
  for (GameObject* r : copy)
    if (r->alive() && !r->dontDestroy_) DestroyGameObjectNow(r);
}

void World::DestroyAll() {
  auto copy = roots_;
  for (GameObject* r : copy)
    if (r->alive()) DestroyGameObjectNow(r);
  // Templates and anything left dormant.
  std::vector<GameObject*> rest;
  // Collected first, because Unstore moves the last object into each freed slot and so reorders
  // store_ during destruction.
  for (auto& v : store_)
    if (!v->transform()->parent()) rest.push_back(v.get());
  for (GameObject* g : rest)
    if (g->alive()) DestroyGameObjectNow(g);
  // Frees, without hooks, whatever is left, such as an object created by a hook of the last loop.
  store_.clear();
}

// ---- messages --------------------------------------------------------------------------------

int World::SendMessage(GameObject* go, const std::string& name, const MessageArg& arg) {
  if (!go || !go->alive()) return 0;
  // Refs, because a receiver may destroy components that come later in the list; those read null
  // and are skipped.
  std::vector<Ref<Component>> list;
  for (auto& c : go->components_) list.emplace_back(c.get());
  int n = 0;
  for (auto& r : list) {
    Component* c = r.get();
    if (!c) continue;
    if (const MethodInfo* m = c->GetType().FindMethod(name)) {
      ++n;
      m->call(*c, arg);
    }
  }
  if (n == 0) Log::Debug(Str("SendMessage '", name, "' has no receiver on '", go->name(), "'"));
  return n;
}

// ---- frame phases ----------------------------------------------------------------------------

void World::AdvanceTime(float unscaledDelta) {
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  // With a maximum of 0.1 and a time scale of 2, a frame of 0.5 seconds gives a deltaTime of 0.2,
  // while unscaledTime moves by the full 0.5. A long stall therefore cannot make game time jump.
  float d = std::min(unscaledDelta, time_.maximumDeltaTime);
  time_.deltaTime = d * time_.timeScale;
  time_.time += time_.deltaTime;
}

void World::RunStarts() {
  // Components enabled by another's Start start in the same pass.
  for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& r : queue) {
      Behaviour* b = r.get();
      if (!b) continue;
      // Cleared even if Start does not run now. A behaviour disabled in the meantime leaves the
      // queue and has to be enabled again to get back in.
      b->inStartQueue_ = false;
      if (!b->started_ && b->enableCalled_ && b->isActiveAndEnabled()) {
        b->started_ = true;
        Guarded("Start", b, [&] { b->Start(); });
      }
    }
  }
}

// Behaviours added during the pass are reached too (the list is read by index); they are not
// started yet, so they are skipped until the next frame's starts.
void World::RunHook(int hook, const char* what, void (Behaviour::*fn)()) {
  const auto& l = hookLists_[hook].list;
  const size_t n = l.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = l[i];
    // Null entries are behaviours unregistered since the lists were last closed up. Both flags are
    // read just before the call, so one disabled earlier in this pass is skipped.
    if (b && b->started_ && b->enableCalled_) Guarded(what, b, [&] { (b->*fn)(); });
  }
}

void World::RunFixedUpdate() {
  time_.inFixedStep = true;
  RunHook(0, "FixedUpdate", &Behaviour::FixedUpdate);
  // Moves on after the hooks, so FixedUpdate reads the time at which the step begins.
  time_.fixedTime += time_.fixedDeltaTime;
  time_.inFixedStep = false;
}

void World::RunUpdate() { RunHook(1, "Update", &Behaviour::Update); }

void World::RunLateUpdate() { RunHook(2, "LateUpdate", &Behaviour::LateUpdate); }

// The order matters: due delays join the queue, the queue is destroyed, the behaviour arrays close
// their holes, then the hook lists, and last the dead wait sequences go, including those of
// objects destroyed just now.
void World::RunEndOfFrame() {
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (!it->h->ptr) {
      it = delayedDestroy_.erase(it);
    } else if (it->at <= time_.time) {
      pendingDestroy_.push_back(it->h);
      it = delayedDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  // An OnDestroy may queue further objects, which go in the next round. After 64 rounds the
  // remainder waits for the next frame.
  for (int round = 0; round < 64 && !pendingDestroy_.empty(); ++round) {
    auto list = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& h : list)
      if (h->ptr) DestroyImmediate(h->ptr);
  }
  // Closing the holes moves only what lies after the first one: a frame that destroys a few
  // new effects leaves the thousands of older behaviours (and their cache lines) alone.
  if (behaviourHoles_ > 0) {
    // For A, hole, B, hole, C the first hole is 1: B moves to 1, C to 2, and the arrays shrink to
    // three. The flags and hook slots move along with each behaviour.
    size_t w = std::min(behaviourFirstHole_, behaviours_.size());
    for (size_t r = w; r < behaviours_.size(); ++r) {
      Behaviour* b = behaviours_[r];
      if (!b) continue;
      behaviourFlags_[w] = behaviourFlags_[r];
      hookSlots_[w] = hookSlots_[r];
      b->listIndex_ = int(w);
      behaviours_[w++] = b;
    }
    behaviours_.resize(w);
    behaviourFlags_.resize(w);
    hookSlots_.resize(w);
    behaviourHoles_ = 0;
    behaviourFirstHole_ = SIZE_MAX;
  }
  for (int h = 0; h < 3; ++h) {
    auto& l = hookLists_[h];
    if (!l.holes) continue;
    const size_t from = std::min(l.firstHole, l.list.size());
    l.list.erase(std::remove(l.list.begin() + std::ptrdiff_t(from), l.list.end(), nullptr), l.list.end());
    // Needs the listIndex_ values renewed above, which is why the behaviour arrays are closed up
    // first. Entries before `from` did not move and keep their slots.
    for (size_t i = from; i < l.list.size(); ++i) hookSlots_[size_t(l.list[i]->listIndex_)][size_t(h)] = uint32_t(i);
    l.holes = 0;
    l.firstHole = SIZE_MAX;
  }
  // Entries are erased here and not in RunCoroutinePass, whose loop counts on a list that does not
  // shrink.
  std::erase_if(coroutines_, [this](CoEntry& e) {
    if (e.cancelled || !EntryValid(e)) {
      ReleaseEntry(e);
      return true;
    }
    return false;
  });
}

void World::BroadcastApplicationPause(bool paused) {
  auto copy = behaviours_;
  std::vector<Ref<Behaviour>> refs(copy.begin(), copy.end());
  for (auto& r : refs)
    if (Behaviour* b = r.get(); b && b->enableCalled_) Guarded("OnApplicationPause", b, [&] { b->OnApplicationPause(paused); });
}
void World::BroadcastApplicationFocus(bool focused) {
  std::vector<Ref<Behaviour>> refs(behaviours_.begin(), behaviours_.end());
  for (auto& r : refs)
    if (Behaviour* b = r.get(); b && b->enableCalled_) Guarded("OnApplicationFocus", b, [&] { b->OnApplicationFocus(focused); });
}
void World::BroadcastApplicationQuit() {
  // Set before the hooks, so that they already see isQuitting() as true. Unlike pause and focus,
  // quitting also reaches behaviours that woke but are disabled now.
  quitting_ = true;
  std::vector<Ref<Behaviour>> refs(behaviours_.begin(), behaviours_.end());
  for (auto& r : refs)
    if (Behaviour* b = r.get(); b && b->awoken_) Guarded("OnApplicationQuit", b, [&] { b->OnApplicationQuit(); });
}

// ---- wait sequences --------------------------------------------------------------------------

CoroutineId World::StartCoroutine(Behaviour* owner, Task task) {
  // An id of 0 means that nothing was started; real ids begin at 1.
  if (!owner || !task.valid()) return 0;
  if (!owner->isActiveAndEnabled()) {
    Log::Warning(Str("StartCoroutine: '", owner->gameObject() ? owner->gameObject()->name() : "?", "' is inactive; the sequence does not run"));
    return 0;
  }
  CoEntry e;
  e.id = nextCoroutine_++;
  e.owner = owner->handle();
  e.ownerRaw = owner;
  e.generation = owner->coGeneration_;
  // The entry now owns the coroutine frame, and ReleaseEntry is what destroys it.
  e.root = task.Release();
  CoroutineId id = e.id;
  Task::Handle h = e.root;
  // Stored before the first resume, so the sequence can already be found by its id. The id and
  // handle are copied out because the resumed code may start others and move the entries.
  coroutines_.push_back(std::move(e));
  h.resume();  // runs to its first wait
  return id;
}

CoroutineId World::Invoke(Behaviour* owner, float delay, std::function<void()> fn, bool unscaled) {
  if (!owner || !fn) return 0;
  CoEntry e;
  e.id = nextCoroutine_++;
  e.owner = owner->handle();
  e.ownerRaw = owner;
  e.generation = owner->coGeneration_;
  e.callback = std::move(fn);
  e.wait.kind = unscaled ? WaitKind::UnscaledTime : WaitKind::ScaledTime;
  // At time 10 a delay of 0.5 is due at 10.5. Because the current frame is stored as well, even a
  // delay of 0 runs in a later frame.
  e.wait.until = (unscaled ? time_.unscaledTime : time_.time) + delay;
  e.wait.frame = time_.frameCount;
  coroutines_.push_back(std::move(e));
  return coroutines_.back().id;
}

void World::StopCoroutine(CoroutineId id) {
  // Only marks the entry, so a sequence may stop itself while running; its frame is destroyed at
  // the end of the frame.
  for (auto& e : coroutines_)
    if (e.id == id) e.cancelled = true;
}

size_t World::pendingCoroutines() const {
  size_t n = 0;
  for (auto& e : coroutines_)
    if (!e.cancelled && EntryValid(e)) ++n;
  return n;
}

bool World::EntryValid(const CoEntry& e) const {
  // Must come first: ownerRaw may be followed only while the handle still points to a live object.
  if (!e.owner->ptr) return false;
  if (e.ownerRaw->coGeneration_ != e.generation) return false;
  if (e.root && e.root.done()) return false;
  return true;
}

bool World::WaitDone(const WaitState& w) const {
  if (w.frame >= time_.frameCount) return false;  // never in the frame it began
  switch (w.kind) {
    case WaitKind::NextFrame: return true;
    // The small tolerance absorbs rounding in the summed time: 0.29999999995 counts as having
    // reached 0.3.
    case WaitKind::ScaledTime: return time_.time >= w.until - 1e-9;
    case WaitKind::UnscaledTime: return time_.unscaledTime >= w.until - 1e-9;
    // These waits are resumed by the fixed pass, which does not ask here.
    case WaitKind::FixedUpdate: return false;
    case WaitKind::Until: return !w.pred || w.pred();
  }
  return false;
}

void World::ReleaseEntry(CoEntry& e) {
  if (e.root) {
    e.root.destroy();
    // Cleared so that releasing the same entry again does not destroy the frame twice.
    e.root = {};
  }
  e.callback = nullptr;
}

void World::RunCoroutinePass(bool fixed) {
  // Sequences started during the pass lie beyond this count and are first looked at in a later
  // one.
  const size_t n = coroutines_.size();
  for (size_t i = 0; i < n; ++i) {
    // Index access only: resuming may start new sequences and grow the list.
    if (coroutines_[i].cancelled || !EntryValid(coroutines_[i])) continue;
    if (coroutines_[i].root) {
      // A sequence that waits for another is parked at its innermost child, so that child's wait
      // is tested and that child is resumed, not the root.
      Task::Handle leaf = coroutines_[i].root;
      while (leaf.promise().child) leaf = leaf.promise().child;
      const WaitState& w = leaf.promise().wait;
      bool ready = fixed ? (w.kind == WaitKind::FixedUpdate) : (w.kind != WaitKind::FixedUpdate && WaitDone(w));
      if (!ready) continue;
      leaf.resume();  // an exception inside ends the sequence (Task::unhandled_exception)
    } else {
      if (fixed || !WaitDone(coroutines_[i].wait)) continue;
      // The callback is moved out and the entry cancelled before the call, since the call may grow
      // coroutines_ and move the entry. This also limits it to a single run.
      auto fn = std::move(coroutines_[i].callback);
      coroutines_[i].cancelled = true;
      Guarded("a delayed call", nullptr, fn);
    }
  }
}

void World::RunFixedWaits() { RunCoroutinePass(true); }
void World::RunWaits() { RunCoroutinePass(false); }

}  // namespace sc
