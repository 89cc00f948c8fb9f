/*
 * Turns a frame's pointer events into enter, exit, down, up and click calls on UI components.
 * PollEvents lays out the UI, then hands the events in order to Process, which raycasts the
 * position and searches from the hit object upwards for handlers. What must last between events is
 * kept per pointer id in the table behind Tracks; an entry starts with the first event of an id
 * and ends at its up or cancel, or at Reset. Handlers run in the middle of this work, so tracks
 * and target lists hold Refs, not plain pointers.
 */
#include "engine/ui/EventSystem.h"

#include <map>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/UI.h"

namespace sc::ui {

bool EventSystem::enabled = true;

namespace {

struct PointerTrack {
  Ref<GameObject> hover;
  Ref<GameObject> press;       // receives the up
  Ref<GameObject> clickFrom;   // click handler above the pressed object
  Vec2 pressPosition{0, 0};
  Vec2 last{0, 0};
  bool down = false;
};

// A std::map keeps references to its entries valid while others are added, which Process relies on
// as it holds one across handler calls.
std::map<int, PointerTrack>& Tracks() {
  static std::map<int, PointerTrack> t;
  return t;
}

bool Live(Component* c) {
  if (!c->gameObject() || !c->gameObject()->activeInHierarchy()) return false;
  return !c->IsBehaviour() || static_cast<Behaviour*>(c)->isActiveAndEnabled();
}

// Whether the class of `c` implements the handler H: asked of the language once per class,
// then read from a table (the pointer walks up the hierarchy past every component of every
// parent at each event). Keyed by the class's type_info; were one class to have two, it would
// only be asked twice.
template <class H>
bool Implements(const Component* c) {
  // One table per handler interface, since each instantiation of the template has its own static.
  static std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* type = &typeid(*c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, dynamic_cast<const H*>(c) != nullptr).first;
  return it->second;
}

template <class H>
bool HasHandler(GameObject* go) {
  if (!go->activeInHierarchy()) return false;
  for (auto& c : go->components())
    if (Implements<H>(c.get()) && Live(c.get())) return true;
  return false;
}

// The first object from `start` up through its parents with a live handler H.
template <class H>
GameObject* FindHandler(GameObject* start) {
  for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
    if (HasHandler<H>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls every live handler H on `go`; handlers may destroy or deactivate objects meanwhile.
template <class H, class F>
void Send(GameObject* go, F&& call) {
  if (!go) return;
  // The targets are gathered before the first call, so a handler that changes the component list
  // cannot disturb the loop; Live is asked just before each call, so a component disabled by an
  // earlier handler is skipped.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (Implements<H>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (c && Live(c)) call(*dynamic_cast<H*>(c));
  }
}

bool IsAncestorOrSelf(GameObject* a, GameObject* of) {
  for (Transform* t = of ? of->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == a) return true;
  return false;
}

void SetHover(PointerTrack& tr, GameObject* hit, PointerEventData& data) {
  GameObject* old = tr.hover.get();
  if (old == hit) return;
  // Closest object above both (or null).
  GameObject* common = nullptr;
  // With old at A/B/C and hit at A/D, the walk up from C stops at A: C and B get exit, D gets
  // enter, A gets nothing. With a null hit no common object is found, so the whole chain of old
  // exits.
  for (Transform* t = old ? old->transform() : nullptr; t && !common; t = t->parent())
    if (IsAncestorOrSelf(t->gameObject(), hit)) common = t->gameObject();
  tr.hover = hit;
  // Both chains are recorded before any call, because handlers may reparent or destroy objects.
  // They run from the innermost object outwards, all exits before the enters.
  std::vector<Ref<GameObject>> exits, enters;
  for (Transform* t = old ? old->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) exits.emplace_back(t->gameObject());
  for (Transform* t = hit ? hit->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) enters.emplace_back(t->gameObject());
  for (auto& g : exits) Send<IPointerExitHandler>(g.get(), [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  for (auto& g : enters) Send<IPointerEnterHandler>(g.get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

}  // namespace

GameObject* EventSystem::RaycastTop(const Vec2& screen) {
  auto hits = UI::RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front()->gameObject();
}

void EventSystem::Process(const PointerEvent& e) {
  PointerTrack& tr = Tracks()[e.id];
  GameObject* hit = RaycastTop(e.position);
  PointerEventData data;
  data.pointerId = e.id;
  data.position = e.position;
  data.delta = e.position - tr.last;
  data.hit = hit;
  tr.last = e.position;
  switch (e.phase) {
    case PointerPhase::Down: {
      // A new track has last at (0, 0), so a first touch at (300, 200) would otherwise report that
      // as movement.
      data.delta = {0, 0};
      tr.down = true;
      tr.pressPosition = e.position;
      data.pressPosition = e.position;
      SetHover(tr, hit, data);
      GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
      GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
      // Without a down handler the click handler's object counts as pressed, so it can still
      // receive the up, though no down is sent.
      tr.press = downTarget ? downTarget : clickTarget;
      tr.clickFrom = clickTarget;
      data.pointerPress = tr.press.get();
      if (downTarget) Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
      break;
    }
    case PointerPhase::Move:
      data.pressPosition = tr.pressPosition;
      data.pointerPress = tr.press.get();
      SetHover(tr, hit, data);
      break;
    case PointerPhase::Up:
    case PointerPhase::Cancel: {
      data.pressPosition = tr.pressPosition;
      data.cancelled = e.phase == PointerPhase::Cancel;
      GameObject* press = tr.press.get();
      data.pointerPress = press;
      if (press) Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      GameObject* from = tr.clickFrom.get();
      // Press on a button's label and release on its icon: both searches end at the button, so it
      // is clicked. The search runs after the up, so a button which that handler deactivated no
      // longer matches.
      if (!data.cancelled && from && FindHandler<IPointerClickHandler>(hit) == from)
        Send<IPointerClickHandler>(from, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
      SetHover(tr, nullptr, data);
      // This ends the life of tr, so nothing may use it afterwards.
      Tracks().erase(e.id);
      break;
    }
  }
}

bool EventSystem::PollEvents() {
  const auto& events = Input::FrameEvents();
  if (!enabled || events.empty() || Input::captured()) return true;
  UI::Layout();
  const std::vector<PointerEvent> copy = events;  // handlers may queue more input
  for (const PointerEvent& e : copy) Process(e);
  return true;
}

// Tracks are dropped silently: no exit, up or cancel reaches the objects they held.
void EventSystem::OnSceneLoaded() { Reset(); }
void EventSystem::Reset() { Tracks().clear(); }

// Raycasts the current pointer positions instead of reading the tracks, so the answer does not
// depend on enabled or on events already processed.
bool EventSystem::IsPointerOverUI(int id) {
  for (const PointerState& p : Input::Pointers())
    if ((id < 0 || p.id == id) && RaycastTop(p.position)) return true;
  return false;
}

SC_REGISTER_SYSTEM(EventSystem);

}  // namespace sc::ui
