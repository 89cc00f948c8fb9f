#pragma once
// Selectable: a widget the pointer presses (Button, Toggle). It tints its target graphic (its own
// Graphic when none is set): normal, pressed while held over it, disabled when not interactable
// (its own flag, or a CanvasGroup above with interactable off). The tint is applied in the
// widget's LateUpdate, before the UI pass draws.
//
// Button: raises onClick on a click while interactable (main thread, from the EventSystem in
// PollEvents). Toggle: a click while interactable flips isOn, shows `graphic` exactly when on,
// and raises onValueChanged(isOn).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace sc::ui {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  SC_OBJECT(Selectable)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Own flag and every CanvasGroup above allow interaction.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_ && inside_; }
  Graphic* target() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerEnter(const PointerEventData&) override;
  void OnPointerExit(const PointerEventData&) override;

 private:
  bool pressed_ = false;
  bool inside_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  SC_OBJECT(Button)
 public:
  Event<> onClick;
  void OnPointerClick(const PointerEventData&) override;
  // Clicks from code (same rule: only while interactable and active).
  void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
  SC_OBJECT(Toggle)
 public:
  bool isOn = true;
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  // Sets the value; raises onValueChanged when it changes and `notify`.
  void SetIsOn(bool on, bool notify = true);
  void Start() override;
  void OnPointerClick(const PointerEventData&) override;

 private:
  void ShowGraphic();
};

}  // namespace sc::ui
