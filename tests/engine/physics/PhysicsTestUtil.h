/*
 * Places box, ball and ground objects in the fixture's world and advances that world by fixed
 * steps, however many frames they take. A HookLog on an object turns its collision and trigger
 * callbacks into entries stamped with its own FixedUpdate count, which a test reads directly or
 * counts by hook name. That count belongs to the component and is separate from the total the
 * fixture keeps for Steps.
 */
#pragma once
// Small scenes for the physics tests: a headless engine, layer-8 ground and helpers that count
// fixed steps and record contact and trigger hooks.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace sc::test {

constexpr int kGroundLayer = 8;

// Records every physics hook, with the fixed step it came in.
class HookLog : public Behaviour {
  SC_OBJECT(HookLog)
 public:
  struct Entry {
    std::string hook;
    std::string other;
    int step;
    int contacts;
    Vec3 point;
    Vec3 normal;
  };
  std::vector<Entry> entries;
  int steps = 0;
  // Runs after the entry is stored, so a handler finds the current hook last in entries.
  std::function<void(HookLog&, const std::string&)> onHook;
  void FixedUpdate() override { ++steps; }
  // Triggers pass null for c, which leaves contacts at 0 and both vectors zero, as does a
  // collision without contacts. Of several contacts just the first is kept.
  void Add(const std::string& hook, Collider& other, const Collision* c) {
    Entry e{hook, other.gameObject()->name(), steps, c ? c->contactCount() : 0, Vec3(0), Vec3(0)};
    if (c && c->contactCount() > 0) {
      e.point = c->contacts[0].point;
      e.normal = c->contacts[0].normal;
    }
    entries.push_back(e);
    if (onHook) onHook(*this, hook);
  }
  void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", *c.collider, &c); }
  void OnCollisionStay(const Collision& c) override { Add("CollisionStay", *c.collider, &c); }
  void OnCollisionExit(const Collision& c) override { Add("CollisionExit", *c.collider, &c); }
  void OnTriggerEnter(Collider& o) override { Add("TriggerEnter", o, nullptr); }
  void OnTriggerStay(Collider& o) override { Add("TriggerStay", o, nullptr); }
  void OnTriggerExit(Collider& o) override { Add("TriggerExit", o, nullptr); }
  int Count(const std::string& hook) const {
    int n = 0;
    for (auto& e : entries) n += e.hook == hook;
    return n;
  }
};

class PhysicsTest : public EngineTest {
 protected:
  // y is the height of the top face: the box is 1 thick, so its centre goes half a unit lower.
  GameObject* Ground(float y = 0, int layer = kGroundLayer) {
    GameObject* g = world().CreateGameObject("Ground");
    g->SetLayer(layer);
    g->transform()->SetPosition(Vec3(0, y - 0.5f, 0));
    g->AddComponent<BoxCollider>()->size = Vec3(100, 1, 100);
    return g;
  }
  GameObject* Ball(const std::string& name, const Vec3& at, float radius = 0.5f, bool body = true) {
    GameObject* b = world().CreateGameObject(name);
    b->transform()->SetPosition(at);
    b->AddComponent<SphereCollider>()->radius = radius;
    if (body) b->AddComponent<Rigidbody>();
    return b;
  }
  GameObject* Box(const std::string& name, const Vec3& at, const Vec3& size, int layer = 0) {
    GameObject* b = world().CreateGameObject(name);
    b->SetLayer(layer);
    b->transform()->SetPosition(at);
    b->AddComponent<BoxCollider>()->size = size;
    return b;
  }
  // Runs frames until `n` more fixed steps have happened.
  void Steps(int n) {
    // The loop ends only if frames advance fixedTime.
    int target = fixedSteps_ + n;
    while (fixedSteps_ < target) {
      float before = world().time().fixedTime;
      Frame();
      // The quotient is a float close to a whole number, and adding 0.5 before the cast makes
      // 0.9999 count as 1 instead of 0.
      fixedSteps_ += int((world().time().fixedTime - before) / world().time().fixedDeltaTime + 0.5f);
    }
  }
  int fixedSteps_ = 0;
};

}  // namespace sc::test
