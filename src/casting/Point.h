#pragma once
// Point: one pressable point of the HUD's skill disk. Its identity is its index among its
// siblings; pressing, entering and releasing it feed the character's pattern.
#include "core/KXBehaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace Oxvale {

class Point : public KXBehaviour, public sc::ui::IPointerDownHandler, public sc::ui::IPointerEnterHandler, public sc::ui::IPointerUpHandler {
  SC_OBJECT(Point)
 public:
  sc::Ref<sc::ui::Button> _bt;

  void Start() override;
  void OnPointerDown(const sc::ui::PointerEventData& e) override;
  void OnPointerEnter(const sc::ui::PointerEventData& e) override;
  void OnPointerUp(const sc::ui::PointerEventData& e) override;
  void AddJutsuToCharacter(int index);
  bool Usable() const;
};

}  // namespace Oxvale
