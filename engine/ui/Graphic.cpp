/*
 * Turns UI graphics into textured quads in local canvas units and keeps them between frames.
 * Quads() compares the present inputs with the stored ones through MeshInputsChanged and calls
 * Populate only on a difference. For an Image, Populate hands the rect to PopulateRect, which
 * picks the filled, sliced or plain path and emits through UIMesh. Whatever PopulateRect reads
 * must also be in the key that MeshInputsChanged builds, or a change to it leaves old quads on
 * screen.
 */
#include "engine/ui/Graphic.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"

namespace sc::ui {

SC_REGISTER(Graphic, Behaviour) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

SC_REGISTER(Image, Graphic) {
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in templates
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

SC_REGISTER(Shadow, Behaviour) {
  t.Field("effectColor", &Shadow::effectColor);
  t.Field("effectDistance", &Shadow::effectDistance);
}

void UIMesh::Add(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& c, const Texture* tex) {
  Quad2D q;
  for (int i = 0; i < 4; ++i) {
    q.corners[i] = corners[i];
    q.uvs[i] = uvs[i];
  }
  q.color = c;
  q.texture = tex;
  quads.push_back(q);
}

// Corners run counter-clockwise from bottom-left with y up, so the first two take vBottom (uv.w)
// and the last two vTop (uv.y).
void UIMesh::AddRect(const Rect& r, const Vec4& uv, const Color& c, const Texture* tex) {
  const Vec2 cs[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vec2 us[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
  Add(cs, us, c, tex);
}

// Taking the absolute value makes winding irrelevant, and overlapping quads count twice. The
// triangles that Radial emits repeat their last corner, so their second half adds 0.
float UIMesh::Area() const {
  auto tri = [](Vec2 a, Vec2 b, Vec2 c) { return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)); };
  float a = 0;
  for (auto& q : quads) a += tri(q.corners[0], q.corners[1], q.corners[2]) + tri(q.corners[0], q.corners[2], q.corners[3]);
  return a;
}

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

Color Graphic::drawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

const std::vector<Quad2D>& Graphic::Quads() {
  // Both calls run: the check also records the inputs the quads are built from.
  if (MeshInputsChanged() || !meshBuilt_) {
    // Populate appends, so the old quads have to go first.
    mesh_.quads.clear();
    Populate(mesh_);
    meshBuilt_ = true;
  }
  return mesh_.quads;
}

// A missing RectTransform is keyed as a zero rect. That is consistent, since Populate emits
// nothing without one and PopulateRect emits nothing for an empty one.
bool Image::MeshInputsChanged() {
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  const Color c = drawColor();
  const Sprite* sp = sprite.get();
  const Texture* tex = sp ? sp->texture : nullptr;
  Vec4 uv{0, 0, 0, 0}, srect{0, 0, 0, 0}, border{0, 0, 0, 0};
  float ppu = 0;
  if (sp) {
    uv = tex ? sp->uv() : Vec4(0, 0, 1, 1);
    srect = sp->rect;
    border = sp->border;
    ppu = sp->pixelsPerUnit;
  }
  // The count must match meshKey_ in the header: 4 rect, 4 colour, 4 uv, 4 sprite rect, 4 border,
  // 1 pixels per unit and 6 image settings make 27.
  const std::array<float, 27> key{r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a,
                                  uv.x, uv.y, uv.z, uv.w, srect.x, srect.y, srect.z, srect.w,
                                  border.x, border.y, border.z, border.w, ppu,
                                  float(type), float(fillMethod), float(fillOrigin), fillAmount,
                                  fillClockwise ? 1.0f : 0.0f, preserveAspect ? 1.0f : 0.0f};
  // Bitwise, so that a NaN compares equal to itself and a changed zero sign still rebuilds.
  const bool changed = sp != keySprite_ || tex != keyTexture_ || std::memcmp(key.data(), meshKey_.data(), sizeof key) != 0;
  meshKey_ = key;
  keySprite_ = sp;
  keyTexture_ = tex;
  return changed;
}

void Image::Populate(UIMesh& mesh) {
  if (RectTransform* rt = rectTransform()) PopulateRect(mesh, rt->rect());
}

namespace {

// uv (u0, vTop, u1, vBottom) at a fraction of the rect (fy from the bottom).
Vec2 UvAt(const Vec4& uv, float fx, float fy) { return {uv.x + (uv.z - uv.x) * fx, uv.w + (uv.y - uv.w) * fy}; }

// Fans triangles out from the centre, one per started 45° sector. Within a sector the rect's
// border is a straight line, so one triangle covers it exactly. An amount of 0.3 sweeps 108° and
// gives three: 0 to 45, 45 to 90 and 90 to 108.
void Radial(UIMesh& mesh, const Rect& r, const Vec4& uv, float amount, int origin, bool clockwise, const Color& c, const Texture* tex) {
  static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  // Wraps any origin into 0..3, negatives included: -1 becomes 3 (left) and 5 becomes 1 (right).
  const float start = kStart[((origin % 4) + 4) % 4];
  const float sign = clockwise ? -1.0f : 1.0f;
  const float total = 360.0f * amount;
  // A point of the rect's border in the direction `deg`, measured in the unit square so that
  // every 45° boundary falls on a corner or an edge middle.
  auto at = [&](float deg, Vec2& frac) {
    const float a = deg * math::kDeg2Rad;
    Vec2 d{std::cos(a), std::sin(a)};
    // Dividing by the larger component pushes the unit vector out to the square's edge: 45° goes
    // from about (0.71, 0.71) to (1, 1). That component is at least about 0.71, so it is never
    // zero.
    d /= std::max(std::fabs(d.x), std::fabs(d.y));
    frac = {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y};
  };
  const Vec2 cf{0.5f, 0.5f};
  for (int k = 0; k < 8; ++k) {
    const float s = 45.0f * float(k);
    if (s >= total) break;
    const float e = std::min(45.0f * float(k + 1), total);
    Vec2 fa, fb;
    at(start + sign * s, fa);
    at(start + sign * e, fb);
    auto pos = [&](Vec2 f) { return Vec2{r.x + f.x * r.width, r.y + f.y * r.height}; };
    // Triangle as a quad with its last corner repeated.
    const Vec2 cs[4] = {pos(cf), pos(fa), pos(fb), pos(fb)};
    const Vec2 us[4] = {UvAt(uv, cf.x, cf.y), UvAt(uv, fa.x, fa.y), UvAt(uv, fb.x, fb.y), UvAt(uv, fb.x, fb.y)};
    mesh.Add(cs, us, c, tex);
  }
}

}  // namespace

void Image::PopulateRect(UIMesh& mesh, const Rect& rIn) {
  Sprite* sp = sprite.get();
  const Texture* tex = sp && sp->texture ? sp->texture : nullptr;
  const Vec4 uv = tex ? sp->uv() : Vec4(0, 0, 1, 1);
  const Color c = drawColor();
  Rect r = rIn;
  if (r.width <= 0 || r.height <= 0) return;
  // Shrinks the rect around its centre to the sprite's proportions. A 200x100 sprite in a 300x100
  // rect has aspect 2 against 3, so the width becomes 200 and x moves by 50.
  if (preserveAspect && tex && sp->rect.z > 0 && sp->rect.w > 0 && type != ImageType::Sliced) {
    const float aspect = sp->rect.z / sp->rect.w;
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  if (type == ImageType::Filled) {
    // fillAmount is a public field that can be set without SetFillAmount, so it is clamped again
    // here.
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Radial360) {
      Radial(mesh, r, uv, f, fillOrigin, fillClockwise, c, tex);
      return;
    }
    // A straight fill crops the texture instead of squeezing it, so the uv fractions follow the
    // kept part. With width 200, f = 0.25 and origin 1, the part is 50 wide, starts 150 in and
    // samples from 0.75 to 1.
    Rect part = r;
    float f0x = 0, f1x = 1, f0y = 0, f1y = 1;
    if (fillMethod == FillMethod::Horizontal) {
      part.width = r.width * f;
      if (fillOrigin == 1) part.x = r.x + r.width - part.width, f0x = 1 - f;
      else f1x = f;
    } else {
      part.height = r.height * f;
      if (fillOrigin == 1) part.y = r.y + r.height - part.height, f0y = 1 - f;
      else f1y = f;
    }
    const Vec2 a = UvAt(uv, f0x, f1y), b = UvAt(uv, f1x, f0y);  // top-left, bottom-right
    mesh.AddRect(part, {a.x, a.y, b.x, b.y}, c, tex);
    return;
  }
  if (type == ImageType::Sliced && tex) {
    // Border pixels become canvas units at 100 pixels per unit: a sprite with 200 halves its
    // borders, so 20 pixels take 10 units.
    const float unit = sp->pixelsPerUnit > 0 ? 100.0f / sp->pixelsPerUnit : 1.0f;
    float bl = sp->border.x * unit, bb = sp->border.y * unit, br = sp->border.z * unit, bt = sp->border.w * unit;
    if (bl + br + bb + bt > 0) {
      // Borders shrink together when the rect is smaller than they are.
      if (bl + br > r.width) {
        const float k = r.width / (bl + br);
        bl *= k, br *= k;
      }
      if (bb + bt > r.height) {
        const float k = r.height / (bb + bt);
        bb *= k, bt *= k;
      }
      const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
      const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
      // Texture fractions come from the unshrunk borders, so a border squeezed by a small rect
      // still shows its whole strip, only scaled down.
      const float sw = sp->rect.z > 0 ? sp->rect.z : 1, sh = sp->rect.w > 0 ? sp->rect.w : 1;
      const float fx[4] = {0, sp->border.x / sw, 1 - sp->border.z / sw, 1};
      const float fy[4] = {0, sp->border.y / sh, 1 - sp->border.w / sh, 1};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          // Zero-width borders, or a middle squeezed away by them, leave empty cells that need no
          // quad.
          if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
          const Vec2 a = UvAt(uv, fx[i], fy[j + 1]), b = UvAt(uv, fx[i + 1], fy[j]);
          mesh.AddRect({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {a.x, a.y, b.x, b.y}, c, tex);
        }
      return;
    }
  }
  // Reached by simple images, and by sliced ones that have no texture or no borders.
  mesh.AddRect(r, uv, c, tex);
}

}  // namespace sc::ui
