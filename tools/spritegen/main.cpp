// spritegen LIST.json OUTDIR — draws each sprite of the list as an anti-aliased RGBA PNG
// OUTDIR/<name>.png. Shapes are signed distance functions sampled at pixel centres, so the
// output is the same on every run and machine. Bad entries are reported and skipped; the exit
// code is 1 when any entry was bad, so the build shows it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using Json = nlohmann::json;
constexpr float kPi = 3.14159265358979f;

// A point or offset in pixels, with y pointing up in all shape code; Canvas::Fill does the flip.
struct V2 {
  float x = 0, y = 0;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }

// Straight alpha: the colour is not multiplied by a. The default is opaque white.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
bool ParseColor(const Json& j, Rgba& c) {
  // c is assigned only on success, so a refused value leaves the caller's default in place.
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Seven characters give three rounds and nine give four, so without an alpha pair v[3] stays
    // 255. "#ff8000" becomes 1, 0.502, 0 with alpha 1.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
      if (std::sscanf(s.c_str() + 1 + i * 2, "%2x", &v[i]) != 1) return false;
    c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      // Numbers outside 0..1 are accepted here and clamped by Canvas::Write after blending.
      f[i] = j[i].get<float>();
    }
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
  return false;
}

// ---- distance functions (pixels; negative inside) -------------------------------------------

float Circle(V2 p, V2 c, float r) { return Len(p - c) - r; }
// The band reaches half to either side of radius r, so its full width is twice half.
float Ring(V2 p, V2 c, float r, float half) { return std::fabs(Len(p - c) - r) - half; }
// halfSize includes the rounded corners. The point is measured against a box shrunk by radius, and
// the result is grown by it again. With halfSize 10 and radius 4, a point 12 right of the centre
// has q = (6, -6), so the distance is 6 - 4 = 2, outside.
float RoundBox(V2 p, V2 c, V2 halfSize, float radius) {
  V2 q{std::fabs(p.x - c.x) - halfSize.x + radius, std::fabs(p.y - c.y) - halfSize.y + radius};
  V2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  // The first term is the distance outside the shrunk box; the second takes over inside it, where
  // m is zero.
  return Len(m) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
float Segment(V2 p, V2 a, V2 b, float half) {
  V2 pa = p - a, ba = b - a;
  // Position of the nearest point along the segment, held between the ends, which gives round
  // caps. The small floor keeps equal end points from dividing by zero; the shape is then a disk.
  float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return Len(pa - ba * h) - half;
}
// The outline closes from the last vertex to the first and may run either way round. It needs at
// least one vertex, and neighbouring vertices must differ because their squared distance is a
// divisor.
float Polygon(V2 p, const std::vector<V2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    V2 e = v[j] - v[i], w = p - v[i];
    V2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    // Keeps the smallest squared distance over the edges, so one square root at the end is enough.
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // The sign flips whenever an edge crosses the horizontal line through p on one side of it. An
    // odd number of flips means inside, so s ends at -1.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Arc of a ring from angle a0 to a1 (radians, counter-clockwise).
float Arc(V2 p, V2 c, float r, float half, float a0, float a1) {
  V2 d = p - c;
  // atan2 gives -pi..pi, so the angle is raised by whole turns until it is at least a0. With a0 =
  // -0.75 pi and a1 = 0.9 pi, an angle of -0.9 pi becomes 1.1 pi and lands in the gap.
  float a = std::atan2(d.y, d.x);
  while (a < a0) a += 2 * kPi;
  if (a <= a1) return Ring(p, c, r, half);
  // In the gap the nearest part is one of the two ends, which gives the stroke round caps.
  V2 e0 = c + V2{std::cos(a0), std::sin(a0)} * r, e1 = c + V2{std::cos(a1), std::sin(a1)} * r;
  return std::min(Len(p - e0), Len(p - e1)) - half;
}

// Picks the spell pattern. A fixed hash keeps a glyph the same wherever the tool is built.
uint32_t Fnv(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
  return h;
}

// ---- canvas ----------------------------------------------------------------------------------

struct Canvas {
  // Pixels are stored row by row from the top, the order the PNG writer expects. They start white
  // with alpha 0, so areas no shape touches are written as transparent white.
  int w, h;
  std::vector<Rgba> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), Rgba{1, 1, 1, 0}) {}
  // Paints colour c where sdf < 0, with a one-pixel anti-aliased edge ("over" blending).
  void Fill(const std::function<float(V2)>& sdf, Rgba c) {
    // Calls sdf once for each pixel of the image, so the cost grows with both the image size and
    // the work inside the shape function.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // y up, so shapes read the same way as in the UI.
        V2 p{float(x) + 0.5f, float(h - 1 - y) + 0.5f};
        // Coverage is full at half a pixel inside the edge, one half on it and zero at half a
        // pixel outside. This holds only if sdf returns pixels, so shapes must scale their values
        // accordingly.
        float cov = std::clamp(0.5f - sdf(p), 0.0f, 1.0f) * c.a;
        // Besides saving work, this keeps a above zero for the divisions below.
        if (cov <= 0) continue;
        Rgba& d = px[size_t(y) * size_t(w) + size_t(x)];
        float a = cov + d.a * (1 - cov);
        // Colours are weighted by alpha and divided by the combined alpha. Half coverage over an
        // empty pixel keeps the pure new colour at alpha 0.5; over an opaque pixel it gives the
        // average of both at alpha 1.
        d.r = (c.r * cov + d.r * d.a * (1 - cov)) / a;
        d.g = (c.g * cov + d.g * d.a * (1 - cov)) / a;
        d.b = (c.b * cov + d.b * d.a * (1 - cov)) / a;
        d.a = a;
      }
  }
  bool Write(const std::string& file) const {
    std::vector<uint8_t> out(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      // Clamping comes before rounding because list colours may lie outside 0..1, and the cast to
      // a byte would wrap.
      out[i * 4 + 0] = uint8_t(std::lround(std::clamp(px[i].r, 0.0f, 1.0f) * 255));
      out[i * 4 + 1] = uint8_t(std::lround(std::clamp(px[i].g, 0.0f, 1.0f) * 255));
      out[i * 4 + 2] = uint8_t(std::lround(std::clamp(px[i].b, 0.0f, 1.0f) * 255));
      out[i * 4 + 3] = uint8_t(std::lround(std::clamp(px[i].a, 0.0f, 1.0f) * 255));
    }
    // The last argument is the length of a row in bytes. The writer returns 0 on failure.
    return stbi_write_png(file.c_str(), w, h, 4, out.data(), w * 4) != 0;
  }
};

// The initial values double as the defaults for keys the list leaves out; main reads the JSON over
// them.
struct Entry {
  std::string name, shape;
  int w = 128, h = 128;
  Rgba color, accent{0.2f, 0.2f, 0.25f, 1};
  float thickness = 0.12f;  // fraction of the size, for rings and strokes
  float radius = 0.25f;     // fraction of the smaller side, for rounded boxes
  std::string icon;         // spell icons: the name the pattern is drawn from
  std::vector<Rgba> bands;  // flags: equal stripes, top to bottom or left to right
  bool vertical = false;    // flags: stripes side by side
  std::string emblem;       // flags: "cross" (crossed bands over the field), "diamond" (a rhombus and a disk)
};

// Draws one entry; false for an unknown shape.
bool Draw(const Entry& e, Canvas& cv) {
  // S, the smaller side, scales most shapes, so a wide image does not stretch them; the rounded
  // box, stripes, ripples and flags use W and H as well. Fills are painted in order, so a later
  // one covers an earlier one.
  const float W = float(e.w), H = float(e.h), S = std::min(W, H);
  const V2 c{W / 2, H / 2};
  const float pad = 2;  // keep anti-aliased edges inside the image
  const float R = S / 2 - pad;
  const std::string& s = e.shape;
  if (s == "circle") {
    cv.Fill([&](V2 p) { return Circle(p, c, R); }, e.color);
  } else if (s == "point") {
    cv.Fill([&](V2 p) { return Circle(p, c, R); }, e.accent);
    // With the default thickness of 0.12 the inner disk has 76% of the radius, and the rest shows
    // as a rim in the accent colour.
    cv.Fill([&](V2 p) { return Circle(p, c, R * (1 - e.thickness * 2)); }, e.color);
  } else if (s == "disk") {
    cv.Fill([&](V2 p) { return Circle(p, c, R); }, e.color);
    cv.Fill([&](V2 p) { return Ring(p, c, R * 0.82f, S * 0.01f); }, e.accent);
  } else if (s == "ring") {
    // The centre line is pulled in by half the stroke so the outer edge stays at R. At 128 pixels
    // and thickness 0.12 the band runs from about 46.6 to 62.
    const float half = S * e.thickness / 2;
    cv.Fill([&](V2 p) { return Ring(p, c, R - half, half); }, e.color);
  } else if (s == "roundedRect") {
    const float rr = e.radius * S;
    cv.Fill([&](V2 p) { return RoundBox(p, c, {W / 2 - pad, H / 2 - pad}, rr); }, e.accent);
    // The inner box shrinks by the border width, and so does its corner radius, which keeps the
    // border equally wide round the corners. The floor of 0 covers borders wider than the radius.
    const float inset = S * e.thickness * 0.5f;
    cv.Fill([&](V2 p) { return RoundBox(p, c, {W / 2 - pad - inset, H / 2 - pad - inset}, std::max(rr - inset, 0.0f)); }, e.color);
  } else if (s == "coin") {
    // Painted from the outside in: rim, face, an engraved ring and an upright bar in the middle.
    cv.Fill([&](V2 p) { return Circle(p, c, R); }, e.accent);
    cv.Fill([&](V2 p) { return Circle(p, c, R * 0.86f); }, e.color);
    cv.Fill([&](V2 p) { return Ring(p, c, R * 0.62f, S * 0.035f); }, e.accent);
    cv.Fill([&](V2 p) { return RoundBox(p, c, {S * 0.07f, S * 0.2f}, S * 0.05f); }, e.accent);
  } else if (s == "heart") {
    // Two disks and a triangle.
    const float r = R * 0.5f;
    const V2 l{c.x - r * 0.95f, c.y + r * 0.45f}, rr{c.x + r * 0.95f, c.y + r * 0.45f};
    const std::vector<V2> tri{{c.x - R * 0.93f, c.y + r * 0.25f}, {c.x, c.y - R * 0.9f}, {c.x + R * 0.93f, c.y + r * 0.25f}};
    // The minimum of several distances is their union. Filling the parts separately would blend a
    // translucent colour twice where they overlap.
    cv.Fill([&](V2 p) { return std::min({Circle(p, l, r), Circle(p, rr, r), Polygon(p, tri)}); }, e.color);
  } else if (s == "star") {
    std::vector<V2> v;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart, starting at the top, with the odd ones pulled in to 42% to
      // form the notches.
      const float a = kPi / 2 + float(i) * kPi / 5, rad = (i % 2) ? R * 0.42f : R;
      v.push_back({c.x + std::cos(a) * rad, c.y + std::sin(a) * rad});
    }
    cv.Fill([&](V2 p) { return Polygon(p, v); }, e.color);
  } else if (s == "lock") {
    const float t = S * 0.06f;
    cv.Fill([&](V2 p) { return Arc(p, {c.x, c.y + S * 0.08f}, S * 0.22f, t, 0, kPi); }, e.accent);
    cv.Fill([&](V2 p) { return Segment(p, {c.x - S * 0.22f, c.y + S * 0.08f}, {c.x - S * 0.22f, c.y - S * 0.05f}, t); }, e.accent);
    cv.Fill([&](V2 p) { return Segment(p, {c.x + S * 0.22f, c.y + S * 0.08f}, {c.x + S * 0.22f, c.y - S * 0.05f}, t); }, e.accent);
    // Painted after the shackle: the body's top edge lies at c.y + 0.09 S and covers the lower
    // ends of the arc and both legs.
    cv.Fill([&](V2 p) { return RoundBox(p, {c.x, c.y - S * 0.17f}, {S * 0.34f, S * 0.26f}, S * 0.06f); }, e.color);
    // The keyhole, a disk joined with a short stroke below it.
    cv.Fill([&](V2 p) { return std::min(Circle(p, {c.x, c.y - S * 0.13f}, S * 0.06f), Segment(p, {c.x, c.y - S * 0.13f}, {c.x, c.y - S * 0.28f}, S * 0.03f)); }, e.accent);
  } else if (s == "hourglass") {
    // The two triangles share the centre point, which forms the neck.
    const std::vector<V2> top{{c.x - R * 0.6f, c.y + R * 0.85f}, {c.x + R * 0.6f, c.y + R * 0.85f}, {c.x, c.y}};
    const std::vector<V2> bot{{c.x, c.y}, {c.x + R * 0.6f, c.y - R * 0.85f}, {c.x - R * 0.6f, c.y - R * 0.85f}};
    cv.Fill([&](V2 p) { return std::min(Polygon(p, top), Polygon(p, bot)); }, e.color);
    cv.Fill([&](V2 p) { return std::min(Segment(p, {c.x - R * 0.75f, c.y + R * 0.9f}, {c.x + R * 0.75f, c.y + R * 0.9f}, S * 0.04f),
                                        Segment(p, {c.x - R * 0.75f, c.y - R * 0.9f}, {c.x + R * 0.75f, c.y - R * 0.9f}, S * 0.04f)); }, e.accent);
  } else if (s == "return") {
    const float t = S * e.thickness / 2;
    // The arc runs counter-clockwise from -135 to 162 degrees and leaves the gap at the left.
    cv.Fill([&](V2 p) { return Arc(p, c, R * 0.6f, t, -kPi * 0.75f, kPi * 0.9f); }, e.color);
    // The point where the arc starts; the arrowhead is built around it and must move with the
    // arc's radius and start angle.
    const V2 tip{c.x + std::cos(-kPi * 0.75f) * R * 0.6f, c.y + std::sin(-kPi * 0.75f) * R * 0.6f};
    const std::vector<V2> head{{tip.x - R * 0.3f, tip.y + R * 0.05f}, {tip.x + R * 0.22f, tip.y - R * 0.25f}, {tip.x + R * 0.2f, tip.y + R * 0.35f}};
    cv.Fill([&](V2 p) { return Polygon(p, head); }, e.color);
  } else if (s == "stripes") {
    // Horizontal bands across the whole image (scrolled over surfaces: shimmering barriers).
    const int bands = std::max(2, int(std::lround(1 / std::max(e.thickness, 0.05f))));
    // The accent colour fills the image first and shows through between the bands. Outermost pixel
    // centres lie half a pixel inside the box, so the border gets full coverage.
    cv.Fill([&](V2 p) { return RoundBox(p, c, {W / 2, H / 2}, 0); }, e.accent);
    // Paints each second band, counted from the bottom because y points up. Thickness 0.12 gives 1
    // / 0.12, rounded to 8 bands, 4 of them coloured.
    for (int i = 0; i < bands; i += 2) {
      const float y0 = H * float(i) / float(bands), y1 = H * float(i + 1) / float(bands);
      cv.Fill([&](V2 p) { return RoundBox(p, {c.x, (y0 + y1) / 2}, {W / 2, (y1 - y0) / 2}, 0); }, e.color);
    }
  } else if (s == "spiral") {
    const float t = S * e.thickness / 2;
    // The curve is approximated by 60 short strokes: 60 * 0.22 = 13.2 radians, about 2.1 turns,
    // while the radius grows evenly to 85% of R. One fill over all strokes keeps the joints from
    // blending twice.
    cv.Fill([&](V2 p) {
      float d = 1e9f;
      V2 prev = c;
      for (int i = 1; i <= 60; ++i) {
        const float a = float(i) * 0.22f, rad = R * 0.85f * float(i) / 60;
        const V2 q{c.x + std::cos(a) * rad, c.y + std::sin(a) * rad};
        d = std::min(d, Segment(p, prev, q, t));
        prev = q;
      }
      return d;
    }, e.color);
  } else if (s == "ripples") {
    // Tileable water: a filled square with wavy highlight bands. Every frequency is a whole
    // number of periods across the image, so the pattern repeats seamlessly when scrolled.
    cv.Fill([&](V2 p) { return std::max(std::abs(p.x - c.x) - W / 2, std::abs(p.y - c.y) - H / 2); }, e.color);
    cv.Fill([&](V2 p) {
      const float u = p.x / W, v = p.y / H;
      // The factors 3, 2 and 5 must stay whole numbers, or the pattern would show a seam where
      // copies meet. The 1.3 only shifts one wave against the other.
      const float phase = 3 * v + 0.18f * std::sin(2 * kPi * 2 * u) + 0.06f * std::sin(2 * kPi * 5 * u + 1.3f);
      const float f = phase - std::floor(phase);  // 0..1 within a band
      // Bands are H / 3 high, so the factor turns a fraction of a band into pixels, as Fill
      // expects. With H = 128 and thickness 0.12, the highlight reaches about 5 pixels to either
      // side of a band's edge.
      return (0.5f - e.thickness - std::abs(f - 0.5f)) * H / 3;  // negative near a band's edge
    }, e.accent);
  } else if (s == "flag") {
    const size_t n = std::max<size_t>(1, e.bands.size());
    // With no bands the field stays transparent and just the emblem, if there is one, is drawn.
    for (size_t i = 0; i < e.bands.size(); ++i) {
      const float k0 = float(i) / float(n), k1 = float(i + 1) / float(n);
      // The first stripe belongs at the top but y points up, hence the 1 - k. With three stripes
      // and H = 90, stripe 0 spans y from 60 to 90.
      const V2 lo = e.vertical ? V2{W * k0, 0} : V2{0, H * (1 - k1)};
      const V2 hi = e.vertical ? V2{W * k1, H} : V2{W, H * (1 - k0)};
      const V2 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
      // Each stripe is grown by half a pixel so that neighbours overlap. Two soft edges meeting on
      // the same line would otherwise let the transparent background through.
      cv.Fill([&](V2 p) { return RoundBox(p, mid, {half.x + 0.5f, half.y + 0.5f}, 0); }, e.bands[i]);
    }
    if (e.emblem == "cross") {
      // Diagonals, then the upright cross: white under the accent colour.
      const Rgba white{1, 1, 1, 1};
      // The same shape is drawn twice, wide in white and then narrow in the accent colour, which
      // leaves a white border. The upright cross follows and covers the middle of the diagonals.
      cv.Fill([&](V2 p) { return std::min(Segment(p, {0, 0}, {W, H}, S * 0.1f), Segment(p, {0, H}, {W, 0}, S * 0.1f)); }, white);
      cv.Fill([&](V2 p) { return std::min(Segment(p, {0, 0}, {W, H}, S * 0.035f), Segment(p, {0, H}, {W, 0}, S * 0.035f)); }, e.accent);
      cv.Fill([&](V2 p) { return std::min(RoundBox(p, c, {W, S * 0.16f}, 0), RoundBox(p, c, {S * 0.16f, H}, 0)); }, white);
      cv.Fill([&](V2 p) { return std::min(RoundBox(p, c, {W, S * 0.09f}, 0), RoundBox(p, c, {S * 0.09f, H}, 0)); }, e.accent);
    } else if (e.emblem == "diamond") {
      // The rhombus follows width and height separately, whereas the disk uses the smaller side
      // and stays round.
      const std::vector<V2> d{{c.x, H * 0.9f}, {W * 0.92f, c.y}, {c.x, H * 0.1f}, {W * 0.08f, c.y}};
      cv.Fill([&](V2 p) { return Polygon(p, d); }, e.color);
      cv.Fill([&](V2 p) { return Circle(p, c, S * 0.24f); }, e.accent);
    }
  } else if (s == "arrow") {
    // A chevron pointing right (mirror the image for left).
    const float t = S * e.thickness / 2;
    cv.Fill([&](V2 p) {
      // Both strokes end in the same point, where their round caps make a smooth tip.
      return std::min(Segment(p, {c.x - R * 0.3f, c.y + R * 0.6f}, {c.x + R * 0.35f, c.y}, t),
                      Segment(p, {c.x + R * 0.35f, c.y}, {c.x - R * 0.3f, c.y - R * 0.6f}, t));
    }, e.color);
  } else if (s == "video") {
    // The rewarded-ad mark: a screen with a play triangle.
    cv.Fill([&](V2 p) { return RoundBox(p, c, {R * 0.9f, R * 0.65f}, R * 0.18f); }, e.color);
    // The middle corner lies further from the centre than the left edge does, so the triangle
    // looks centred in the screen.
    const std::vector<V2> play{{c.x - R * 0.25f, c.y + R * 0.35f}, {c.x + R * 0.38f, c.y}, {c.x - R * 0.25f, c.y - R * 0.35f}};
    cv.Fill([&](V2 p) { return Polygon(p, play); }, e.accent);
  } else if (s == "horns") {
    // Two curved horns, the demon characters' mark.
    const std::vector<V2> l{{c.x - R * 0.75f, c.y - R * 0.6f}, {c.x - R * 0.2f, c.y - R * 0.6f}, {c.x - R * 0.85f, c.y + R * 0.9f}};
    // The mirror image of l about the vertical centre line; change both together.
    const std::vector<V2> r{{c.x + R * 0.75f, c.y - R * 0.6f}, {c.x + R * 0.2f, c.y - R * 0.6f}, {c.x + R * 0.85f, c.y + R * 0.9f}};
    cv.Fill([&](V2 p) { return std::min(Polygon(p, l), Polygon(p, r)); }, e.color);
  } else if (s == "spell") {
    // A hand-seal glyph: a stroke over a 3 × 3 grid, chosen from the icon name.
    const uint32_t h0 = Fnv(e.icon.empty() ? e.name : e.icon);
    cv.Fill([&](V2 p) { return Circle(p, c, R); }, e.accent);
    std::vector<V2> pts;
    uint32_t h = h0;
    std::vector<int> used;
    // Between 3 and 5 grid points, taken from the name's hash.
    const int count = 3 + int(h % 3);
    while (int(used.size()) < count) {
      // Unsigned overflow is wanted here and well defined. The generator runs through all 32-bit
      // states before it repeats, so the loop is sure to find enough different cells.
      h = h * 1103515245u + 12345u;
      // Uses the upper bits because the low bits of such a generator repeat after a few steps.
      const int cell = int((h >> 16) % 9);
      // A cell already on the path is skipped, so no stroke has zero length and the path has
      // exactly count points.
      if (std::find(used.begin(), used.end(), cell) != used.end()) continue;
      used.push_back(cell);
      // Column and row run from -1 to 1 in steps of half of R. Cell 5 is column 2, row 1, so it
      // lies at +0.5 R to the right on the centre line.
      pts.push_back({c.x + float(cell % 3 - 1) * R * 0.5f, c.y + float(cell / 3 - 1) * R * 0.5f});
    }
    const float t = S * e.thickness / 2;
    cv.Fill([&](V2 p) {
      float d = 1e9f;
      for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Segment(p, pts[i - 1], pts[i], t));
      return d;
    }, e.color);
    // Dots 1.6 times as wide as the stroke mark the stops of the path.
    cv.Fill([&](V2 p) {
      float d = 1e9f;
      for (const V2& q : pts) d = std::min(d, Circle(p, q, t * 1.6f));
      return d;
    }, e.color);
  } else {
    return false;
  }
  return true;
}

// Used for sprite names and for folders, so a folder is a single level below OUTDIR. The empty
// check comes first because n[0] needs a character.
bool ValidName(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos &&
         n.find("..") == std::string::npos && n[0] != '.';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: spritegen LIST.json OUTDIR\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  // With exceptions switched off, a syntax error yields a discarded value, which the next check
  // catches. The order of that check matters too: "sprites" is looked up only once the value is
  // known to be an object that has it.
  Json list = Json::parse(in, nullptr, false);
  if (!in || list.is_discarded() || !list.is_object() || !list.contains("sprites") || !list["sprites"].is_array()) {
    std::cerr << "spritegen: '" << argv[1] << "' is not a sprite list ({\"sprites\": [...]})\n";
    return 1;
  }
  const std::filesystem::path out = argv[2];
  std::error_code ec;
  // The error code is not looked at here; if the folder is missing, the writes below fail and are
  // counted.
  std::filesystem::create_directories(out, ec);
  int bad = 0, written = 0;
  size_t index = 0;
  for (const Json& j : list["sprites"]) {
    // Counts from 0 and includes refused entries, so the number matches the position in the list.
    const std::string where = "spritegen: entry " + std::to_string(index++);
    Entry e;
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("shape") || !j["shape"].is_string()) {
      std::cerr << where << ": needs a \"name\" and a \"shape\"\n";
      ++bad;
      continue;
    }
    e.name = j["name"].get<std::string>();
    e.shape = j["shape"].get<std::string>();
    if (!ValidName(e.name)) {
      std::cerr << where << ": refused name '" << e.name << "' (no '/', '\\', '..' or leading '.')\n";
      ++bad;
      continue;
    }
    // "size" sets both sides, and "width" or "height" overrides one of them.
    const int size = j.value("size", 128);
    e.w = j.value("width", size);
    e.h = j.value("height", size);
    e.thickness = j.value("thickness", e.thickness);
    e.radius = j.value("radius", e.radius);
    e.icon = j.value("icon", std::string());
    e.vertical = j.value("vertical", false);
    e.emblem = j.value("emblem", std::string());
    bool bandsOk = true;
    if (j.contains("bands") && j["bands"].is_array())
      for (const Json& b : j["bands"]) {
        Rgba c;
        // After the first bad colour the rest are no longer parsed. The default colours pushed for
        // them do no harm, because the whole entry is refused below.
        bandsOk = bandsOk && ParseColor(b, c);
        e.bands.push_back(c);
      }
    const std::string folder = j.value("folder", std::string());
    if (!bandsOk || (!folder.empty() && !ValidName(folder))) {
      std::cerr << where << " '" << e.name << "': bad \"bands\" colours or \"folder\" name\n";
      ++bad;
      continue;
    }
    // Must stay ahead of the Canvas, which allocates 16 bytes per pixel: 2048 by 2048 already
    // takes 64 MiB.
    if (e.w < 4 || e.h < 4 || e.w > 2048 || e.h > 2048) {
      std::cerr << where << " '" << e.name << "': size must be 4..2048\n";
      ++bad;
      continue;
    }
    // Colours are optional: without them the shape is opaque white with a dark accent.
    if ((j.contains("color") && !ParseColor(j["color"], e.color)) || (j.contains("accent") && !ParseColor(j["accent"], e.accent))) {
      std::cerr << where << " '" << e.name << "': colours are \"#rrggbb[aa]\" or [r, g, b(, a)]\n";
      ++bad;
      continue;
    }
    Canvas cv(e.w, e.h);
    // A shape is known to be unknown before anything is painted, so no file is written for it.
    if (!Draw(e, cv)) {
      std::cerr << where << " '" << e.name << "': unknown shape '" << e.shape << "'\n";
      ++bad;
      continue;
    }
    if (!folder.empty()) std::filesystem::create_directories(out / folder, ec);
    const std::string file = (folder.empty() ? out / (e.name + ".png") : out / folder / (e.name + ".png")).string();
    if (!cv.Write(file)) {
      std::cerr << "spritegen: could not write '" << file << "'\n";
      ++bad;
      continue;
    }
    ++written;
  }
  std::cout << "spritegen: " << written << " sprites in " << out.string() << "\n";
  // Good sprites have been written even when the code is 1.
  return bad ? 1 : 0;
}
