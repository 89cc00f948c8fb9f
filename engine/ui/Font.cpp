#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace sc::ui {

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  const int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (n == 0) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = c & (0x3Fu >> n);
  for (size_t k = 1; k <= size_t(n); ++k) {
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      i += k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  i += size_t(n) + 1;
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

// ---- atlas ------------------------------------------------------------------------------------

namespace {

constexpr int kPage = 1024;

struct Atlas {
  std::vector<std::unique_ptr<Texture>> pages;
  int x = 0, y = 0, rowH = 0;
  // A free spot of w × h (with a pixel of padding), opening a page when the current is full.
  Texture* Place(int w, int h, int& ox, int& oy) {
    if (w + 2 > kPage || h + 2 > kPage) return nullptr;
    if (pages.empty()) NewPage();
    if (x + w + 1 > kPage) {
      x = 1;
      y += rowH + 1;
      rowH = 0;
    }
    if (y + h + 1 > kPage) NewPage();
    ox = x;
    oy = y;
    x += w + 1;
    rowH = std::max(rowH, h);
    return pages.back().get();
  }
  void NewPage() {
    auto t = std::make_unique<Texture>();
    t->width = t->height = kPage;
    t->pixels.assign(size_t(kPage) * kPage * 4, 0);
    for (size_t i = 0; i < t->pixels.size(); i += 4) t->pixels[i] = t->pixels[i + 1] = t->pixels[i + 2] = 255;
    t->SetName(Str("FontAtlas", pages.size()));
    pages.push_back(std::move(t));
    x = y = 1;
    rowH = 0;
  }
};

Atlas& SharedAtlas() {
  static Atlas a;
  return a;
}

}  // namespace

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
  float unitsPerEm = 1;
  int ascent = 0, descent = 0, lineGap = 0;
  std::unordered_map<uint64_t, Glyph> glyphs;
  float Scale(float px) const { return ok ? px / unitsPerEm : 0; }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::string& file) {
  auto f = std::make_unique<Font>();
  f->SetName(std::filesystem::path(file).stem().string());
  std::ifstream in(file, std::ios::binary);
  if (in) f->impl_->data.assign(std::istreambuf_iterator<char>(in), {});
  Impl& m = *f->impl_;
  if (m.data.empty()) {
    Log::Error(Str("font '", file, "' could not be read; text is measured but not drawn"));
    return f;
  }
  const int offset = stbtt_GetFontOffsetForIndex(m.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&m.info, m.data.data(), offset)) {
    Log::Error(Str("font '", file, "' is not a TrueType font; text is measured but not drawn"));
    return f;
  }
  m.ok = true;
  m.unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
  stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.lineGap);
  return f;
}

Font* Font::Default(bool bold) {
  static std::unique_ptr<Font> regular, heavy;
  std::unique_ptr<Font>& slot = bold ? heavy : regular;
  if (!slot) slot = FromFile(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return slot.get();
}

bool Font::valid() const { return impl_->ok; }
float Font::Ascent(float px) const { return impl_->ok ? float(impl_->ascent) * impl_->Scale(px) : px * 0.8f; }
float Font::Descent(float px) const { return impl_->ok ? float(impl_->descent) * impl_->Scale(px) : -px * 0.2f; }
float Font::LineHeight(float px) const {
  return impl_->ok ? float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(px) : px * 1.2f;
}
float Font::Advance(uint32_t cp, float px) const {
  if (!impl_->ok) return px * 0.55f;
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, int(cp), &adv, &lsb);
  return float(adv) * impl_->Scale(px);
}
float Font::Kerning(uint32_t a, uint32_t b, float px) const {
  if (!impl_->ok) return 0;
  return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->Scale(px);
}

float Font::MeasureText(std::string_view s, float px) const {
  float best = 0, w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = DecodeUtf8(s, i);
    if (cp == '\n') {
      best = std::max(best, w);
      w = 0;
      prev = 0;
      continue;
    }
    if (prev) w += Kerning(prev, cp, px);
    w += Advance(cp, px);
    prev = cp;
  }
  return std::max(best, w);
}

const Font::Glyph& Font::GetGlyph(uint32_t cp, int pxSize) {
  pxSize = std::clamp(pxSize, 4, 256);
  const uint64_t key = (uint64_t(cp) << 9) | uint64_t(pxSize);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;
  Glyph g;
  if (impl_->ok) {
    const float scale = impl_->Scale(float(pxSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&impl_->info, int(cp), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    int ox = 0, oy = 0;
    Texture* page = (w > 0 && h > 0) ? SharedAtlas().Place(w, h, ox, oy) : nullptr;
    if (page) {
      std::vector<unsigned char> bmp(size_t(w) * size_t(h));
      stbtt_MakeCodepointBitmap(&impl_->info, bmp.data(), w, h, w, scale, scale, int(cp));
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
          page->pixels[(size_t(oy + yy) * kPage + size_t(ox + xx)) * 4 + 3] = bmp[size_t(yy) * size_t(w) + size_t(xx)];
      ++page->version;
      g.texture = page;
      g.uv = {float(ox) / kPage, float(oy) / kPage, float(ox + w) / kPage, float(oy + h) / kPage};
      // stb's box has y down from the baseline.
      g.box = {float(x0), float(-y1), float(x1), float(-y0)};
    }
  }
  return impl_->glyphs.emplace(key, g).first->second;
}

size_t Font::AtlasPageCount() { return SharedAtlas().pages.size(); }

// ---- layout -----------------------------------------------------------------------------------

namespace {

struct Line {
  size_t first = 0, count = 0;  // into the glyph list
  float width = 0;
};

// Wraps and places at one size; returns false when the text does not fit (for best fit).
bool Place(const Font& font, const std::vector<uint32_t>& cps, const Rect& rect, const TextSettings& s, float px, TextLayout& out) {
  const bool wrap = s.horizontalOverflow == HorizontalOverflow::Wrap && rect.width > 0;
  std::vector<PlacedGlyph> glyphs;
  std::vector<Line> lines;
  bool fits = true;
  Line cur;
  float x = 0;
  uint32_t prev = 0;
  size_t lastSpace = SIZE_MAX;  // glyph index of the last space on the line
  auto endLine = [&](size_t endIndex, float width) {
    cur.count = endIndex - cur.first;
    cur.width = width;
    lines.push_back(cur);
    cur = Line{};
    cur.first = glyphs.size();
  };
  for (uint32_t cp : cps) {
    if (cp == '\n') {
      endLine(glyphs.size(), x);
      x = 0;
      prev = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    float adv = font.Advance(cp, px) + (prev ? font.Kerning(prev, cp, px) : 0);
    if (wrap && cp != ' ' && x + adv > rect.width + 1e-3f && glyphs.size() > cur.first) {
      if (lastSpace != SIZE_MAX && lastSpace >= cur.first) {
        // Break at the last space: the word after it moves to the next line.
        const float spaceX = glyphs[lastSpace].pen.x;
        std::vector<PlacedGlyph> moved(glyphs.begin() + long(lastSpace) + 1, glyphs.end());
        glyphs.resize(lastSpace);
        endLine(glyphs.size(), spaceX);
        const float shift = moved.empty() ? x : moved.front().pen.x;
        for (auto& g : moved) {
          g.pen.x -= shift;
          glyphs.push_back(g);
        }
        x -= shift;
      } else {
        endLine(glyphs.size(), x);  // a word wider than the rect breaks anywhere
        x = 0;
        fits = false;
      }
      lastSpace = SIZE_MAX;
      adv = font.Advance(cp, px) + (prev && glyphs.size() > cur.first ? font.Kerning(prev, cp, px) : 0);
    }
    if (cp == ' ') lastSpace = glyphs.size();
    glyphs.push_back({cp, {x + (adv - font.Advance(cp, px)), 0}});
    x += adv;
    prev = cp;
  }
  endLine(glyphs.size(), x);
  // Trailing spaces do not count for alignment.
  for (auto& l : lines) {
    size_t n = l.count;
    while (n > 0 && glyphs[l.first + n - 1].cp == ' ') --n;
    l.width = n ? glyphs[l.first + n - 1].pen.x + font.Advance(glyphs[l.first + n - 1].cp, px) : 0;
  }
  const float lineH = font.LineHeight(px) * s.lineSpacing;
  const float ascent = font.Ascent(px), descent = font.Descent(px);
  size_t keep = lines.size();
  if (s.verticalOverflow == VerticalOverflow::Truncate) {
    keep = 0;
    while (keep < lines.size() && float(keep) * lineH + (ascent - descent) <= rect.height + 1e-3f) ++keep;
  }
  const float blockH = keep ? float(keep - 1) * lineH + (ascent - descent) : 0;
  if (keep < lines.size()) fits = false;
  if (!wrap && s.bestFit) {
    for (auto& l : lines)
      if (l.width > rect.width + 1e-3f) fits = false;
  }
  out = TextLayout{};
  out.fontSize = px;
  out.lines = int(keep);
  const float fx = AnchorX(s.alignment), fy = AnchorFromTop(s.alignment);
  const float top = rect.y + rect.height - (rect.height - blockH) * fy;
  float maxW = 0;
  for (size_t li = 0; li < keep; ++li) {
    const Line& l = lines[li];
    maxW = std::max(maxW, l.width);
    const float ox = rect.x + (rect.width - l.width) * fx;
    const float baseline = top - ascent - float(li) * lineH;
    for (size_t k = 0; k < l.count; ++k) {
      PlacedGlyph g = glyphs[l.first + k];
      g.pen = {ox + g.pen.x, baseline};
      out.glyphs.push_back(g);
    }
  }
  out.size = {maxW, blockH};
  return fits;
}

}  // namespace

TextLayout LayoutText(const Font& font, std::string_view utf8, const Rect& rect, const TextSettings& s) {
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = DecodeUtf8(utf8, i);
    if (cp != '\r') cps.push_back(cp == '\t' ? ' ' : cp);
  }
  TextLayout out;
  if (!s.bestFit) {
    Place(font, cps, rect, s, std::max(s.fontSize, 0.0f), out);
    return out;
  }
  // Largest whole size in [minSize, maxSize] that fits.
  int lo = int(std::floor(std::max(1.0f, s.minSize))), hi = int(std::floor(std::max(s.maxSize, s.minSize)));
  int best = lo;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TextLayout probe;
    if (Place(font, cps, rect, s, float(mid), probe)) best = mid, lo = mid + 1;
    else hi = mid - 1;
  }
  Place(font, cps, rect, s, float(best), out);
  return out;
}

void AppendGlyphs(UIMesh& mesh, Font& font, const TextLayout& layout, const Color& color, float pixelsPerUnit) {
  if (!font.valid() || layout.fontSize <= 0) return;
  const int raster = int(std::lround(layout.fontSize * std::max(pixelsPerUnit, 1e-3f)));
  const float k = layout.fontSize / float(std::clamp(raster, 4, 256));
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Font::Glyph& g = font.GetGlyph(pg.cp, raster);
    if (!g.texture) continue;
    const Rect r{pg.pen.x + g.box.x * k, pg.pen.y + g.box.y * k, (g.box.z - g.box.x) * k, (g.box.w - g.box.y) * k};
    mesh.AddRect(r, g.uv, color, g.texture);
  }
}

void TextDraw::Draw(std::string_view utf8, const Vec4& rect, float size, const Color& color, TextAnchor align, bool bold) {
  Font* font = Font::Default(bold);
  TextSettings s;
  s.fontSize = size;
  s.alignment = align;
  s.verticalOverflow = VerticalOverflow::Overflow;
  TextLayout layout = LayoutText(*font, utf8, {rect.x, rect.y, rect.z, rect.w}, s);
  UIMesh mesh;
  AppendGlyphs(mesh, *font, layout, color, 1.0f);
  for (auto& q : mesh.quads) Draw2D::Submit(q);
}

namespace {
const bool g_fontLoader = [] {
  Resources::RegisterLoader(std::type_index(typeid(Font)), {".ttf", ".otf"},
                            [](const std::filesystem::path& f, const std::string& p) -> std::unique_ptr<Object> {
                              auto font = Font::FromFile(f.string());
                              if (!font->valid()) return nullptr;
                              font->SetName(p);
                              return font;
                            });
  return true;
}();
}  // namespace

}  // namespace sc::ui
