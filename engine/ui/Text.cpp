/*
 * Turns a string and its settings into glyph quads in two cached stages. Layout() places the text
 * in the current rect and bumps a version number whenever it does so again. MeshInputsChanged()
 * combines that version with font, colour and raster size into a key that tells whether the quads
 * must be rebuilt, and Populate() builds them from the cached layout.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"

namespace sc::ui {

SC_REGISTER(Text, Graphic) {
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("bold", &Text::bold);
  t.Field("font", &Text::font);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("verticalOverflow", &Text::verticalOverflow);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("bestFit", &Text::bestFit);
  t.Field("minSize", &Text::minSize);
  t.Field("maxSize", &Text::maxSize);
}

Font& Text::ResolvedFont() const {
  if (Font* f = font.get()) return *f;
  return *Font::Default(bold);
}

TextSettings Text::settings() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.lineSpacing = lineSpacing;
  s.bestFit = bestFit;
  s.minSize = minSize;
  s.maxSize = maxSize;
  return s;
}

namespace {
bool Same(const TextSettings& a, const TextSettings& b) {
  return a.fontSize == b.fontSize && a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
         a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit &&
         a.minSize == b.minSize && a.maxSize == b.maxSize;
}
bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
}  // namespace

const TextLayout& Text::Layout() {
  RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  const TextSettings s = settings();
  Font& f = ResolvedFont();
  // cached_ forces the first layout, when the default cache values could happen to match the
  // inputs. Fonts are compared by address.
  if (!cached_ || cacheText_ != text || !Same(r, cacheRect_) || !Same(s, cacheSettings_) || cacheFont_ != &f) {
    cache_ = LayoutText(f, text, r, s);
    cacheText_ = text;
    cacheRect_ = r;
    cacheSettings_ = s;
    cacheFont_ = &f;
    cached_ = true;
    ++layoutVersion_;
  }
  return cache_;
}

float Text::preferredWidth() const { return ResolvedFont().MeasureText(text, fontSize); }

float Text::preferredHeight() const {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  Font& f = ResolvedFont();
  // Only the gaps between lines use lineSpacing. Three lines with line height 40, spacing 1,
  // ascent 30 and descent -10 give 2 * 40 + 30 + 10 = 120; empty text still counts as one line.
  return float(lines - 1) * f.LineHeight(fontSize) * lineSpacing + f.Ascent(fontSize) - f.Descent(fontSize);
}

float Text::PixelsPerUnit() const {
  if (RectTransform* rt = rectTransform()) {
    // m[1] is the matrix's second column, so rotation does not matter: scale 2 turned by 90
    // degrees gives (-2, 0), length 2.
    const Mat4& m = rt->screenMatrix();
    return std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);  // screen length of the local y axis
  }
  return 1;
}

void Text::Populate(UIMesh& mesh) {
  if (text.empty()) return;
  const TextLayout& l = Layout();
  AppendGlyphs(mesh, ResolvedFont(), l, drawColor(), PixelsPerUnit());
}

bool Text::MeshInputsChanged() {
  MeshKey k;
  // Empty text keeps the default key, so it stays unchanged from call to call, while going from
  // some text to none still reports a change.
  if (!text.empty()) {
    // Must run before layoutVersion_ is read, since it may bump it.
    const TextLayout& l = Layout();
    k.layout = layoutVersion_;
    k.font = &ResolvedFont();
    k.color = drawColor();
    // Glyphs come from the raster size, a whole number, so a canvas scale that moves a little
    // (a bar following an enemy) keeps the quads.
    k.raster = GlyphRasterSize(l.fontSize, PixelsPerUnit());
  }
  const bool changed = k.layout != meshKey_.layout || k.font != meshKey_.font || k.raster != meshKey_.raster ||
                       std::memcmp(&k.color, &meshKey_.color, sizeof k.color) != 0;
  meshKey_ = k;
  return changed;
}

}  // namespace sc::ui
