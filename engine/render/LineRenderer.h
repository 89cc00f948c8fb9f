#pragma once
// LineRenderer: a flat ribbon of `width` through two or more points, turned towards the camera.
// Points are in world space, or in the object's local space when useWorldSpace is false.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class LineRenderer : public Behaviour {
  SC_OBJECT(LineRenderer)
 public:
  std::vector<Vec3> positions;
  float width = 0.1f;
  Color color{1, 1, 1, 1};
  bool useWorldSpace = true;
  bool loop = false;       // joins the last point to the first
  bool additive = false;

  int positionCount() const { return int(positions.size()); }
  void SetPosition(int i, const Vec3& p);
  // World-space points as drawn.
  std::vector<Vec3> WorldPositions() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sc
