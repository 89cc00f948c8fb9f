// Cost of one fixed physics step with as many ray casts as bodies, through the engine's physics
// layer and through a plain Bullet loop doing the same work in the same run (forces, rays, the
// step, reading every pose back and walking the contacts), and their ratio. The plain loop
// takes the engine's closed-form capsule and sphere pairs and its number of solver passes too,
// so that the ratio is the cost of the layer itself, not of a different narrowphase or solver.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Narrowphase.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Clock = std::chrono::steady_clock;

sc::EngineConfig Config() {
  sc::EngineConfig c;
  c.headless = true;
  c.benchmark = true;
  return c;
}

constexpr float kDt = 0.02f;

sc::Vec3 Spot(int i, int n) {
  int side = int(std::ceil(std::sqrt(float(n))));
  return sc::Vec3(float(i % side) * 1.5f - side * 0.75f, 0.05f + float(i % 3) * 0.5f, float(i / side) * 1.5f - side * 0.75f);
}
// A small push that keeps changing, so bodies stay awake and jostle.
sc::Vec3 Push(int i, int step) {
  float t = float(step) * kDt;
  return sc::Vec3(std::sin(t * 3 + float(i)), 0, std::cos(t * 2 + float(i) * 0.7f)) * 3.0f;
}

struct EngineScene {
  std::unique_ptr<sc::Engine> engine;
  std::vector<sc::Rigidbody*> bodies;
  int step = 0;
  explicit EngineScene(int n) {
    engine = std::make_unique<sc::Engine>(Config());
    engine->Init();
    auto& w = engine->world();
    sc::GameObject* g = w.CreateGameObject("Ground");
    g->SetLayer(8);
    g->transform()->SetPosition(sc::Vec3(0, -0.5f, 0));
    g->AddComponent<sc::BoxCollider>()->size = sc::Vec3(400, 1, 400);
    for (int i = 0; i < n; ++i) {
      sc::GameObject* go = w.CreateGameObject("Capsule");
      go->transform()->SetPosition(Spot(i, n));
      auto* c = go->AddComponent<sc::CapsuleCollider>();
      c->radius = 0.4f;
      c->height = 1.8f;
      c->center = sc::Vec3(0, 0.9f, 0);
      bodies.push_back(go->AddComponent<sc::Rigidbody>());
    }
  }
  void Step() {
    int hits = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      bodies[i]->AddForce(Push(int(i), step));
      sc::Vec3 p = bodies[i]->position();
      hits += sc::Physics::Raycast(p + sc::Vec3(0, 3, 0), sc::Vec3(0, -1, 0), 10.0f, 1 << 8);
    }
    benchmark::DoNotOptimize(hits);
    engine->RunFrame(kDt);  // exactly one fixed step
    ++step;
  }
};

struct PlainScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(200, 0.5f, 200)};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btCapsuleShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btTransform> poses;
  int step = 0;
  explicit PlainScene(int n) {
    sc::narrow::Register(dispatcher);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 6;  // the engine's solver passes
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&ground);
    for (int i = 0; i < n; ++i) {
      shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
      sc::Vec3 p = Spot(i, n) + sc::Vec3(0, 0.9f, 0);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      info.m_angularDamping = 0.05f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    poses.resize(size_t(n));
  }
  ~PlainScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }
  void Step() {
    int hits = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
      sc::Vec3 f = Push(int(i), step);
      bodies[i]->activate(true);
      bodies[i]->applyCentralForce(btVector3(f.x, f.y, f.z));
      btVector3 p = bodies[i]->getWorldTransform().getOrigin() - btVector3(0, 0.9f, 0);
      btVector3 from = p + btVector3(0, 3, 0), to = from - btVector3(0, 10, 0);
      // Same mask as the engine's rays: the ground layer only.
      struct GroundOnly : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        const btCollisionObject* ground = nullptr;
        bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject == ground; }
      } cb(from, to);
      cb.ground = &ground;
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    world.stepSimulation(kDt, 0, kDt);
    for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
    int touching = 0;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
      for (int k = 0; k < pm->getNumContacts(); ++k) touching += pm->getContactPoint(k).getDistance() < 0.01f;
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(touching);
    ++step;
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  EngineScene eng(n);
  PlainScene plain(n);
  for (int i = 0; i < 50; ++i) {  // settle: 1 s of falling
    eng.Step();
    plain.Step();
  }
  double engineSec = 0, plainSec = 0;
  long steps = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    eng.Step();
    auto t1 = Clock::now();
    plain.Step();
    auto t2 = Clock::now();
    engineSec += std::chrono::duration<double>(t1 - t0).count();
    plainSec += std::chrono::duration<double>(t2 - t1).count();
    ++steps;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["engine_us"] = engineSec / double(steps) * 1e6;
  state.counters["bullet_us"] = plainSec / double(steps) * 1e6;
  state.counters["ratio"] = plainSec > 0 ? engineSec / plainSec : 0;
}
BENCHMARK(BM_PhysicsStep)->Arg(20)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
