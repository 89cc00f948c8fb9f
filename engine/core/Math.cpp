/*
 * Converts between Euler degrees, quaternions and direction vectors, and supplies the stepping and
 * wrapping helpers for motion over time. Angles cross the interface in degrees and become radians
 * only inside. Inputs to acos and asin are clamped first, since rounding just past 1 would give
 * NaN.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace sc::math {

Quat FromEuler(const Vec3& d) {
  // qy * qx * qz (z first, then x, then y) multiplied out over the half angles: animators and
  // rotation tweens turn Euler angles into quaternions for every bone and frame.
  const float hx = d.x * kDeg2Rad * 0.5f, hy = d.y * kDeg2Rad * 0.5f, hz = d.z * kDeg2Rad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  const Quat q(cy * cx * cz + sy * sx * sz,   // w
               cy * sx * cz + sy * cx * sz,   // x
               sy * cx * cz - cy * sx * sz,   // y
               cy * cx * sz - sy * sx * cz);  // z
  return glm::normalize(q);
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle such as -0.00001 lands next to 360 after the shift; it is snapped to 0
  // so that the result stays below 360.
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

Vec3 ToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // R = Ry * Rx * Rz. Element m[2][1] (row 1, col 2 in column-major) gives -sin(x).
  glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[col][row].
  float sx = -m[2][1];
  sx = glm::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Beyond this limit, about 0.8 degrees from straight up or down, both atan2 arguments near zero
  // make Y and Z unreliable. The other branch keeps only their combination: (90, 50, 20) reads
  // back as about (90, 30, 0), the same rotation.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all the remaining rotation on Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = Normalized(forwardIn);
  if (glm::length(f) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 up = upIn;
  // An up hint parallel to the forward direction gives a zero cross product. World Y replaces it,
  // or Z when the forward direction is itself close to Y.
  if (std::abs(glm::dot(f, Normalized(up))) > 0.9999f) up = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 r = glm::normalize(glm::cross(up, f));
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
  // The absolute value is there because q and -q are the same rotation.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  float d = glm::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. The early return above keeps this division
  // away from zero.
  float t = std::min(1.0f, maxDegrees / angle);
  return glm::slerp(from, to, t);
}

Vec3 MoveTowards(const Vec3& c, const Vec3& t, float maxDelta) {
  Vec3 d = t - c;
  float len = glm::length(d);
  // Returning the target itself ends the motion exactly on it, without overshoot.
  if (len <= maxDelta || len < 1e-9f) return t;
  return c + d / len * maxDelta;
}

// Floor, unlike fmod, wraps negatives upward: Repeat(-30, 360) is -30 + 360 = 330.
float Repeat(float t, float length) { return glm::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20; exact opposites give +180.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float Clamp01(float v) { return glm::clamp(v, 0.0f, 1.0f); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates e^-x for a critically damped spring and stays between 0 and 1 for large steps.
  // The caller must keep the velocity between calls.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  return target + (change + temp) * exp;
}

Vec3 Normalized(const Vec3& v) {
  float l = glm::length(v);
  return l > 1e-9f ? v / l : Vec3(0);
}

}  // namespace sc::math
