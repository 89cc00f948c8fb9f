#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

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

// ---- faces ------------------------------------------------------------------------------------

FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Log::Error("FreeType could not start; text is measured but not drawn");
      l = nullptr;
    }
    return l;
  }();
  return lib;
}

// One face of a font file: FreeType rasterises it, HarfBuzz shapes with it at a scale of one unit
// per font unit (advances are kept in ems, so faces of different units per em mix in one line).
struct Face {
  std::string file;
  // The file mapped read-only; FreeType reads from it for the face's life. Mapped, not read: of
  // the fallback faces' 5 MB only the tables a text needs are ever touched.
  const unsigned char* data = nullptr;
  size_t size = 0;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float upem = 1;
  float ascent = 0.8f, descent = -0.2f, lineGap = 0;  // ems
  int pixelSize = 0;                                  // the size FreeType is set to
  std::unordered_map<uint64_t, Font::Glyph> glyphs;   // (glyph id, pixel size)

  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
    if (data) munmap(const_cast<unsigned char*>(data), size);
  }
  uint32_t GlyphOf(uint32_t cp) const { return FT_Get_Char_Index(ft, cp); }
  bool bold() const { return (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0; }

  const Font::Glyph& Raster(uint32_t gid, int px) {
    const uint64_t key = (uint64_t(gid) << 9) | uint64_t(px);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    Font::Glyph g;
    if (pixelSize != px && FT_Set_Pixel_Sizes(ft, 0, FT_UInt(px)) == 0) pixelSize = px;
    // Light hinting fits the outlines vertically only, so they stay where the unhinted shaping put them.
    if (pixelSize == px && FT_Load_Glyph(ft, gid, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      const int w = int(bm.width), h = int(bm.rows);
      int ox = 0, oy = 0;
      Texture* page = (w > 0 && h > 0) ? SharedAtlas().Place(w, h, ox, oy) : nullptr;
      if (page) {
        for (int yy = 0; yy < h; ++yy) {
          const unsigned char* row = bm.buffer + long(bm.pitch) * yy;
          for (int xx = 0; xx < w; ++xx) page->pixels[(size_t(oy + yy) * kPage + size_t(ox + xx)) * 4 + 3] = row[xx];
        }
        ++page->version;
        g.texture = page;
        g.uv = {float(ox) / kPage, float(oy) / kPage, float(ox + w) / kPage, float(oy + h) / kPage};
        const float left = float(ft->glyph->bitmap_left), top = float(ft->glyph->bitmap_top);
        g.box = {left, top - float(h), left + float(w), top};
      }
    }
    return glyphs.emplace(key, g).first->second;
  }
};

// Opens a face; an empty result and the reason in `why` when the file is not a usable font.
std::unique_ptr<Face> OpenFace(const std::string& file, std::string& why) {
  auto f = std::make_unique<Face>();
  f->file = file;
  if (const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        f->data = static_cast<const unsigned char*>(p);
        f->size = size_t(st.st_size);
      }
    }
    close(fd);
  }
  if (!f->data) {
    why = "could not be read";
    return nullptr;
  }
  FT_Library lib = FreeType();
  if (!lib || FT_New_Memory_Face(lib, f->data, FT_Long(f->size), 0, &f->ft) != 0 ||
      !FT_IS_SCALABLE(f->ft) || f->ft->units_per_EM == 0) {
    if (f->ft) FT_Done_Face(f->ft);
    f->ft = nullptr;
    why = "is not a TrueType or OpenType font";
    return nullptr;
  }
  hb_face_t* face = hb_ft_face_create_referenced(f->ft);
  f->hb = hb_font_create(face);
  hb_face_destroy(face);
  f->upem = float(f->ft->units_per_EM);
  hb_font_set_scale(f->hb, int(f->upem), int(f->upem));
  f->ascent = float(f->ft->ascender) / f->upem;
  f->descent = float(f->ft->descender) / f->upem;
  f->lineGap = std::max(0.0f, float(f->ft->height) / f->upem - (f->ascent - f->descent));
  return f;
}

// The fallback faces, loaded once and shared by every font; a missing file is skipped.
const std::vector<Face*>& Fallbacks(bool bold) {
  static std::vector<std::unique_ptr<Face>> owned;
  static std::vector<Face*> regular, heavy;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/", free = "/usr/share/fonts/truetype/freefont/";
    auto open = [](const std::string& file) -> Face* {
      std::string why;
      auto f = OpenFace(file, why);
      if (!f) {
        Log::Info(Str("fallback font '", file, "' ", why, "; the scripts only it has draw as boxes"));
        return nullptr;
      }
      owned.push_back(std::move(f));
      return owned.back().get();
    };
    Face* sans = open(dejavu + "DejaVuSans.ttf");
    Face* freeSans = open(free + "FreeSans.ttf");
    Face* freeSerif = open(free + "FreeSerif.ttf");
    Face* sansBold = open(dejavu + "DejaVuSans-Bold.ttf");
    Face* freeSansBold = open(free + "FreeSansBold.ttf");
    Face* freeSerifBold = open(free + "FreeSerifBold.ttf");
    for (Face* f : {sans, freeSans, freeSerif})
      if (f) regular.push_back(f);
    for (Face* f : {sansBold, freeSansBold, freeSerifBold, sans, freeSans, freeSerif})
      if (f) heavy.push_back(f);
  }
  return bold ? heavy : regular;
}

// ---- shaping ----------------------------------------------------------------------------------

struct ShapedGlyph {
  uint32_t id = 0;
  int face = -1;
  uint32_t cluster = 0;  // index of the cluster's first code point in the paragraph
  float advance = 0, dx = 0, dy = 0;  // ems
};

struct ShapedRun {
  size_t begin = 0, end = 0;         // code points of the paragraph
  int level = 0;                     // embedding level: odd runs right to left
  std::vector<ShapedGlyph> glyphs;   // left to right on screen
};

// One paragraph (no line feed), shaped once for every size and width.
struct Shaped {
  std::vector<uint32_t> cps;
  std::vector<float> advance;       // ems, per code point: its cluster's advance on the first one
  std::vector<bool> clusterStart;   // a line may break before it
  std::vector<ShapedRun> runs;      // logical order
  bool rtl = false;                 // paragraph direction, from its first strong character
};

bool IsDigit(hb_unicode_general_category_t c) { return c == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER; }
bool Sticks(hb_unicode_general_category_t c) {
  // Marks and format characters (joiners, variation selectors) belong to the character before.
  return c == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || c == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         c == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}
bool Neutral(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

}  // namespace

struct Font::Impl {
  std::unique_ptr<Face> own;
  std::vector<Face*> chain;  // own first, then the fallbacks
  mutable std::unordered_map<uint32_t, int> faceOf;
  mutable std::unordered_map<std::u32string, std::unique_ptr<Shaped>> shaped;
  bool ok() const { return own != nullptr; }
  Face& primary() const { return *own; }

  int FaceFor(uint32_t cp) const {
    if (!ok()) return -1;
    auto it = faceOf.find(cp);
    if (it != faceOf.end()) return it->second;
    int found = -1;
    for (size_t i = 0; i < chain.size() && found < 0; ++i)
      if (chain[i]->GlyphOf(cp) != 0) found = int(i);
    faceOf.emplace(cp, found);
    return found;
  }

  const Shaped& Shape(const std::u32string& key) const;
};

const Shaped& Font::Impl::Shape(const std::u32string& key) const {
  if (auto it = shaped.find(key); it != shaped.end()) return *it->second;
  if (shaped.size() >= 2048) shaped.clear();  // texts that came and went (counters, timers)
  auto out = std::make_unique<Shaped>();
  Shaped& sh = *out;
  sh.cps.assign(key.begin(), key.end());
  const size_t n = sh.cps.size();
  sh.advance.assign(n, 0);
  sh.clusterStart.assign(n, true);
  if (!ok()) {
    // Measured with a fixed advance, never drawn.
    ShapedRun run{0, n, 0, {}};
    for (size_t i = 0; i < n; ++i) {
      sh.advance[i] = 0.55f;
      run.glyphs.push_back({0, -1, uint32_t(i), 0.55f, 0, 0});
    }
    sh.runs.push_back(std::move(run));
    return *shaped.emplace(key, std::move(out)).first->second;
  }
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> script(n);
  std::vector<hb_unicode_general_category_t> cat(n);
  for (size_t i = 0; i < n; ++i) {
    script[i] = hb_unicode_script(uf, sh.cps[i]);
    cat[i] = hb_unicode_general_category(uf, sh.cps[i]);
  }
  // Neutral characters (spaces, punctuation, digits, marks) take the script before them, or the
  // first one after at the start.
  hb_script_t first = HB_SCRIPT_COMMON;
  for (size_t i = 0; i < n && first == HB_SCRIPT_COMMON; ++i)
    if (!Neutral(script[i])) first = script[i];
  for (size_t i = 0; i < n; ++i)
    if (Neutral(script[i])) script[i] = i ? script[i - 1] : first;
  const auto rtlScript = [](hb_script_t s) { return hb_script_get_horizontal_direction(s) == HB_DIRECTION_RTL; };
  sh.rtl = rtlScript(first);
  // Levels: the paragraph's base, one more for the other direction; digits always left to right.
  std::vector<int> level(n);
  for (size_t i = 0; i < n; ++i) {
    bool rtl = rtlScript(script[i]);
    if (IsDigit(cat[i])) rtl = false;
    // A separator between two digits stays in the number ("1.5", "10,000").
    if (i > 0 && i + 1 < n && IsDigit(cat[i - 1]) && IsDigit(cat[i + 1]) &&
        (sh.cps[i] == '.' || sh.cps[i] == ',' || sh.cps[i] == ':'))
      rtl = false;
    level[i] = sh.rtl ? (rtl ? 1 : 2) : (rtl ? 1 : 0);
  }
  // Faces: the first of the chain with the glyph; marks, joiners and punctuation stay in the face
  // of the character before when it has them, so a run is not cut for them.
  std::vector<int> face(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t cp = sh.cps[i];
    const bool follow = Sticks(cat[i]) || hb_unicode_script(uf, cp) == HB_SCRIPT_COMMON;
    if (i > 0 && follow && chain[size_t(face[i - 1])]->GlyphOf(cp) != 0) {
      face[i] = face[i - 1];
      continue;
    }
    const int f = FaceFor(cp);
    face[i] = f >= 0 ? f : (i > 0 ? face[i - 1] : 0);  // nobody has it: the missing-glyph box
  }
  hb_buffer_t* buf = hb_buffer_create();
  std::vector<bool> hasGlyph(n, false);
  for (size_t b = 0; b < n;) {
    size_t e = b + 1;
    while (e < n && face[e] == face[b] && level[e] == level[b] && script[e] == script[b]) ++e;
    ShapedRun run{b, e, level[b], {}};
    Face& fc = *chain[size_t(face[b])];
    hb_buffer_clear_contents(buf);
    // The whole paragraph is context, so letters at a run's edge still join.
    hb_buffer_add_codepoints(buf, sh.cps.data(), int(n), unsigned(b), int(e - b));
    hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, script[b]);
    hb_buffer_set_language(buf, hb_language_get_default());
    hb_shape(fc.hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.glyphs.reserve(count);
    for (unsigned g = 0; g < count; ++g) {
      const uint32_t cl = std::min<uint32_t>(info[g].cluster, uint32_t(n - 1));
      ShapedGlyph sg{info[g].codepoint, face[b], cl, float(pos[g].x_advance) / fc.upem, float(pos[g].x_offset) / fc.upem,
                     float(pos[g].y_offset) / fc.upem};
      sh.advance[cl] += sg.advance;
      hasGlyph[cl] = true;
      run.glyphs.push_back(sg);
    }
    sh.runs.push_back(std::move(run));
    b = e;
  }
  hb_buffer_destroy(buf);
  for (size_t i = 0; i < n; ++i) sh.clusterStart[i] = hasGlyph[i];
  return *shaped.emplace(key, std::move(out)).first->second;
}

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::string& file) {
  auto f = std::make_unique<Font>();
  f->SetName(std::filesystem::path(file).stem().string());
  std::string why;
  Impl& m = *f->impl_;
  m.own = OpenFace(file, why);
  if (!m.own) {
    Log::Error(Str("font '", file, "' ", why, "; text is measured but not drawn"));
    return f;
  }
  m.chain.push_back(m.own.get());
  for (Face* fb : Fallbacks(m.own->bold()))
    if (fb->file != file) m.chain.push_back(fb);
  return f;
}

Font* Font::Default(bool bold) {
  static std::unique_ptr<Font> regular, heavy;
  std::unique_ptr<Font>& slot = bold ? heavy : regular;
  if (!slot) slot = FromFile(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return slot.get();
}

bool Font::valid() const { return impl_->ok(); }
float Font::Ascent(float px) const { return impl_->ok() ? impl_->primary().ascent * px : px * 0.8f; }
float Font::Descent(float px) const { return impl_->ok() ? impl_->primary().descent * px : -px * 0.2f; }
float Font::LineHeight(float px) const {
  if (!impl_->ok()) return px * 1.2f;
  const Face& f = impl_->primary();
  return (f.ascent - f.descent + f.lineGap) * px;
}

float Font::Advance(uint32_t cp, float px) const {
  if (!impl_->ok()) return px * 0.55f;
  const int fi = std::max(impl_->FaceFor(cp), 0);
  const Face& f = *impl_->chain[size_t(fi)];
  return float(hb_font_get_glyph_h_advance(f.hb, f.GlyphOf(cp))) / f.upem * px;
}

float Font::Kerning(uint32_t a, uint32_t b, float px) const {
  if (!impl_->ok()) return 0;
  const Shaped& pair = impl_->Shape(std::u32string{char32_t(a), char32_t(b)});
  return (pair.advance[0] + pair.advance[1]) * px - Advance(a, px) - Advance(b, px);
}

size_t Font::FaceCount() const { return impl_->chain.size(); }
const std::string& Font::FaceFile(size_t face) const {
  static const std::string none;
  return face < impl_->chain.size() ? impl_->chain[face]->file : none;
}
int Font::FaceFor(uint32_t cp) const { return impl_->FaceFor(cp); }

const Font::Glyph& Font::GetShapedGlyph(int face, uint32_t glyphId, int pxSize) {
  static const Glyph empty;
  if (face < 0 || size_t(face) >= impl_->chain.size()) return empty;
  return impl_->chain[size_t(face)]->Raster(glyphId, std::clamp(pxSize, 4, 256));
}

const Font::Glyph& Font::GetGlyph(uint32_t cp, int pxSize) {
  const int fi = impl_->ok() ? std::max(impl_->FaceFor(cp), 0) : -1;
  return GetShapedGlyph(fi, fi < 0 ? 0 : impl_->chain[size_t(fi)]->GlyphOf(cp), pxSize);
}

size_t Font::AtlasPageCount() { return SharedAtlas().pages.size(); }

// ---- layout -----------------------------------------------------------------------------------

struct FontInternals {
  static const Font::Impl& Of(const Font& f) { return *f.impl_; }
};

namespace {

// Code points of the text split into paragraphs at line feeds; carriage returns dropped, tabs as spaces.
std::vector<std::u32string> Paragraphs(std::string_view utf8) {
  std::vector<std::u32string> out(1);
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = DecodeUtf8(utf8, i);
    if (cp == '\r') continue;
    if (cp == '\n') out.emplace_back();
    else out.back().push_back(cp == '\t' ? U' ' : char32_t(cp));
  }
  return out;
}

struct Line {
  const Shaped* para = nullptr;
  size_t begin = 0, end = 0;  // code points, trailing spaces left out
  float width = 0;
};

// Breaks a shaped paragraph into lines of at most `width` (when wrapping), at the last space
// before the overflow, or anywhere in a word wider than the line (which is then reported as not
// fitting).
void BreakLines(const Shaped& sh, float px, bool wrap, float width, std::vector<Line>& lines, bool& fits) {
  const size_t n = sh.cps.size();
  const auto close = [&](size_t b, size_t e) {
    while (e > b && sh.cps[e - 1] == ' ') --e;
    float w = 0;
    for (size_t k = b; k < e; ++k) w += sh.advance[k] * px;
    lines.push_back({&sh, b, e, w});
  };
  size_t start = 0, lastSpace = SIZE_MAX;
  float x = 0;
  for (size_t i = 0; i < n; ++i) {
    const float adv = sh.advance[i] * px;
    if (wrap && sh.cps[i] != ' ' && sh.clusterStart[i] && i > start && x + adv > width + 1e-3f) {
      if (lastSpace != SIZE_MAX) {
        close(start, lastSpace);
        start = lastSpace + 1;
        x = 0;
        for (size_t k = start; k < i; ++k) x += sh.advance[k] * px;
      } else {
        close(start, i);
        start = i;
        x = 0;
        fits = false;
      }
      lastSpace = SIZE_MAX;
    }
    if (sh.cps[i] == ' ') lastSpace = i;
    x += adv;
  }
  close(start, n);
}

// Places a line's glyphs left to right from x = 0: the runs it covers, reordered by level (the
// highest levels reversed first), each run's glyphs already in screen order.
void PlaceLine(const Line& l, float px, float ox, float baseline, std::vector<PlacedGlyph>& out) {
  std::vector<const ShapedRun*> runs;
  int maxLevel = 0, minOdd = 99;
  for (const ShapedRun& r : l.para->runs)
    if (r.end > l.begin && r.begin < l.end) {
      runs.push_back(&r);
      maxLevel = std::max(maxLevel, r.level);
      if (r.level & 1) minOdd = std::min(minOdd, r.level);
    }
  // A right-to-left paragraph is level 1 even on a line that holds only left-to-right runs.
  const int lowest = l.para->rtl ? 1 : minOdd;
  for (int lv = maxLevel; lv >= lowest; --lv)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i]->level < lv) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j]->level >= lv) ++j;
      std::reverse(runs.begin() + long(i), runs.begin() + long(j));
      i = j;
    }
  float x = 0;
  for (const ShapedRun* r : runs)
    for (const ShapedGlyph& g : r->glyphs) {
      if (g.cluster < l.begin || g.cluster >= l.end) continue;
      out.push_back({l.para->cps[g.cluster], g.id, g.face, {ox + x + g.dx * px, baseline + g.dy * px}});
      x += g.advance * px;
    }
}

// Wraps and places at one size; returns false when the text does not fit (for best fit).
bool Place(const std::vector<const Shaped*>& paras, const Font& font, const Rect& rect, const TextSettings& s, float px,
           TextLayout& out) {
  const bool wrap = s.horizontalOverflow == HorizontalOverflow::Wrap && rect.width > 0;
  std::vector<Line> lines;
  bool fits = true;
  for (const Shaped* p : paras) BreakLines(*p, px, wrap, rect.width, lines, fits);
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
  const float fy = AnchorFromTop(s.alignment);
  const float top = rect.y + rect.height - (rect.height - blockH) * fy;
  float maxW = 0;
  for (size_t li = 0; li < keep; ++li) {
    const Line& l = lines[li];
    maxW = std::max(maxW, l.width);
    float fx = AnchorX(s.alignment);
    if (l.para->rtl && fx == 0) fx = 1;  // a right-to-left paragraph starts from the right
    PlaceLine(l, px, rect.x + (rect.width - l.width) * fx, top - ascent - float(li) * lineH, out.glyphs);
  }
  out.size = {maxW, blockH};
  return fits;
}

}  // namespace

float Font::MeasureText(std::string_view utf8, float px) const {
  float best = 0;
  for (const std::u32string& p : Paragraphs(utf8)) {
    const Shaped& sh = impl_->Shape(p);
    float w = 0;
    for (float a : sh.advance) w += a * px;
    best = std::max(best, w);
  }
  return best;
}

TextLayout LayoutText(const Font& font, std::string_view utf8, const Rect& rect, const TextSettings& s) {
  std::vector<const Shaped*> paras;
  const std::vector<std::u32string> texts = Paragraphs(utf8);
  paras.reserve(texts.size());
  for (const std::u32string& p : texts) paras.push_back(&FontInternals::Of(font).Shape(p));
  TextLayout out;
  if (!s.bestFit) {
    Place(paras, font, rect, s, std::max(s.fontSize, 0.0f), out);
    return out;
  }
  // Largest whole size in [minSize, maxSize] that fits.
  int lo = int(std::floor(std::max(1.0f, s.minSize))), hi = int(std::floor(std::max(s.maxSize, s.minSize)));
  int best = lo;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TextLayout probe;
    if (Place(paras, font, rect, s, float(mid), probe)) best = mid, lo = mid + 1;
    else hi = mid - 1;
  }
  Place(paras, font, rect, s, float(best), out);
  return out;
}

int GlyphRasterSize(float fontSize, float pixelsPerUnit) {
  return std::clamp(int(std::lround(fontSize * std::max(pixelsPerUnit, 1e-3f))), 4, 256);
}

void AppendGlyphs(UIMesh& mesh, Font& font, const TextLayout& layout, const Color& color, float pixelsPerUnit) {
  if (!font.valid() || layout.fontSize <= 0) return;
  const int raster = GlyphRasterSize(layout.fontSize, pixelsPerUnit);
  const float k = layout.fontSize / float(raster);
  for (const PlacedGlyph& pg : layout.glyphs) {
    const Font::Glyph& g = font.GetShapedGlyph(pg.face, pg.glyph, raster);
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
