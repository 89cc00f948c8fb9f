#pragma once
// Camera: a perspective view from its object's transform (looking along +Z). Among the enabled
// cameras of active objects the one with the highest depth renders; Camera::main() is the
// enabled camera tagged "MainCamera"; among cameras of equal depth the main one renders.
// Screen coordinates are pixels, bottom-left origin.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sc {

class Camera : public Behaviour {
  SC_OBJECT(Camera)
 public:
  float fieldOfView = 60;       // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;              // higher renders (the cut-scene camera takes over this way)
  int cullingMask = ~0;

  static Camera* main();
  // The camera that renders this frame (highest depth), or null.
  static Camera* current();

  float aspect() const;         // screen width / height
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  // x, y in pixels; z the distance in front of the camera (negative: behind).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // A point at distance screen.z in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Ray ScreenPointToRay(const Vec2& screen) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;  // 0..1 across the screen

  // WorldToScreenPoint for many points: the camera's matrices taken once (they hold until the
  // camera, its transform or the screen changes).
  struct ScreenProjector {
    Mat4 viewProjection{1.0f};
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    float width = 0, height = 0;
    Vec3 ToViewport(const Vec3& world) const;
    Vec3 ToScreen(const Vec3& world) const;
  };
  ScreenProjector Projector() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sc
