#pragma once
// Graphic: something the UI pass draws in the rect of its object (Image, Text) and, when
// `raycastTarget`, something the pointer can hit. Graphics build their quads in local canvas
// units (Populate); the UI pass maps them to the screen and queues them on Draw2D in drawing
// order: canvases by sort order, then depth first in sibling order, components in order.
//
// Image: a sprite (or a plain colour when none) drawn simple, nine-sliced by the sprite's
// borders, or filled: a fraction `fillAmount` of the rect, horizontally (origin 0 left, 1 right),
// vertically (0 bottom, 1 top) or radially over 360° (origin 0 bottom, 1 right, 2 top, 3 left;
// clockwise unless `fillClockwise` is false).
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEnums.h"

namespace sc::ui {

// Quads in local canvas units, as a graphic emits them.
struct UIMesh {
  std::vector<Quad2D> quads;
  void Add(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& c, const Texture* tex);
  // Axis-aligned rect with the matching part of uvRect (u0, vTop, u1, vBottom).
  void AddRect(const Rect& r, const Vec4& uvRect, const Color& c, const Texture* tex);
  // Sum of the quads' areas (two triangles each), for checks and tests.
  float Area() const;
};

class Graphic : public Behaviour {
  SC_OBJECT(Graphic)
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Multiplied into `color` when drawn; buttons tint their target graphic through it so code
  // that sets `color` keeps its own value.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  Color drawColor() const;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  // Adds the RectTransform a graphic needs when it has none.
  void Awake() override;
  // The graphic's quads for its current rect, in local canvas units.
  virtual void Populate(UIMesh& mesh) = 0;
  // What Populate gives now, built again only when something it reads changed (the UI pass
  // draws from it every frame).
  const std::vector<Quad2D>& Quads();

 protected:
  // Whether Populate would build other quads than at the last call of this (and remembers
  // what it compared for the next one).
  virtual bool MeshInputsChanged() = 0;

 private:
  Color tint_ = Color::White();
  UIMesh mesh_;
  bool meshBuilt_ = false;
};

class Image : public Graphic {
  SC_OBJECT(Image)
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;  // authored as "imageType"
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void SetFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }
  void Populate(UIMesh& mesh) override;
  // Geometry for an explicit rect (the rect transform's, usually).
  void PopulateRect(UIMesh& mesh, const Rect& r);

 protected:
  bool MeshInputsChanged() override;

 private:
  // Everything PopulateRect reads, as floats (pointers compared apart).
  std::array<float, 27> meshKey_{};
  const Sprite* keySprite_ = nullptr;
  const Texture* keyTexture_ = nullptr;
};

// Shadow: the graphics of its object drawn once more underneath, offset by `effectDistance`
// (canvas units, y up) in `effectColor` (its alpha times the graphic's).
class Shadow : public Behaviour {
  SC_OBJECT(Shadow)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{6, -6};
};

}  // namespace sc::ui
