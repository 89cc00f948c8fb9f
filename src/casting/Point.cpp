#include "casting/Point.h"

#include "core/Pending.h"

namespace Oxvale {

SC_REGISTER(Point, KXBehaviour) {}

void Point::Start() {}
void Point::OnPointerDown(const sc::ui::PointerEventData&) { SC_PENDING(); }
void Point::OnPointerEnter(const sc::ui::PointerEventData&) { SC_PENDING(); }
void Point::OnPointerUp(const sc::ui::PointerEventData&) { SC_PENDING(); }
void Point::AddJutsuToCharacter(int) { SC_PENDING(); }
bool Point::Usable() const { return false; }

}  // namespace Oxvale
