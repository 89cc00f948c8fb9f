/*
 * Pointer events only set flags or start a click; LateUpdate reads the flags and the interactable
 * state and writes the matching tint. Button and Toggle act on a click only after checking that
 * they are active and interactable. Their handlers run from a local copy of the event, for a
 * toggle after its value and graphic are updated.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace sc::ui {

SC_REGISTER(Selectable, Behaviour) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
}
SC_REGISTER(Button, Selectable) {}
SC_REGISTER(Toggle, Selectable) {
  t.Field("isOn", &Toggle::isOn);
  t.Field("graphic", &Toggle::graphic);
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (Transform* t = transform(); t; t = t->parent()) {
    bool stop = false;
    // Every selectable asks this every frame: walk the components, build no list.
    for (auto& c : t->gameObject()->components()) {
      auto* g = ComponentCast<CanvasGroup>(c.get());
      if (!g || !g->enabled()) continue;
      if (!g->interactable) return false;
      // Noted rather than acted on at once, so another group on this same object can still refuse;
      // only objects further up are skipped.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::LateUpdate() {
  Graphic* g = target();
  if (!g) return;
  g->SetTint(!IsInteractable() ? disabledColor : isPressed() ? pressedColor : normalColor);
}

void Selectable::OnDisable() {
  // Without this reset a widget disabled while held would still count as pressed when enabled
  // again, until a pointer-up reached it.
  pressed_ = inside_ = false;
  if (Graphic* g = target()) g->SetTint(normalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pressed_ = true;
  inside_ = true;
}
void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }
void Selectable::OnPointerEnter(const PointerEventData&) { inside_ = true; }
// pressed_ stays set, so dragging back in while held shows the pressed tint again.
void Selectable::OnPointerExit(const PointerEventData&) { inside_ = false; }

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // Raised from a copy: a handler may destroy this button (and its event) meanwhile.
  Event<> handlers = onClick;
  handlers.Raise();
}

void Toggle::SetIsOn(bool on, bool notify) {
  // An unchanged value ends here, so a handler that sets the same value again does not recurse.
  if (on == isOn) return;
  isOn = on;
  ShowGraphic();
  if (notify) {
    Event<bool> handlers = onValueChanged;  // a handler may destroy this toggle
    handlers.Raise(isOn);
  }
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn);
}

}  // namespace sc::ui
