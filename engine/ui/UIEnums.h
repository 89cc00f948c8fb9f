/*
 * Lets reflected fields of the UI's enum types be read from JSON. Each enum has a table of names
 * in EnumNames, NamedEnumTraits looks a JSON value up in that table, and the FieldTraits
 * specialisations at the end route the enum's fields to it. A name's position in the table is
 * taken as the enumerator's value, so both lists must keep the same order and length. TextAnchor's
 * order carries meaning too, since the anchor helpers compute with it.
 */
#pragma once
// Enumerations authored by name in UI templates ("filled", "radial360", "MiddleCenter"...);
// an integer index is accepted too. An unknown name is a load error and keeps the default.
#include <array>
#include <string>

#include "engine/core/Reflection.h"

namespace sc::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Nine positions of text and of children in a layout group.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };
enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// 0 = left, 0.5 = centre, 1 = right; same for rows from the top.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
// Both helpers need TextAnchor listed row by row, three to a row: MiddleRight is 5, so its column
// is 5 % 3 = 2, giving 1, and its row is 5 / 3 = 1, giving 0.5.
inline float AnchorFromTop(TextAnchor a) { return float(int(a) / 3) * 0.5f; }

// Declared without a body, so loading an enum that has no name table fails to compile.
template <class E>
struct EnumNames;
#define SC_UI_ENUM_NAMES(E, ...)                                   \
  template <>                                                      \
  struct EnumNames<E> {                                            \
    static constexpr std::array names{__VA_ARGS__};                \
  };
SC_UI_ENUM_NAMES(ImageType, "simple", "sliced", "filled")
SC_UI_ENUM_NAMES(FillMethod, "horizontal", "vertical", "radial360")
SC_UI_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                 "LowerLeft", "LowerCenter", "LowerRight")
SC_UI_ENUM_NAMES(HorizontalOverflow, "wrap", "overflow")
SC_UI_ENUM_NAMES(VerticalOverflow, "truncate", "overflow")
SC_UI_ENUM_NAMES(CanvasRenderMode, "screenSpaceOverlay", "worldSpace")
SC_UI_ENUM_NAMES(GridConstraint, "flexible", "fixedColumnCount", "fixedRowCount")
#undef SC_UI_ENUM_NAMES

bool EqualsIgnoreCase(const std::string& a, const char* b);

template <class E>
struct NamedEnumTraits {
  static const char* name() { return "enum name"; }
  static bool load(const Json& j, E& v, FieldLoadContext&) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
      int i = j.get<int>();
      // Checked before the cast, so no value outside the table reaches the field; ImageType takes
      // 0 to 2.
      if (i < 0 || i >= int(names.size())) return false;
      v = E(i);
      return true;
    }
    // A fractional number is neither an integer nor a string and is refused here.
    if (!j.is_string()) return false;
    for (size_t i = 0; i < names.size(); ++i)
      if (EqualsIgnoreCase(j.get<std::string>(), names[i])) {
        v = E(int(i));
        return true;
      }
    // No name matched, and v has not been written.
    return false;
  }
  static void copy(const E& s, E& d, CloneContext&) { d = s; }
};

}  // namespace sc::ui

namespace sc {
template <> struct FieldTraits<ui::ImageType> : ui::NamedEnumTraits<ui::ImageType> {};
template <> struct FieldTraits<ui::FillMethod> : ui::NamedEnumTraits<ui::FillMethod> {};
template <> struct FieldTraits<ui::TextAnchor> : ui::NamedEnumTraits<ui::TextAnchor> {};
template <> struct FieldTraits<ui::HorizontalOverflow> : ui::NamedEnumTraits<ui::HorizontalOverflow> {};
template <> struct FieldTraits<ui::VerticalOverflow> : ui::NamedEnumTraits<ui::VerticalOverflow> {};
template <> struct FieldTraits<ui::CanvasRenderMode> : ui::NamedEnumTraits<ui::CanvasRenderMode> {};
template <> struct FieldTraits<ui::GridConstraint> : ui::NamedEnumTraits<ui::GridConstraint> {};
}  // namespace sc
