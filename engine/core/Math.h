#pragma once
// Math types of the engine: GLM vectors and quaternions, a colour, and the Euler convention
// of common engines (degrees, applied Z then X then Y; read back each in [0, 360)).
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  Vec4 vec() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
  static Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }

// Quaternion from Euler angles in degrees, Z-X-Y order (roll, then pitch, then yaw).
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) looks along `forward`, with `up` as the up hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up());
float Angle(const Quat& a, const Quat& b);         // degrees
float Angle(const Vec3& from, const Vec3& to);     // degrees, 0..180
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
float Clamp01(float v);
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : (v - a) / (b - a); }
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
Vec3 Normalized(const Vec3& v);  // zero for a zero vector
inline bool Approximately(float a, float b, float eps = 1e-5f) { return glm::abs(a - b) <= eps; }
}  // namespace math

// A half-line: origin and unit direction.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Ray() = default;
  Ray(const Vec3& o, const Vec3& d) : origin(o), direction(math::Normalized(d)) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace sc
