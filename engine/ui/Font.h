#pragma once
// Font: a TrueType/OpenType face (DejaVu Sans by default, from the fonts-dejavu-core package; or
// a .ttf loaded as "Fonts/Name") followed by a chain of fallback faces (FreeFont's Sans and Serif
// when installed) for the code points it lacks. Text is shaped with HarfBuzz in font units, so a
// layout scales linearly with the size; glyphs are rasterised with FreeType on first use into
// shared atlas textures (white, coverage in alpha). Sizes are em sizes in pixels. A font that
// cannot be read logs one error and still measures (with a fixed advance) but draws nothing.
//
// LayoutText places UTF-8 text in a rect: each paragraph is split into runs of one face, script
// and direction (right-to-left scripts such as Arabic and Hebrew run right to left, digits left
// to right, runs ordered by their embedding level), shaped once and cached per font, then wrapped
// at spaces, aligned (a right-to-left paragraph's natural left alignment is from the right),
// truncated or fitted. Text components and TextDraw (text straight onto Draw2D, e.g. for overlays
// drawn outside any canvas) both use it. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEnums.h"

namespace sc {
class Texture;
}

namespace sc::ui {

// Next code point of UTF-8 text at byte `i` (advanced); malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

class Font : public Object {
 public:
  Font();
  ~Font() override;
  // Shared default faces; never null.
  static Font* Default(bool bold = false);
  // Reads a .ttf/.otf file; an unreadable file gives an invalid font and an error line.
  static std::unique_ptr<Font> FromFile(const std::string& file);

  bool valid() const;
  float Ascent(float px) const;
  float Descent(float px) const;  // negative
  float LineHeight(float px) const;
  // Advance of a code point on its own, in the face of the chain that has it.
  float Advance(uint32_t cp, float px) const;
  // What shaping the pair adds to their two advances (negative: closer).
  float Kerning(uint32_t a, uint32_t b, float px) const;
  // Width of the widest line of `utf8` at em size px, shaped.
  float MeasureText(std::string_view utf8, float px) const;

  // The faces text is shaped with: this font's own first, then the fallbacks.
  size_t FaceCount() const;
  const std::string& FaceFile(size_t face) const;
  // First face of the chain that has a glyph for `cp`; -1 when none has.
  int FaceFor(uint32_t cp) const;

  struct Glyph {
    const Texture* texture = nullptr;  // null: nothing to draw (space, empty glyph)
    Vec4 uv{0, 0, 0, 0};               // u0, vTop, u1, vBottom
    Vec4 box{0, 0, 0, 0};              // x0, y0, x1, y1 from the pen on the baseline, y up, pixels
  };
  // Glyph `glyphId` of chain face `face` rasterised at integer em size `pxSize` (clamped to 4..256).
  const Glyph& GetShapedGlyph(int face, uint32_t glyphId, int pxSize);
  // The glyph of a lone code point, from the face of the chain that has it.
  const Glyph& GetGlyph(uint32_t cp, int pxSize);
  // Atlas pages made so far (shared by every font).
  static size_t AtlasPageCount();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend struct FontInternals;
};

struct TextSettings {
  float fontSize = 32;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10;
  float maxSize = 40;
};

struct PlacedGlyph {
  uint32_t cp = 0;     // first code point of the glyph's cluster
  uint32_t glyph = 0;  // glyph id in `face`
  int face = -1;       // index in the font's chain; -1: not drawn (invalid font)
  Vec2 pen{0, 0};      // on the baseline, local units
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // line by line, each line left to right on screen
  float fontSize = 0;               // the size used (best fit may shrink it)
  int lines = 0;                    // lines kept
  Vec2 size{0, 0};                  // extent of the kept lines
};

TextLayout LayoutText(const Font& font, std::string_view utf8, const Rect& rect, const TextSettings& s);

struct UIMesh;
// The integer em size glyphs of `fontSize` are rasterised at for `pixelsPerUnit` (4..256).
int GlyphRasterSize(float fontSize, float pixelsPerUnit);
// Adds the glyph quads of a layout; `pixelsPerUnit` picks the raster size for sharp glyphs.
void AppendGlyphs(UIMesh& mesh, Font& font, const TextLayout& layout, const Color& color, float pixelsPerUnit);

class TextDraw {
 public:
  // Queues text on Draw2D now, in screen pixels (bottom-left origin), wrapped in `rect`
  // (x, y, w, h). Call it where Draw2D quads belong: LateUpdate, after the UI pass for text on top.
  static void Draw(std::string_view utf8, const Vec4& rect, float size, const Color& color,
                   TextAnchor align = TextAnchor::MiddleCenter, bool bold = false);
};

}  // namespace sc::ui
