#include "engine/render/Draw2D.h"

namespace sc {

namespace {
std::vector<Quad2D>& Q() {
  static std::vector<Quad2D> q;
  return q;
}
}  // namespace

void Draw2D::Submit(const Quad2D& q) { Q().push_back(q); }

void Draw2D::Rect(const Vec4& r, const Color& c, const Texture* tex, const Vec4& uv) {
  Quad2D q;
  q.corners[0] = {r.x, r.y};
  q.corners[1] = {r.x + r.z, r.y};
  q.corners[2] = {r.x + r.z, r.y + r.w};
  q.corners[3] = {r.x, r.y + r.w};
  // uv rect is (u0, v0, u1, v1) with v measured from the top of the texture.
  q.uvs[0] = {uv.x, uv.w};
  q.uvs[1] = {uv.z, uv.w};
  q.uvs[2] = {uv.z, uv.y};
  q.uvs[3] = {uv.x, uv.y};
  q.color = c;
  q.texture = tex;
  Q().push_back(q);
}

const std::vector<Quad2D>& Draw2D::Queued() { return Q(); }
void Draw2D::Clear() { Q().clear(); }

}  // namespace sc
