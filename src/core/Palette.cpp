/*
 * Picks colours and the pad scale from two KXDataManager settings. They are read again on every
 * call, so a caller that keeps a returned value must ask again after a change.
 */
#include "core/Palette.h"

#include "services/KXDataManager.h"

namespace Oxvale {

namespace {
using Brisklib::KXDataManager;
// Okabe-Ito colours.
constexpr sc::Color kBlue{0.0f, 0.447f, 0.698f, 1};
constexpr sc::Color kVermillion{0.835f, 0.369f, 0.0f, 1};
constexpr sc::Color kYellow{0.941f, 0.894f, 0.259f, 1};
}  // namespace

bool Palette::colorBlind() { return KXDataManager::GetColorBlind(); }
sc::Color Palette::HpBar() { return colorBlind() ? kBlue : sc::Color(1, 0, 0, 1); }
sc::Color Palette::Trail() { return colorBlind() ? kBlue : sc::Color(1, 0.95f, 0.55f, 1); }
sc::Color Palette::TrailDone() { return colorBlind() ? kVermillion : sc::Color(0, 1, 1, 1); }
sc::Color Palette::PointIcon() { return colorBlind() ? kYellow : sc::Color(1, 1, 1, 1); }
// With the large pad on, a pad 200 units wide at rest becomes 250.
float Palette::PadScale() { return KXDataManager::GetLargePad() ? 1.25f : 1.0f; }

}  // namespace Oxvale
