/*
 * Turns a camera's fields and transform into view and projection matrices, and converts points
 * between world space and screen pixels. The enabled cameras sit in a shared list that the static
 * lookups search, so a disabled camera is never chosen. World-to-screen calls go through a
 * projector that snapshots the matrices and screen size, while the opposite direction rebuilds a
 * ray from the field of view and aspect. Both directions measure depth along the camera's forward
 * axis, which lets them undo each other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Registry.h"
#include "engine/render/Screen.h"

namespace sc {

SC_REGISTER(Camera, Behaviour) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
}

void Camera::OnEnable() { Enabled<Camera>::Add(this); }
void Camera::OnDisable() { Enabled<Camera>::Remove(this); }

Camera* Camera::main() {
  for (Camera* c : Enabled<Camera>::List())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

Camera* Camera::current() {
  Camera* best = nullptr;
  for (Camera* c : Enabled<Camera>::List()) {
    // Highest depth wins. On a tie the tagged camera replaces an untagged one, otherwise the
    // earlier in the list stays.
    if (!best || c->depth > best->depth || (c->depth == best->depth && c->CompareTag("MainCamera") && !best->CompareTag("MainCamera")))
      best = c;
  }
  return best;
}

float Camera::aspect() const { return float(Screen::width()) / float(std::max(1, Screen::height())); }

Mat4 Camera::viewMatrix() const {
  // The camera looks along +Z; GL looks along -Z, so the view mirrors Z.
  const Transform* t = transform();
  Mat4 rigid = glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
  // The inverse brings world points into camera space before Z is flipped: a point 5 units ahead
  // ends at z = -5. The object's scale is left out.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::projectionMatrix() const {
  // Keeps 0 < n < f, which the perspective division needs: near 0.3 with far 0.1 gives f = 0.3003.
  float n = std::max(1e-4f, nearClipPlane);
  float f = std::max(n * 1.001f, farClipPlane);
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

Camera::ScreenProjector Camera::Projector() const {
  ScreenProjector p;
  p.viewProjection = projectionMatrix() * viewMatrix();
  p.position = transform()->position();
  p.forward = transform()->forward();
  p.width = float(Screen::width());
  p.height = float(Screen::height());
  return p;
}

Vec3 Camera::ScreenProjector::ToViewport(const Vec3& world) const {
  Vec4 clip = viewProjection * Vec4(world, 1);
  float depthAlong = glm::dot(world - position, forward);
  // Behind the camera w is negative; dividing by |w| keeps x and y on the mirrored side
  // consistent with how far off-axis the point is.
  float w = std::abs(clip.w) < 1e-8f ? 1e-8f : std::abs(clip.w);
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depthAlong};
}

Vec3 Camera::ScreenProjector::ToScreen(const Vec3& world) const {
  const Vec3 v = ToViewport(world);
  return {v.x * width, v.y * height, v.z};
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return Projector().ToViewport(world); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return Projector().ToScreen(world); }

namespace {
// Direction in world space through a screen pixel, normalised so its forward component is 1.
Vec3 DirectionThrough(const Camera& c, const Vec2& screen) {
  // Maps pixels to -1..1: on a 1920-wide screen, x = 960 gives 0.
  float ndcX = screen.x / float(std::max(1, Screen::width())) * 2 - 1;
  float ndcY = screen.y / float(std::max(1, Screen::height())) * 2 - 1;
  float tanHalf = std::tan(glm::radians(std::clamp(c.fieldOfView, 1.0f, 179.0f)) * 0.5f);
  Vec3 local(ndcX * tanHalf * c.aspect(), ndcY * tanHalf, 1);
  return c.transform()->rotation() * local;
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  // The direction has forward component 1, so scaling it by screen.z reaches that depth, not that
  // straight-line distance.
  return transform()->position() + DirectionThrough(*this, {screen.x, screen.y}) * screen.z;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Vec3 d = DirectionThrough(*this, screen);
  return Ray(transform()->position() + d * nearClipPlane, d);
}

}  // namespace sc
