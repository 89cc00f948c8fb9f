/*
 * Forwards each static physics call to the one running PhysicsWorld, and owns that world through
 * an engine system that creates it, steps it and destroys it. Gravity and the layer matrix live in
 * globals here as well as in the world, so they can be set before a world exists; Init replays
 * them into the new one. Without a world, queries report no hit or an empty list.
 */
#include "engine/physics/Physics.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace sc {

// Also null when the collider hit is static.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

namespace {
// Settings made while no world runs are kept for the next one.
Vec3 g_gravity{0, -9.81f, 0};
// Bit b of g_ignore[a] means layers a and b never touch. Both halves are written together:
// ignoring 3 and 5 sets bit 5 of entry 3 (0x20) and bit 3 of entry 5 (0x08).
uint32_t g_ignore[32] = {};
}  // namespace

Vec3 Physics::gravity() { return g_gravity; }

void Physics::SetGravity(const Vec3& g) {
  g_gravity = g;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Checked before the shifts and array accesses below, which are only defined for 0..31.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning(Str("Physics.IgnoreLayerCollision: layers must be 0..31 (got ", a, ", ", b, ")"));
    return;
  }
  if (ignore) {
    g_ignore[a] |= 1u << b;
    g_ignore[b] |= 1u << a;
  } else {
    g_ignore[a] &= ~(1u << b);
    g_ignore[b] &= ~(1u << a);
  }
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (g_ignore[a] >> b) & 1u;
}

// Unlike the layer matrix, nothing is remembered here: with no world running the call has no
// effect.
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // On a miss `hit` keeps whatever the caller had in it.
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers == QueryTriggerInteraction::Collide);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit h;
  return Raycast(origin, direction, h, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return {};
  return w->RaycastAll(origin, direction, maxDistance, layerMask, triggers == QueryTriggerInteraction::Collide);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers == QueryTriggerInteraction::Collide);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return {};
  return w->OverlapSphere(position, radius, layerMask, triggers == QueryTriggerInteraction::Collide, false);
}

bool Physics::CheckSphere(const Vec3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // The last argument lets the search stop at the first collider accepted, since only emptiness
  // matters here.
  return w && !w->OverlapSphere(position, radius, layerMask, triggers == QueryTriggerInteraction::Collide, true).empty();
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    // Flush goes first: it rebuilds shapes and bodies from edited fields and ownership, then
    // SyncTransforms moves those whose transform version has changed.
    w->Flush();
    w->SyncTransforms();
  }
}

// The frame's physics: one Bullet world for the engine's lifetime, stepped at every fixed step.
class PhysicsSystem : public EngineSystem {
 public:
  const char* name() const override { return "Physics"; }
  int order() const override { return SystemOrder::Physics; }
  void Init(const EngineConfig&) override {
    world_ = std::make_unique<PhysicsWorld>();
    world_->SetGravity(g_gravity);
    // Starting b at a visits each unordered pair once, a layer with itself included; the world
    // sets both halves of its own matrix.
    for (int a = 0; a < 32; ++a)
      for (int b = a; b < 32; ++b)
        if ((g_ignore[a] >> b) & 1u) world_->IgnoreLayerCollision(a, b, true);
  }
  // The world's destructor unregisters its components and clears Current(), while the globals keep
  // the settings for a later Init.
  void Shutdown() override { world_.reset(); }
  void FixedStep(float dt) override {
    if (world_) world_->Step(dt);
  }

 private:
  std::unique_ptr<PhysicsWorld> world_;
};
SC_REGISTER_SYSTEM(PhysicsSystem);

}  // namespace sc
