#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Narrowphase.h"

namespace sc {

namespace {
PhysicsWorld* g_current = nullptr;

// A pair counts as touching from this separation down.
constexpr float kSolidTouch = 0.01f;
constexpr float kTriggerTouch = 0.0f;
constexpr float kMaxRay = 1e5f;
// A body (with everything it touches or is jointed to) falls asleep once it has stayed under
// Bullet's sleeping speeds for this long. Bullet's own 2 s keeps a settled ragdoll, which lives
// a few seconds, simulated to the end; half a second of stillness is plenty to tell a body at
// rest from one at the top of a bounce, and any push, hit or contact with a moving body wakes it.
constexpr float kSleepAfter = 0.5f;
// Passes of the contact and joint solver per step. Bullet's default is 10; the game's bodies
// and ragdolls were tuned on a solver of 6, and warm starting carries most of the impulses over
// from the step before, so more passes change nothing a player sees.
constexpr int kSolverIterations = 6;

PhysObject* PO(const btCollisionObject* o) { return o ? static_cast<PhysObject*>(o->getUserPointer()) : nullptr; }

uint64_t PairKey(uint32_t ia, uint32_t ib) {
  if (ia > ib) std::swap(ia, ib);
  return (uint64_t(ia) << 32) | ib;
}

uint64_t PairKey(const Collider* a, const Collider* b) {
  return PairKey(uint32_t(a->GetInstanceID()), uint32_t(b->GetInstanceID()));
}

// The id of a collider a contact or hit resolved to, from its object when it is the object's own.
uint32_t IdOf(const PhysObject* o, const Collider* c) {
  return c == o->collider || c == o->single ? o->id : uint32_t(c->GetInstanceID());
}

int LayerOf(const Component* c) { return c->gameObject() ? c->gameObject()->layer() : 0; }

// The broadphase proxy carries what the pair filter and the queries read, so neither has to
// follow it to the object: its group holds the object's layer bits (queries), its mask whether
// it is a trigger (bit 0, queries too), its kind, whether it is a shapeless body and its layer.
int FilterGroup(const PhysObject& o) { return int(o.layerBits); }
int BodyTag(const PhysObject& o) {
  return o.body ? int(uint32_t(o.body->GetInstanceID()) % kMaskBodyTags + 1) : 0;
}
int FilterMask(const PhysObject& o) {
  return (o.trigger ? kMaskTrigger : 0) | (o.kind == PhysKind::Kinematic ? kMaskKinematic : 0) |
         (o.kind == PhysKind::Dynamic ? kMaskDynamic : 0) | (o.shapeless ? kMaskShapeless : 0) |
         ((o.layer & 31) << kMaskLayerShift) | (BodyTag(o) << kMaskBodyShift);
}
void SyncFilter(btCollisionObject* o) {
  if (btBroadphaseProxy* h = o->getBroadphaseHandle()) {
    const PhysObject& po = *PO(o);
    h->m_collisionFilterGroup = FilterGroup(po);
    h->m_collisionFilterMask = FilterMask(po);
  }
}

class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(PhysicsWorld* w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return w_->ShouldPair(p0, p1);
  }

 private:
  PhysicsWorld* w_;
};

// Pairs with a trigger only need to know whether the shapes overlap, not where and how deep:
// two convex shapes are told by a distance between their cores (no contact manifold, no
// penetration depth). Everything else goes through Bullet's own narrowphase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  // A pair with an algorithm is never one of these (they never get one).
  if (!pair.m_algorithm && g_current) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Triggers, and only they, have no contact response (read from the objects Bullet has at
    // hand, not from their PhysObjects).
    const bool trigger = (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (trigger && o0->getCollisionShape()->isConvex() && o1->getCollisionShape()->isConvex()) {
      if (dispatcher.needsCollision(o0, o1)) g_current->TriggerPair(o0, o1);
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Two boxes overlap unless one of the fifteen axes of separation parts them.
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
  const btMatrix3x3& A = ta.getBasis();
  const btMatrix3x3 R = A.transposeTimes(tb.getBasis());  // b's axes in a's frame
  const btVector3 t = (tb.getOrigin() - ta.getOrigin()) * A;  // b's centre in a's frame
  btScalar absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(R[i][j]) + btScalar(1e-6);  // parallel edges
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i0 = (i + 1) % 3, i1 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j0 = (j + 1) % 3, j1 = (j + 2) % 3;
      const btScalar ra = ha[i0] * absR[i1][j] + ha[i1] * absR[i0][j];
      const btScalar rb = hb[j0] * absR[i][j1] + hb[j1] * absR[i][j0];
      if (std::fabs(t[i1] * R[i0][j] - t[i0] * R[i1][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Bullet's world with one change: the step refreshes the boxes of the dynamic bodies it moves
// and of nothing else. Static colliders, triggers and kinematic bodies move only when their
// transform does, and SyncTransforms refreshes their box then; Bullet would refresh every
// kinematic body and trigger at every step (they never sleep), and a box refreshed keeps its
// object among the broadphase's moving ones, paired again at every step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                std::vector<btVector3>& preStep)
      : btDiscreteDynamicsWorld(d, b, s, c), preStep_(preStep) {}
  // Also keeps every body's velocity from before the step for the collision events: this is
  // the step's first pass over the bodies, which it reads anyway. A body's user index is its
  // slot in the world's body list.
  void applyGravity() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      preStep_[size_t(b->getUserIndex())] = b->getLinearVelocity();
      if (b->isActive()) b->applyGravity();
    }
  }
  void updateAabbs() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->isActive() && !b->isStaticOrKinematicObject()) updateSingleAabb(b);
    }
  }

 private:
  std::vector<btVector3>& preStep_;
};

}  // namespace

void PhysicsWorld::TriggerPair(const btCollisionObject* o0, const btCollisionObject* o1) {
  auto* s0 = static_cast<const btConvexShape*>(o0->getCollisionShape());
  auto* s1 = static_cast<const btConvexShape*>(o1->getCollisionShape());
  if (s0->getShapeType() == BOX_SHAPE_PROXYTYPE && s1->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // The commonest trigger pair (zones over zones) has a closed form.
    if (BoxesOverlap(o0->getWorldTransform(), static_cast<const btBoxShape*>(s0)->getHalfExtentsWithMargin(),
                     o1->getWorldTransform(), static_cast<const btBoxShape*>(s1)->getHalfExtentsWithMargin()))
      triggerTouches_.emplace_back(o0, o1);
    return;
  }
  bool known = false;
  const bool overlap = narrow::Overlap(s0, o0->getWorldTransform(), s1, o1->getWorldTransform(), known);
  if (known) {
    if (overlap) triggerTouches_.emplace_back(o0, o1);
    return;
  }
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = o1->getWorldTransform().getOrigin() - o0->getWorldTransform().getOrigin();
  // The cores are the shapes without their margins (a sphere's core is its centre).
  bool touching = !btGjkEpaSolver2::Distance(s0, o0->getWorldTransform(), s1, o1->getWorldTransform(), guess, r);
  if (!touching) touching = r.distance - s0->getMargin() - s1->getMargin() <= kTriggerTouch;
  if (touching) triggerTouches_.emplace_back(o0, o1);
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

BodyPool::~BodyPool() {
  for (void* c : chunks_) btAlignedFree(c);
}

void* BodyPool::Take() {
  if (!free_.empty()) {
    void* slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (used_ == kPerChunk) {
    chunks_.push_back(btAlignedAlloc(kSlot * kPerChunk, 64));
    used_ = 0;
  }
  return static_cast<char*>(chunks_.back()) + kSlot * used_++;
}

PhysicsWorld::PhysicsWorld() {
  // Bullet writes a free list through its whole contact and algorithm pools when it makes them,
  // so every page of both is faulted in at start-up. The algorithms are small and a game world
  // rarely holds a few hundred pairs: 1,024 of them. Manifolds are walked by the solver and the
  // events at every step, and a crowd on a floor needs about three per body (a thousand bodies
  // take over 3,000); past the pool each comes from the heap, scattered, which costs the step
  // more than the 660 pages of a full pool cost the start.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 4096;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), preStep_);
  world_->setGravity(ToBt(gravity_));
  filter_ = std::make_unique<LayerFilter>(this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  dispatcher_->setNearCallback(&NearCallback);
  narrow::Register(*dispatcher_);
  gDeactivationTime = kSleepAfter;
  world_->getSolverInfo().m_numIterations = kSolverIterations;
  g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
  // Components outliving the world keep working as plain data.
  while (!joints_.empty()) Remove(joints_.back());
  while (!colliders_.empty()) Remove(colliders_.back());
  while (!bodies_.empty()) Remove(bodies_.back());
  if (g_current == this) g_current = nullptr;
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorld::Add(Collider* c) {
  syncListDirty_ = true;
  if (!c->proxy_) c->proxy_ = std::make_unique<ColliderProxy>();
  ColliderProxy& p = *c->proxy_;
  if (p.slot >= 0) return;
  p.slot = int(colliders_.size());
  p.t = c->transform();
  colliders_.push_back(c);
  colliderProxies_.push_back(&p);
  ColliderState st;
  st.collider = c;
  st.t = p.t;
  st.kind = c->ShapeAt(Vec3(1)).kind;  // fixed by its class
  colliderState_.push_back(st);
  c->registered_ = true;
  p.obj = PhysObject{};
  p.obj.collider = c;
  p.owner = nullptr;  // left its owner's list when it was removed
  p.inBody = false;
  collidersDirty_ = true;
  p.seenVersion = ~0ull;
  p.listenVersion = ~0ull;
  p.listenKnown = false;
  structureDirty_ = true;
}

void PhysicsWorld::Remove(Collider* c) {
  syncListDirty_ = true;
  if (!c->proxy_ || c->proxy_->slot < 0) return;
  ColliderProxy& p = *c->proxy_;
  RemoveColliderObject(p);
  // The body's shape points at this collider's shape: rebuild it now, without this collider,
  // before the shape is freed.
  Rigidbody* owner = p.owner;
  bool inBody = p.inBody;
  SetOwner(p, c, nullptr);
  p.inBody = false;
  if (owner && owner->proxy_ && owner->proxy_->slot >= 0) {
    if (inBody) RebuildBody(owner);
    else MarkBodyDirty(owner);
  }
  int slot = p.slot;
  colliders_[size_t(slot)] = colliders_.back();
  colliderProxies_[size_t(slot)] = colliderProxies_.back();
  colliderState_[size_t(slot)] = colliderState_.back();
  colliders_[size_t(slot)]->proxy_->slot = slot;
  colliders_.pop_back();
  colliderProxies_.pop_back();
  colliderState_.pop_back();
  p.slot = -1;
  c->registered_ = false;
  p.inBody = false;
  p.shape.reset();
  p.mesh.reset();
  structureDirty_ = true;
}

void PhysicsWorld::Add(Rigidbody* b) {
  if (!b->proxy_) b->proxy_ = std::make_unique<BodyProxy>();
  BodyProxy& p = *b->proxy_;
  if (p.slot >= 0) return;
  p.slot = int(bodies_.size());
  p.t = b->transform();
  bodies_.push_back(b);
  bodyProxies_.push_back(&p);
  BodyState st;
  st.body = b;
  st.kinematic = p.kinematic;  // kept while it was out, as Bullet's body was
  bodyState_.push_back(st);
  preStep_.push_back(btVector3(0, 0, 0));
  b->registered_ = true;
  if (b->hasPending_) pending_.push_back(b);
  p.obj = PhysObject{};
  p.obj.body = b;
  p.writtenVersion = ~0ull;
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &p.empty, btVector3(1, 1, 1));
  p.rb = std::unique_ptr<btRigidBody, PooledBodyDelete>(new (bodyPool_.Take()) btRigidBody(info),
                                                        PooledBodyDelete{&bodyPool_});
  p.rb->setUserPointer(&p.obj);
  p.rb->setUserIndex(p.slot);
  p.rb->setFlags(p.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  p.rb->setLinearVelocity(ToBt(b->lastVelocity_));
  p.rb->setAngularVelocity(ToBt(b->lastAngular_));
  p.rb->setWorldTransform(BodyFrame(b));
  p.rb->setInterpolationWorldTransform(p.rb->getWorldTransform());
  structureDirty_ = true;
  orderDirty_ = true;
}

void PhysicsWorld::Remove(Rigidbody* b) {
  syncListDirty_ = true;
  if (!b->proxy_ || b->proxy_->slot < 0) return;
  BodyProxy& p = *b->proxy_;
  DetachJoints(b);
  RemoveBodyFromWorld(p);
  b->lastVelocity_ = FromBt(p.rb->getLinearVelocity());
  b->lastAngular_ = FromBt(p.rb->getAngularVelocity());
  // Colliders that belonged to it find their new owner at the next flush.
  for (Collider* c : p.owned) {
    ColliderProxy& cp = *c->proxy_;
    cp.owner = nullptr;
    cp.inBody = false;
    MarkColliderDirty(cp);
    cp.listenVersion = ~0ull;
    cp.listenKnown = false;
  }
  p.owned.clear();
  p.rb.reset();
  p.compound.reset();
  p.solids.clear();
  p.obj.single = nullptr;
  int slot = p.slot;
  bodies_[size_t(slot)] = bodies_.back();
  bodyProxies_[size_t(slot)] = bodyProxies_.back();
  bodyState_[size_t(slot)] = bodyState_.back();
  preStep_[size_t(slot)] = preStep_.back();
  bodies_[size_t(slot)]->proxy_->slot = slot;
  if (btRigidBody* moved = bodyProxies_[size_t(slot)]->rb.get()) moved->setUserIndex(slot);
  bodies_.pop_back();
  bodyProxies_.pop_back();
  bodyState_.pop_back();
  preStep_.pop_back();
  p.slot = -1;
  b->registered_ = false;
  // Forces wait on the component until it is simulated again.
  if (b->hasPending_)
    if (auto it = std::find(pending_.begin(), pending_.end(), b); it != pending_.end()) pending_.erase(it);
  structureDirty_ = true;
  orderDirty_ = true;
}

void PhysicsWorld::Add(CharacterJoint* j) {
  if (!j->proxy_) j->proxy_ = std::make_unique<JointProxy>();
  JointProxy& p = *j->proxy_;
  if (p.slot >= 0) return;
  p.slot = int(joints_.size());
  joints_.push_back(j);
  JointState st;
  st.joint = j;
  st.a = p.a;
  st.b = p.b;
  jointState_.push_back(st);
  p.haveFrames = false;
  p.connected = false;
  structureDirty_ = true;
  membershipDirty_ = true;
}

void PhysicsWorld::Remove(CharacterJoint* j) {
  if (!j->proxy_ || j->proxy_->slot < 0) return;
  JointProxy& p = *j->proxy_;
  DestroyJointConstraint(p);
  membershipDirty_ = true;
  int slot = p.slot;
  joints_[size_t(slot)] = joints_.back();
  jointState_[size_t(slot)] = jointState_.back();
  joints_[size_t(slot)]->proxy_->slot = slot;
  joints_.pop_back();
  jointState_.pop_back();
  p.slot = -1;
}

// ---- structure -------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::FindOwner(const Collider* c) const {
  for (Transform* t = c->transform(); t; t = t->parent()) {
    for (auto& comp : t->gameObject()->components()) {
      auto* rb = ComponentCast<Rigidbody>(comp.get());
      if (rb && rb->proxy_ && rb->proxy_->slot >= 0) return rb;
    }
  }
  return nullptr;
}

bool PhysicsWorld::ShouldPair(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) const {
  // Called for every overlapping pair of every moving object at every step: it decides from
  // the two proxies, and looks at the objects only for trigger pairs and ignored pairs.
  const uint32_t ma = uint32_t(p0->m_collisionFilterMask), mb = uint32_t(p1->m_collisionFilterMask);
  if ((ma | mb) & kMaskShapeless) return false;
  if (ignore_[(ma >> kMaskLayerShift) & 31] & (1u << ((mb >> kMaskLayerShift) & 31))) return false;
  const PhysObject* pa = nullptr;
  const PhysObject* pb = nullptr;
  if ((ma | mb) & kMaskTrigger) {
    if (!(ma & kMaskKind) && !(mb & kMaskKind)) return false;  // two static objects
    // A body and its own triggers: only triggers share a body with another object, and
    // different tags are different bodies.
    const uint32_t tag = ma >> kMaskBodyShift;
    if (tag != 0 && tag == mb >> kMaskBodyShift) {
      pa = PO(static_cast<const btCollisionObject*>(p0->m_clientObject));
      pb = PO(static_cast<const btCollisionObject*>(p1->m_clientObject));
      if (!pa || !pb) return false;
      if (pa->body && pa->body == pb->body) return false;
    }
  } else if (!((ma | mb) & kMaskDynamic)) {
    return false;
  }
  if (ignoredPairs_.empty()) return true;
  if (!pa) {
    pa = PO(static_cast<const btCollisionObject*>(p0->m_clientObject));
    pb = PO(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!pa || !pb) return false;
  }
  const PhysObject& a = *pa;
  const PhysObject& b = *pb;
  auto list = [](const PhysObject& o, Collider* buf[1], size_t& n) -> Collider* const* {
    if (o.collider) {
      buf[0] = o.collider;
      n = 1;
      return buf;
    }
    auto& s = o.body->proxy_->solids;
    n = s.size();
    return s.data();
  };
  Collider* ba[1];
  Collider* bb[1];
  size_t na = 0, nb = 0;
  Collider* const* la = list(a, ba, na);
  Collider* const* lb = list(b, bb, nb);
  for (size_t i = 0; i < na; ++i)
    for (size_t k = 0; k < nb; ++k)
      if (ignoredPairs_.count(PairKey(la[i], lb[k]))) return false;
  return true;
}

btTransform PhysicsWorld::BodyFrame(const BodyProxy& p) const {
  Quat r = p.t->rotation();
  return btTransform(ToBt(r), ToBt(p.t->position() + r * p.com));
}

btTransform PhysicsWorld::BodyFrame(const Rigidbody* b) const {
  Transform* t = b->proxy_ && b->proxy_->t ? b->proxy_->t : b->transform();
  Quat r = t->rotation();
  Vec3 com = b->proxy_ ? b->proxy_->com : Vec3(0);
  return btTransform(ToBt(r), ToBt(t->position() + r * com));
}

btTransform PhysicsWorld::ColliderFrame(const ColliderProxy& p) const {
  Quat r = p.t->rotation();
  return btTransform(ToBt(r), ToBt(p.t->position() + r * p.applied.center));
}

btTransform PhysicsWorld::ColliderFrame(const Collider* c, const ColliderShape& s) const {
  Transform* t = c->transform();
  Quat r = t->rotation();
  return btTransform(ToBt(r), ToBt(t->position() + r * s.center));
}

btCollisionShape* PhysicsWorld::BuildShape(ColliderProxy& p, const ColliderShape& s, Collider* c) {
  p.mesh.reset();
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      p.shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
      break;
    case ColliderShape::Kind::Sphere:
      p.shape = std::make_unique<btSphereShape>(s.radius);
      break;
    case ColliderShape::Kind::Capsule: {
      float cyl = std::max(0.0f, s.height - 2 * s.radius);
      if (s.axis == 0) p.shape = std::make_unique<btCapsuleShapeX>(s.radius, cyl);
      else if (s.axis == 2) p.shape = std::make_unique<btCapsuleShapeZ>(s.radius, cyl);
      else p.shape = std::make_unique<btCapsuleShape>(s.radius, cyl);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      auto* mc = static_cast<MeshCollider*>(c);
      if (!mc->HasValidMesh()) {
        if (!p.warnedMesh) Log::Warning(Str("MeshCollider on '", c->gameObject()->name(), "' has no valid triangles"));
        p.warnedMesh = true;
        p.shape.reset();
        return nullptr;
      }
      p.mesh = std::make_unique<btTriangleMesh>();
      for (size_t i = 0; i + 2 < mc->triangles.size(); i += 3) {
        Vec3 v0 = mc->vertices[size_t(mc->triangles[i])] * s.scale;
        Vec3 v1 = mc->vertices[size_t(mc->triangles[i + 1])] * s.scale;
        Vec3 v2 = mc->vertices[size_t(mc->triangles[i + 2])] * s.scale;
        p.mesh->addTriangle(ToBt(v0), ToBt(v1), ToBt(v2), true);
      }
      p.shape = std::make_unique<btBvhTriangleMeshShape>(p.mesh.get(), true);
      break;
    }
  }
  p.shape->setUserPointer(&p.obj);
  return p.shape.get();
}

namespace {
// The fields a collider's shape is made of, bit for bit (with its world scale: all of them).
void ShapeInputs(ColliderShape::Kind kind, const Collider* c, uint32_t out[6]) {
  float f[6] = {c->center.x, c->center.y, c->center.z, 0, 0, 0};
  switch (kind) {
    case ColliderShape::Kind::Box: {
      const Vec3& size = static_cast<const BoxCollider*>(c)->size;
      f[3] = size.x;
      f[4] = size.y;
      f[5] = size.z;
      break;
    }
    case ColliderShape::Kind::Sphere: f[3] = static_cast<const SphereCollider*>(c)->radius; break;
    case ColliderShape::Kind::Capsule: {
      auto* cc = static_cast<const CapsuleCollider*>(c);
      f[3] = cc->radius;
      f[4] = cc->height;
      std::memcpy(&f[5], &cc->direction, sizeof(float));
      break;
    }
    case ColliderShape::Kind::Mesh: {
      auto* mc = static_cast<const MeshCollider*>(c);
      const uint32_t counts[2] = {uint32_t(mc->vertices.size()), uint32_t(mc->triangles.size())};
      std::memcpy(&f[3], counts, sizeof(counts));
      break;
    }
  }
  std::memcpy(out, f, sizeof(f));
}

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
}  // namespace

void PhysicsWorld::CheckCollider(ColliderState& st) {
  Collider* c = st.collider;
  const Vec3 scale = st.t->lossyScale();
  uint32_t inputs[6];
  ShapeInputs(st.kind, c, inputs);
  bool changed = c->dataVersion() != st.appliedData || c->isTrigger != st.appliedTrigger;
  if (!changed && (!st.known || !SameBits(scale, st.scale) || std::memcmp(inputs, st.inputs, sizeof(inputs)) != 0)) {
    // Something the shape is made of moved: the shape itself decides.
    ColliderShape s = c->ShapeAt(Collider::SafeScale(scale));
    changed = !(s == c->proxy_->applied);
    if (!changed) {
      std::memcpy(st.inputs, inputs, sizeof(inputs));
      st.scale = scale;
      st.known = true;
    }
  }
  if (changed) {
    st.dirty = true;
  } else {
    if (int layer = layersChanged_ ? LayerOf(c) : st.appliedLayer; layer != st.appliedLayer) {
      ColliderProxy& p = *c->proxy_;
      st.appliedLayer = layer;
      p.obj.layer = layer;
      p.obj.layerBits = 1u << layer;
      if (p.inBody) {
        BodyProxy& bp = *p.owner->proxy_;
        bp.obj.layerBits = 0;
        for (Collider* sc : bp.solids) bp.obj.layerBits |= 1u << LayerOf(sc);
        SyncFilter(bp.rb.get());
      } else if (p.object) {
        ReaddObject(p.object.get());
      }
    }
  }
  if (st.dirty) {
    collidersDirty_ = true;
    if (!c->isTrigger) MarkBodyDirty(c->proxy_->owner);
  }
}

void PhysicsWorld::SetOwner(ColliderProxy& p, Collider* c, Rigidbody* owner) {
  if (p.owner == owner) return;
  if (p.owner && p.owner->proxy_) {
    auto& list = p.owner->proxy_->owned;
    if (auto it = std::find(list.begin(), list.end(), c); it != list.end()) {
      *it = list.back();
      list.pop_back();
    }
  }
  p.owner = owner;
  if (owner) owner->proxy_->owned.push_back(c);
}

// The shape and fields a rebuild gave to Bullet: the step compares the component with them.
void PhysicsWorld::NoteApplied(ColliderProxy& p, Collider* c, const ColliderShape& s) {
  ColliderState& st = StateOf(p);
  p.applied = s;
  st.known = false;  // the next check finds which fields give it
  st.appliedData = c->dataVersion();
  st.appliedTrigger = c->isTrigger;
  st.appliedLayer = LayerOf(c);
  st.dirty = false;
}

void PhysicsWorld::ReaddObject(btCollisionObject* o) {
  if (!o->getBroadphaseHandle()) return;
  if (auto* rb = btRigidBody::upcast(o)) {
    world_->removeRigidBody(rb);
    world_->addRigidBody(rb, FilterGroup(*PO(o)), FilterMask(*PO(o)));
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o, FilterGroup(*PO(o)), FilterMask(*PO(o)));
  }
}

void PhysicsWorld::RemoveColliderObject(ColliderProxy& p) {
  syncListDirty_ = true;
  if (p.object) {
    if (p.object->getBroadphaseHandle()) world_->removeCollisionObject(p.object.get());
    p.object.reset();
  }
}

void PhysicsWorld::RebuildColliderObject(Collider* c) {
  syncListDirty_ = true;
  ColliderProxy& p = *c->proxy_;
  RemoveColliderObject(p);
  p.inBody = false;
  ColliderShape s = c->Shape();
  NoteApplied(p, c, s);
  const int layer = StateOf(p).appliedLayer;
  p.seenVersion = c->transform()->version();
  if (p.owner && !c->isTrigger) return;  // lives in the body's shape
  btCollisionShape* shape = BuildShape(p, s, c);
  if (!shape) return;
  p.obj.collider = c;
  p.obj.single = nullptr;
  p.obj.listenVersion = ~0ull;
  p.obj.id = uint32_t(c->GetInstanceID());
  p.obj.body = p.owner;
  p.obj.trigger = c->isTrigger;
  p.obj.layer = layer;
  p.obj.layerBits = 1u << layer;
  p.obj.kind = p.owner ? (p.owner->isKinematic ? PhysKind::Kinematic : PhysKind::Dynamic) : PhysKind::Static;
  p.object = std::make_unique<btCollisionObject>();
  p.object->setCollisionShape(shape);
  p.object->setUserPointer(&p.obj);
  p.object->setWorldTransform(ColliderFrame(c, s));
  int flags = 0;
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= p.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  p.object->setCollisionFlags(flags);
  if (c->isTrigger) p.object->forceActivationState(DISABLE_DEACTIVATION);
  else p.object->forceActivationState(ISLAND_SLEEPING);
  world_->addCollisionObject(p.object.get(), FilterGroup(p.obj), FilterMask(p.obj));
}

void PhysicsWorld::RemoveBodyFromWorld(BodyProxy& p) {
  if (p.inWorld) {
    world_->removeRigidBody(p.rb.get());
    p.inWorld = false;
    worldListDirty_ = true;
  }
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* b) {
  BodyProxy& p = *b->proxy_;
  if (p.inWorld) return;
  // Out of the world it was not synced: it enters where its object is now.
  btTransform frame = BodyFrame(b);
  p.rb->setWorldTransform(frame);
  p.rb->setInterpolationWorldTransform(frame);
  p.writtenVersion = b->transform()->version();
  world_->addRigidBody(p.rb.get(), FilterGroup(p.obj), FilterMask(p.obj));
  p.inWorld = true;
  worldListDirty_ = true;
}

void PhysicsWorld::RebuildWorldLists() {
  worldListDirty_ = false;
  worldBodies_.clear();
  writeOrder_.clear();
  for (BodyProxy* p : bodyProxies_) {
    if (!p->inWorld) continue;
    worldBodies_.push_back(p);
    if (!p->kinematic) writeOrder_.push_back(p);
  }
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(), [](BodyProxy* x, BodyProxy* y) { return x->depth < y->depth; });
}

bool PhysicsWorld::WantsWorld(const BodyProxy& p) { return !p.solids.empty() || !p.kinematic || p.anchor; }

void PhysicsWorld::UpdateMembership() {
  // Whether a body belongs in the world changes only with its kind, its shape or its joints,
  // and each of those marks the membership dirty.
  if (!membershipDirty_) return;
  membershipDirty_ = false;
  {
    for (BodyProxy* p : bodyProxies_) p->anchor = false;
    auto registered = [](const Rigidbody* r) { return r && r->proxy_ && r->proxy_->slot >= 0; };
    for (CharacterJoint* j : joints_) {
      Rigidbody* a = j->GetComponent<Rigidbody>();
      Rigidbody* c = j->connectedBody.get();
      if (!registered(a) || !registered(c) || a == c) continue;
      bool ka = a->proxy_->kinematic, kc = c->proxy_->kinematic;
      if (ka && !kc) a->proxy_->anchor = true;
      if (kc && !ka) c->proxy_->anchor = true;
    }
  }
  for (size_t i = 0; i < bodyProxies_.size(); ++i) {
    BodyProxy& p = *bodyProxies_[i];
    bool want = WantsWorld(p);
    if (want == p.inWorld) continue;
    Rigidbody* b = bodies_[i];
    if (want) AddBodyToWorld(b);
    else RemoveBodyFromWorld(p);
    BumpGeneration(p);  // its joints are worked out again
  }
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
  syncListDirty_ = true;
  BodyProxy& p = *b->proxy_;
  // Its joints are made again: the generation moves. Those whose constraint holds it let go now.
  if (p.constraints > 0) DetachJoints(b);
  RemoveBodyFromWorld(p);
  BumpGeneration(p);
  StateOf(p).dirty = false;
  // Solid colliders owned by this body, in a stable order.
  p.solids.clear();
  for (Collider* c : p.owned) {
    ColliderProxy& cp = *c->proxy_;
    cp.inBody = false;
    if (c->isTrigger) continue;
    ColliderShape s = c->Shape();
    if (s.kind == ColliderShape::Kind::Mesh && !b->isKinematic) {
      if (!cp.warnedMesh)
        Log::Warning(Str("MeshCollider on '", c->gameObject()->name(), "' is static only; left out of dynamic body '",
                         b->gameObject()->name(), "'"));
      cp.warnedMesh = true;
      NoteApplied(cp, c, s);
      continue;
    }
    p.solids.push_back(c);
  }
  std::sort(p.solids.begin(), p.solids.end(), [](Collider* x, Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });

  // Shapes and their poses in the body object's frame.
  btTransform bodyObj(ToBt(b->transform()->rotation()), ToBt(b->transform()->position()));
  btTransform invObj = bodyObj.inverse();
  std::vector<btCollisionShape*> shapes;
  std::vector<btTransform> locals;
  Vec3 comSum(0);
  float volSum = 0;
  for (Collider* c : p.solids) {
    ColliderProxy& cp = *c->proxy_;
    // A collider that was static until now leaves the world as an object of its own before its
    // shape is made again for the body (the object would hold the freed shape).
    if (cp.object) RemoveColliderObject(cp);
    ColliderShape s = c->Shape();
    btCollisionShape* shape = BuildShape(cp, s, c);
    NoteApplied(cp, c, s);
    cp.obj.layer = StateOf(cp).appliedLayer;
    cp.seenVersion = c->transform()->version();
    if (!shape) continue;
    cp.offObject = c->gameObject() != b->gameObject();
    cp.local = cp.offObject ? invObj * ColliderFrame(c, s) : btTransform(btQuaternion::getIdentity(), ToBt(s.center));
    float vol = 1;
    switch (s.kind) {
      case ColliderShape::Kind::Box: vol = 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z; break;
      case ColliderShape::Kind::Sphere: vol = 4.18879f * s.radius * s.radius * s.radius; break;
      case ColliderShape::Kind::Capsule:
        vol = 3.14159f * s.radius * s.radius * (std::max(0.0f, s.height - 2 * s.radius) + 1.33333f * s.radius);
        break;
      case ColliderShape::Kind::Mesh: vol = 1e-6f; break;
    }
    vol = std::max(vol, 1e-6f);
    comSum += FromBt(cp.local.getOrigin()) * vol;
    volSum += vol;
    shapes.push_back(shape);
    locals.push_back(cp.local);
  }
  // Drop colliders whose shape could not be built.
  p.solids.erase(std::remove_if(p.solids.begin(), p.solids.end(), [](Collider* c) { return !c->proxy_->shape; }), p.solids.end());
  for (Collider* c : p.solids) c->proxy_->inBody = true;
  for (size_t i = 0; i < p.solids.size(); ++i) p.solids[i]->proxy_->childIndex = int(i);

  p.com = volSum > 0 ? comSum / volSum : Vec3(0);
  p.compound.reset();
  btCollisionShape* bodyShape = &p.empty;
  bool single = shapes.size() == 1 && locals[0].getBasis() == btMatrix3x3::getIdentity();
  if (single) {
    bodyShape = shapes[0];
  } else if (!shapes.empty()) {
    p.compound = std::make_unique<btCompoundShape>(true, int(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i) {
      btTransform t = locals[i];
      t.setOrigin(t.getOrigin() - ToBt(p.com));
      p.compound->addChildShape(t, shapes[i]);
    }
    bodyShape = p.compound.get();
  }
  p.obj.layerBits = 0;
  for (Collider* c : p.solids) p.obj.layerBits |= 1u << LayerOf(c);
  p.obj.shapeless = p.solids.empty();
  p.obj.single = p.compound || p.solids.empty() ? nullptr : p.solids[0];
  p.obj.listenVersion = ~0ull;
  p.obj.id = p.obj.single ? uint32_t(p.obj.single->GetInstanceID()) : 0;
  p.obj.layer = LayerOf(b);
  p.layer = p.obj.layer;
  p.rb->setCollisionShape(bodyShape);
  btTransform frame = BodyFrame(b);
  p.rb->setWorldTransform(frame);
  p.rb->setInterpolationWorldTransform(frame);
  p.writtenVersion = b->transform()->version();
  ApplyBodyParams(b, true);
  membershipDirty_ = true;
  if (WantsWorld(p)) AddBodyToWorld(b);
  // Triggers on this body follow its kind.
  for (Collider* c : p.owned)
    if (c->isTrigger) MarkColliderDirty(*c->proxy_);
}

void PhysicsWorld::ApplyBodyParams(Rigidbody* b, bool force) {
  BodyProxy& p = *b->proxy_;
  BodyState& st = StateOf(p);
  btRigidBody* rb = p.rb.get();
  float dt = lastDt_ > 0 ? lastDt_ : 0.02f;
  bool kindChanged = force || st.kinematic != b->isKinematic;
  bool massChanged = force || st.mass != b->mass;
  if (kindChanged || massChanged) {
    bool wasKinematic = st.kinematic;
    if (st.kinematic != b->isKinematic) worldListDirty_ = true;
    p.kinematic = st.kinematic = b->isKinematic;
    st.mass = b->mass;
    p.obj.kind = b->isKinematic ? PhysKind::Kinematic : PhysKind::Dynamic;
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b->isKinematic) {
      rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
      rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb->setCollisionFlags(flags);
      float m = std::max(b->mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (rb->getCollisionShape() == &p.empty) {
        float r = 0.5f;
        inertia = btVector3(1, 1, 1) * (0.4f * m * r * r);
      } else {
        rb->getCollisionShape()->calculateLocalInertia(m, inertia);
      }
      rb->setMassProps(m, inertia);
      rb->forceActivationState(ACTIVE_TAG);
      rb->setDeactivationTime(0);
      if (!force && wasKinematic) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
      }
    }
    rb->updateInertiaTensor();
    st.constraints = -1;  // factors depend on the kind
    if (!force && kindChanged) {
      BumpGeneration(p);  // a joint may start or stop acting
      membershipDirty_ = true;
    }
    if (!force && kindChanged && p.inWorld) {
      ReaddObject(rb);
      for (Collider* c : p.owned)
        if (c->isTrigger) MarkColliderDirty(*c->proxy_);
    }
  }
  if (force || st.drag != b->drag || st.angularDrag != b->angularDrag) {
    st.drag = b->drag;
    st.angularDrag = b->angularDrag;
    auto damping = [dt](float d) {
      float keep = std::max(0.0f, 1 - std::max(0.0f, d) * dt);
      return keep <= 0 ? 1.0f : 1.0f - std::pow(keep, 1.0f / dt);
    };
    rb->setDamping(damping(b->drag), damping(b->angularDrag));
  }
  if (st.constraints != b->constraints) {
    st.constraints = b->constraints;
    int c = b->constraints;
    using namespace RigidbodyConstraints;
    rb->setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
  }
  if (force || st.useGravity != b->useGravity || (gravityChanged_ && b->useGravity)) {
    const Vec3 g = b->useGravity ? gravity_ : Vec3(0);
    st.useGravity = b->useGravity;
    rb->setGravity(ToBt(g));
    if (!b->isKinematic) rb->activate(true);
  }
  if (int layer = layersChanged_ ? LayerOf(b) : p.layer; layer != p.layer) {
    p.layer = layer;
    p.obj.layer = layer;
    if (p.inWorld) ReaddObject(rb);
  }
}

void PhysicsWorld::DetachJoints(Rigidbody* b) {
  for (const JointState& st : jointState_)
    if (st.a == b || st.b == b) DestroyJointConstraint(*st.joint->proxy_);
}

void PhysicsWorld::DestroyJointConstraint(JointProxy& p) {
  if (p.constraint) {
    world_->removeConstraint(p.constraint.get());
    p.constraint.reset();
    --p.a->proxy_->constraints;  // both are registered while it exists
    if (p.b) --p.b->proxy_->constraints;
  }
  MarkJointDirty(p);
}

void PhysicsWorld::RebuildJoint(CharacterJoint* j) {
  JointProxy& p = *j->proxy_;
  Rigidbody* a = j->GetComponent<Rigidbody>();
  Rigidbody* b = j->connectedBody.get();
  auto registered = [](Rigidbody* r) { return r && r->proxy_ && r->proxy_->slot >= 0; };
  // A joint whose connected part is gone lets go rather than pinning the child to the world.
  if (b) p.connected = true;
  if (!registered(a) || (b && !registered(b)) || a == b || (!b && p.connected)) {
    DestroyJointConstraint(p);
    return;
  }
  JointState& st = jointState_[size_t(p.slot)];
  if (p.constraint && p.a == a && p.b == b && p.genA == a->proxy_->generation && (!b || p.genB == b->proxy_->generation)) {
    st.dirty = false;
    return;
  }
  DestroyJointConstraint(p);
  if (!p.haveFrames || p.a != a || p.b != b) {
    // Frame on A in its object frame: anchor and axes (scaled anchor, rotation only).
    Vec3 s = a->transform()->lossyScale();
    Vec3 x = math::Normalized(j->axis);
    if (glm::length(x) < 1e-6f) x = Vec3(1, 0, 0);
    Vec3 y = j->swingAxis - x * glm::dot(j->swingAxis, x);
    if (glm::length(y) < 1e-6f) y = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) - x * x.y : Vec3(0, 0, 1) - x * x.z;
    y = math::Normalized(y);
    Vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    p.frameA = btTransform(basis, ToBt(j->anchor * s));
    btTransform aObj(ToBt(a->transform()->rotation()), ToBt(a->transform()->position()));
    btTransform world = aObj * p.frameA;
    if (b) {
      btTransform bObj(ToBt(b->transform()->rotation()), ToBt(b->transform()->position()));
      p.frameB = bObj.inverse() * world;
    } else {
      p.frameB = world;
    }
    p.haveFrames = true;
  }
  p.a = st.a = a;
  p.b = st.b = b;
  p.genA = a->proxy_->generation;
  p.genB = b ? b->proxy_->generation : 0;
  st.dirty = false;
  // Between kinematic parts (or a kinematic part and the world) the joint does nothing.
  if (a->proxy_->kinematic && (!b || b->proxy_->kinematic)) return;
  if (!a->proxy_->inWorld || (b && !b->proxy_->inWorld)) {
    // The kinematic side is not an anchor yet (its connected body changed): next flush.
    membershipDirty_ = true;
    st.dirty = true;
    return;
  }
  btTransform comA(btQuaternion::getIdentity(), ToBt(a->proxy_->com));
  btTransform fa = comA.inverse() * p.frameA;
  const float d2r = 0.0174532925f;
  if (b) {
    btTransform comB(btQuaternion::getIdentity(), ToBt(b->proxy_->com));
    btTransform fb = comB.inverse() * p.frameB;
    p.constraint = std::make_unique<btConeTwistConstraint>(*a->proxy_->rb, *b->proxy_->rb, fa, fb);
  } else {
    p.constraint = std::make_unique<btConeTwistConstraint>(*a->proxy_->rb, fa);
  }
  p.constraint->setLimit(j->swing1Limit * d2r, j->swing2Limit * d2r, j->twistLimit * d2r);
  world_->addConstraint(p.constraint.get(), !j->enableCollision);
  ++a->proxy_->constraints;
  if (b) ++b->proxy_->constraints;
  st.dirty = false;
}

void PhysicsWorld::Flush() {
  if (stepping_) return;
  if (World* w = World::CurrentOrNull()) {
    if (w->hierarchyVersion() != seenHierarchy_) {
      seenHierarchy_ = w->hierarchyVersion();
      structureDirty_ = true;
    }
  }
  // Layers are read again only when some object's layer changed.
  layersChanged_ = GameObject::layersVersion() != seenLayers_;
  seenLayers_ = GameObject::layersVersion();
  const bool structureDirty = structureDirty_;
  if (structureDirty_) {
    structureDirty_ = false;
    orderDirty_ = true;
    for (Collider* c : colliders_) {
      ColliderProxy& p = *c->proxy_;
      Rigidbody* o = FindOwner(c);
      if (o != p.owner) {
        MarkBodyDirty(p.owner);
        MarkBodyDirty(o);
        SetOwner(p, c, o);
        MarkColliderDirty(p);
        p.listenVersion = ~0ull;  // its body's object hears it now
        p.listenKnown = false;
      }
    }
    for (JointState& j : jointState_) j.dirty = true;
  }
  // The components' fields against what Bullet was last given: one pass over each packed
  // array, reading each component once, fetching components a few slots ahead.
  constexpr size_t kAhead = 16;  // about a memory latency of this loop's work
  for (size_t i = 0, n = colliderState_.size(); i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&colliderState_[i + kAhead].collider->isTrigger);
    CheckCollider(colliderState_[i]);
  }
  for (size_t i = 0, n = bodyState_.size(); i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&bodyState_[i + kAhead].body->mass);
    const BodyState& st = bodyState_[i];
    Rigidbody* b = st.body;
    if (st.dirty) RebuildBody(b);
    else if (layersChanged_ || gravityChanged_ || st.kinematic != b->isKinematic || st.mass != b->mass ||
             st.drag != b->drag || st.angularDrag != b->angularDrag || st.constraints != b->constraints ||
             st.useGravity != b->useGravity)
      ApplyBodyParams(b, false);  // does nothing unless one of these moved
  }
  gravityChanged_ = false;
  if (collidersDirty_) {
    collidersDirty_ = false;
    for (ColliderState& st : colliderState_) {
      if (!st.dirty) continue;
      Collider* c = st.collider;
      if (!(c->proxy_->owner && !c->isTrigger)) RebuildColliderObject(c);
      else st.dirty = false;
    }
  }
  if (structureDirty) membershipDirty_ = true;
  UpdateMembership();
  // Generations move only when bodies are rebuilt, change kind or enter or leave the world.
  const bool generations = generationMoved_;
  generationMoved_ = false;
  for (size_t i = 0, n = jointState_.size(); i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&jointState_[i + kAhead].joint->connectedBody);
    const JointState& st = jointState_[i];
    CharacterJoint* j = st.joint;
    // Not dirty means a and b were bound by the last rebuild and are still registered (removing
    // a body marks its joints dirty).
    auto moved = [](const JointProxy& p) {
      return p.a->proxy_->generation != p.genA || (p.b && p.b->proxy_->generation != p.genB);
    };
    if (st.dirty || (generations && moved(*j->proxy_)) || j->connectedBody.get() != st.b) RebuildJoint(j);
  }
  if (orderDirty_) {
    orderDirty_ = false;
    for (Rigidbody* b : bodies_) {
      int d = 0;
      for (Transform* t = b->transform()->parent(); t; t = t->parent()) ++d;
      b->proxy_->depth = d;
    }
    worldListDirty_ = true;
  }
  if (worldListDirty_) RebuildWorldLists();
}

void PhysicsWorld::FlushForQuery() {
  World* w = World::CurrentOrNull();
  if (structureDirty_ || (w && w->hierarchyVersion() != seenHierarchy_)) Flush();
}

void PhysicsWorld::SyncTransforms() {
  if (worldListDirty_) RebuildWorldLists();
  for (BodyProxy* bp : worldBodies_) {
    BodyProxy& p = *bp;
    if (!p.inWorld) continue;
    uint64_t v = p.t->version();
    if (v == p.writtenVersion) continue;
    p.writtenVersion = v;
    btTransform frame = BodyFrame(p);
    p.rb->setWorldTransform(frame);
    if (!p.kinematic) {
      p.rb->setInterpolationWorldTransform(frame);
      p.rb->activate(true);
    }
    world_->updateSingleAabb(p.rb.get());
  }
  // Only colliders with an object of their own and those on a child of their body's object
  // follow their transform here; the rest move with their body.
  if (syncListDirty_) {
    syncListDirty_ = false;
    syncColliders_.clear();
    for (ColliderProxy* cp : colliderProxies_)
      if (cp->object || (cp->inBody && cp->offObject)) syncColliders_.push_back(cp);
  }
  for (ColliderProxy* cp : syncColliders_) {
    ColliderProxy& p = *cp;
    uint64_t v = p.t->version();
    if (v == p.seenVersion) continue;
    p.seenVersion = v;
    if (p.object) {
      p.object->setWorldTransform(ColliderFrame(p));
      world_->updateSingleAabb(p.object.get());
    } else if (p.inBody && p.offObject) {
      BodyProxy& bp = *p.owner->proxy_;
      btTransform bodyObj(ToBt(p.owner->transform()->rotation()), ToBt(p.owner->transform()->position()));
      btTransform local = bodyObj.inverse() * ColliderFrame(p);
      bool moved = (local.getOrigin() - p.local.getOrigin()).length2() > 1e-10f ||
                   std::fabs(std::fabs(local.getRotation().dot(p.local.getRotation())) - 1) > 1e-6f;
      if (!moved) continue;
      p.local = local;
      if (bp.compound && p.childIndex >= 0 && p.childIndex < bp.compound->getNumChildShapes()) {
        btTransform t = local;
        t.setOrigin(t.getOrigin() - ToBt(bp.com));
        bp.compound->updateChildTransform(p.childIndex, t, true);
        if (bp.inWorld) world_->updateSingleAabb(bp.rb.get());
      } else {
        StateOf(bp).dirty = true;  // a single-shape body that now needs an offset
        structureDirty_ = true;
      }
    }
  }
}

// ---- step ------------------------------------------------------------------------------------

Vec3 PhysicsWorld::BodyVelocity(Rigidbody* b, bool preStep) const {
  if (!b || !b->proxy_ || !b->proxy_->rb) return Vec3(0);
  // Collision events give the velocities from before the step (kept by the step itself);
  // bodies out of the world are not moved by it.
  if (preStep && !b->isKinematic && b->proxy_->inWorld && b->proxy_->slot >= 0) return FromBt(preStep_[size_t(b->proxy_->slot)]);
  return FromBt(b->proxy_->rb->getLinearVelocity());
}

void PhysicsWorld::Step(float dt) {
  if (stepping_) {
    Log::Warning("Physics: a step was asked for during a step; ignored");
    return;
  }
  if (dt <= 0) return;
  if (std::fabs(dt - lastDt_) > 1e-6f) {
    lastDt_ = dt;
    for (BodyState& st : bodyState_) st.drag = -1;  // damping depends on the step
  }
  Flush();
  // Structure rebuilt by moved child colliders.
  if (structureDirty_) Flush();
  SyncTransforms();
  for (Rigidbody* b : pending_) {
    BodyProxy& p = *b->proxy_;
    btRigidBody* rb = p.rb.get();
    if (!b->isKinematic && p.inWorld) {
      // Most bodies have one kind of push queued: the others are not touched (each reads and
      // writes its own part of the Bullet body).
      const Vec3 zero(0);
      rb->activate(true);
      if (b->pendingForce_ != zero) rb->applyCentralForce(ToBt(b->pendingForce_));
      if (b->pendingDeltaV_ != zero)
        rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(b->pendingDeltaV_) * rb->getLinearFactor());
      if (b->pendingTorque_ != zero) rb->applyTorque(ToBt(b->pendingTorque_));
      if (b->pendingDeltaW_ != zero)
        rb->setAngularVelocity(rb->getAngularVelocity() + ToBt(b->pendingDeltaW_) * rb->getAngularFactor());
    }
    b->pendingForce_ = b->pendingDeltaV_ = b->pendingTorque_ = b->pendingDeltaW_ = Vec3(0);
    b->hasPending_ = false;
  }
  pending_.clear();
  stepping_ = true;
  triggerTouches_.clear();
  world_->stepSimulation(dt, 0, dt);
  stepping_ = false;
  ++stepCount_;
  WriteBack();
  CollectEvents();
  DispatchEvents();
}

void PhysicsWorld::WriteBack() {
  if (worldListDirty_) RebuildWorldLists();
  for (BodyProxy* bp : writeOrder_) {
    BodyProxy& p = *bp;
    if (!p.inWorld || p.kinematic) continue;
    Transform* t = p.t;
    if (!p.rb->isActive() && t->version() == p.writtenVersion) continue;
    const btTransform& w = p.rb->getWorldTransform();
    Quat r = FromBt(w.getRotation());
    t->SetPositionAndRotation(FromBt(w.getOrigin()) - r * p.com, r);
    p.writtenVersion = t->version();
  }
  // Own objects of child colliders moved by the write-back are updated at the next sync.
}

Collider* PhysicsWorld::ResolveCollider(const PhysObject* o, int index) const {
  if (!o) return nullptr;
  if (o->collider) return o->collider;
  if (o->single) return o->single;
  if (!o->body || !o->body->proxy_) return nullptr;
  const BodyProxy& bp = *o->body->proxy_;
  if (bp.solids.empty()) return nullptr;
  if (bp.compound && index >= 0 && index < int(bp.solids.size())) return bp.solids[size_t(index)];
  return bp.solids[0];
}

// ---- pair table ------------------------------------------------------------------------------

size_t PhysicsWorld::PairTable::SlotOf(uint64_t key) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(key);; i = (i + 1) & mask)
    if (slots_[i].rec < 0 || slots_[i].key == key) return i;
}

int PhysicsWorld::PairTable::Find(uint64_t key) const {
  if (slots_.empty()) return -1;
  return slots_[SlotOf(key)].rec;
}

void PhysicsWorld::PairTable::Grow() {
  const size_t size = slots_.empty() ? 64 : slots_.size() * 2;
  shift_ = 64 - std::countr_zero(size);
  slots_.assign(size, Slot{});
  for (size_t r = 0; r < records_.size(); ++r) slots_[SlotOf(records_[r].key)] = Slot{records_[r].key, int(r)};
}

int PhysicsWorld::PairTable::Insert(uint64_t key) {
  if ((records_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t i = SlotOf(key);
  slots_[i] = Slot{key, int(records_.size())};
  records_.emplace_back().key = key;
  return slots_[i].rec;
}

int PhysicsWorld::PairTable::Remove(int index) {
  const size_t mask = slots_.size() - 1;
  // Free the slot, then pull back the entries after it that would no longer be found.
  size_t hole = SlotOf(records_[size_t(index)].key);
  for (size_t i = (hole + 1) & mask; slots_[i].rec >= 0; i = (i + 1) & mask) {
    const size_t home = Home(slots_[i].key);
    // The entry stays unless its home lies cyclically in (hole, i].
    const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole].rec = -1;
  const int last = int(records_.size()) - 1;
  if (index == last) {
    records_.pop_back();
    return -1;
  }
  records_[size_t(index)] = std::move(records_.back());
  records_.pop_back();
  slots_[SlotOf(records_[size_t(index)].key)].rec = index;
  return last;
}

// ---- events ----------------------------------------------------------------------------------

void PhysicsWorld::AddContact(int stepIndex, const btManifoldPoint& pt, const Collider* ca) {
  StepPair& sp = stepPairs_[size_t(stepIndex)];
  const bool swapped = sp.a != ca;
  ContactPoint cp;
  cp.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
  Vec3 nOnB = FromBt(pt.m_normalWorldOnB);  // from B towards A
  cp.normal = swapped ? -nOnB : nOnB;
  cp.thisCollider = sp.a;
  cp.otherCollider = sp.b;
  cp.separation = pt.getDistance();
  sp.impulseOnA += cp.normal * pt.getAppliedImpulse();
  raw_.push_back(RawContact{stepIndex, cp});
}

void PhysicsWorld::GroupContacts() {
  contacts_.resize(raw_.size());
  for (auto& sp : stepPairs_) sp.contactCount = 0;
  for (auto& r : raw_) stepPairs_[size_t(r.pair)].contactCount++;
  int off = 0;
  for (auto& sp : stepPairs_) {
    sp.firstContact = off;
    off += sp.contactCount;
    sp.contactCount = 0;
  }
  for (auto& r : raw_) {
    StepPair& sp = stepPairs_[size_t(r.pair)];
    contacts_[size_t(sp.firstContact + sp.contactCount++)] = r.cp;
  }
}

// The contacts of the pairs nobody heard when they were collected, made before the first
// handler of the step runs: until then nothing has changed (the points are still Bullet's of
// this step), and a handler may add a listener that hears one of them later in the same
// dispatch.
void PhysicsWorld::MakeLazyContacts() {
  for (const LazyContact& l : lazyContacts_) AddContact(l.stepIndex, *l.point, l.ca);
  lazyContacts_.clear();
  GroupContacts();
}

void PhysicsWorld::CollectEvents() {
  stepPairs_.clear();
  raw_.clear();
  lazyContacts_.clear();
  std::vector<PairRecord>& records = pairs_.records();
  // A pair seen this step: new (or a stale record of other colliders) means an enter.
  auto markPair = [&](int ri, uint64_t key, bool inserted, Collider* ca, Collider* cb, bool trig, uint8_t listens) {
    PairRecord& rec = records[size_t(ri)];
    // Ids are never reused, so a record found by its key is of these two colliders: it began
    // earlier unless it is new.
    const bool enter = inserted || (rec.rawA != ca && rec.rawA != cb);
    if (enter) {
      rec.a = Ref<Collider>(ca);
      rec.b = Ref<Collider>(cb);
      rec.rawA = ca;
      rec.rawB = cb;
      rec.trigger = trig;
    }
    rec.stamp = stepCount_;
    rec.stepIndex = int(stepPairs_.size());
    stepPairs_.push_back(StepPair{key, rec.rawA, rec.rawB, ri, trig, enter, listens});
  };
  auto lookUp = [&](uint64_t key, bool& inserted) {
    int ri = pairs_.Find(key);
    inserted = ri < 0;
    return inserted ? pairs_.Insert(key) : ri;
  };
  int n = dispatcher_->getNumManifolds();
  btPersistentManifold** manifolds = dispatcher_->getInternalManifoldPointer();
  for (int i = 0; i < n; ++i) {
    // Manifolds are far apart and each is read at its two ends (the first contact points and
    // the bodies after them): ask for a later one while this one is worked on.
    if (i + 4 < n) {
      const char* ahead = reinterpret_cast<const char*>(manifolds[i + 4]);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
      __builtin_prefetch(ahead + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint));
    }
    // Then, by the bodies read from it, its objects' PhysObjects, and then the slot of the pair
    // table their ids lead to (the pair of most manifolds: one collider on each side).
    if (i + 2 < n && manifolds[i + 2]->getNumContacts() > 0) {
      __builtin_prefetch(PO(manifolds[i + 2]->getBody0()));
      __builtin_prefetch(PO(manifolds[i + 2]->getBody1()));
    }
    if (i + 1 < n && manifolds[i + 1]->getNumContacts() > 0) {
      const PhysObject* a = PO(manifolds[i + 1]->getBody0());
      const PhysObject* b = PO(manifolds[i + 1]->getBody1());
      if (a && b) pairs_.Prefetch(PairKey(a->id, b->id));
    }
    btPersistentManifold* m = manifolds[i];
    int nc = m->getNumContacts();
    if (nc == 0) continue;
    PhysObject* oa = PO(m->getBody0());
    PhysObject* ob = PO(m->getBody1());
    if (!oa || !ob) continue;
    bool trig = oa->trigger || ob->trigger;
    float touch = trig ? kTriggerTouch : kSolidTouch;
    // The points of a manifold mostly name the same two colliders: look the pair up once.
    int seen0 = -2, seen1 = -2;
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    int stepIndex = -1;
    for (int k = 0; k < nc; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > touch) continue;
      if (pt.m_index0 != seen0 || pt.m_index1 != seen1) {
        seen0 = pt.m_index0;
        seen1 = pt.m_index1;
        ca = ResolveCollider(oa, pt.m_index0);
        cb = ResolveCollider(ob, pt.m_index1);
        stepIndex = -1;
        if (!ca || !cb || ca == cb) continue;
        uint64_t key = PairKey(IdOf(oa, ca), IdOf(ob, cb));
        bool inserted;
        const int ri = lookUp(key, inserted);
        if (inserted || records[size_t(ri)].stamp != stepCount_)
          markPair(ri, key, inserted, ca, cb, trig, Listening(oa, ca) | Listening(ob, cb));
        stepIndex = records[size_t(ri)].stepIndex;
      }
      if (stepIndex < 0 || trig) continue;
      if (!WantsContacts(stepPairs_[size_t(stepIndex)])) {
        // Nobody hears this pair's contacts: they are made only if a handler runs (see
        // MakeLazyContacts).
        lazyContacts_.push_back(LazyContact{&pt, ca, stepIndex});
        continue;
      }
      AddContact(stepIndex, pt, ca);
    }
  }
  for (auto [o0, o1] : triggerTouches_) {
    PhysObject* pa = PO(o0);
    PhysObject* pb = PO(o1);
    Collider* ca = ResolveCollider(pa, -1);
    Collider* cb = ResolveCollider(pb, -1);
    if (!ca || !cb || ca == cb) continue;
    uint64_t key = PairKey(IdOf(pa, ca), IdOf(pb, cb));
    bool inserted;
    const int ri = lookUp(key, inserted);
    if (!inserted && records[size_t(ri)].stamp == stepCount_) continue;
    markPair(ri, key, inserted, ca, cb, true, Listening(pa, ca) | Listening(pb, cb));
  }
  GroupContacts();
  // Pairs that stopped touching.
  exits_.clear();
  exitTrigger_.clear();
  for (size_t i = 0; i < records.size();) {
    PairRecord& rec = records[i];
    if (rec.stamp == stepCount_) {
      ++i;
      continue;
    }
    Collider* a = rec.a.get();
    Collider* b = rec.b.get();
    // Only live, simulated colliders hear that a pair ended; a removed side ends it silently.
    if (a && b && a->isSimulated() && b->isSimulated()) {
      exits_.emplace_back(std::move(rec.a), std::move(rec.b));
      exitTrigger_.push_back(rec.trigger);
    }
    // The last record moves here: if it is one of this step's, its step pair follows it.
    if (pairs_.Remove(int(i)) >= 0 && records[i].stamp == stepCount_)
      stepPairs_[size_t(records[i].stepIndex)].rec = int(i);
  }
}

enum EventKind { kEnter = 0, kStay = 1, kExit = 2 };

namespace {
// The hook an event calls.
uint8_t HookBit(bool collision, int kind) {
  static constexpr uint8_t kBits[2][3] = {{kHookTriggerEnter, kHookTriggerStay, kHookTriggerExit},
                                          {kHookCollisionEnter, kHookCollisionStay, kHookCollisionExit}};
  return kBits[collision ? 1 : 0][kind];
}

// Behaviours that hear a collider's events: those of the collider's object, then of its body's
// object. The physics components never listen (their hooks are final and empty).
bool Hears(Component* c) {
  return c->IsBehaviour() && !ComponentCast<Collider>(c) && !ComponentCast<Rigidbody>(c);
}
}  // namespace

uint8_t PhysicsWorld::Listening(Collider* self) {
  ColliderProxy* p = self->proxy_.get();
  const uint64_t version = GameObject::componentsVersion();
  if (p && p->listenVersion == version) return p->listens;
  GameObject* objs[2] = {self->gameObject(), nullptr};
  Rigidbody* rb = p ? p->owner : nullptr;
  if (rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
  // Components came or went somewhere: the verdict stands unless they did on these two.
  const uint32_t rev0 = objs[0] ? objs[0]->componentsRevision() : 0;
  const uint32_t rev1 = objs[1] ? objs[1]->componentsRevision() : 0;
  if (p && p->listenKnown && p->listenRevision[0] == rev0 && p->listenRevision[1] == rev1) {
    p->listenVersion = version;
    return p->listens;
  }
  uint8_t bits = 0;
  for (GameObject* go : objs) {
    if (!go) continue;
    for (auto& c : go->components())
      if (Hears(c.get())) bits |= static_cast<const Behaviour*>(c.get())->contactHooks();
  }
  if (p) {
    p->listenVersion = version;
    p->listens = bits;
    p->listenKnown = true;
    p->listenRevision[0] = rev0;
    p->listenRevision[1] = rev1;
  }
  return bits;
}

uint8_t PhysicsWorld::Listening(PhysObject* o, Collider* c) {
  if (c != o->collider && c != o->single) return Listening(c);  // a child of a compound body
  const uint64_t version = GameObject::componentsVersion();
  if (o->listenVersion != version) {
    o->listens = Listening(c);
    o->listenVersion = version;
  }
  return o->listens;
}

template <class Fill>
void PhysicsWorld::Deliver(Collider* self, Collider* other, int kind, Collision* col, const Fill& fill) {
  // Disabled behaviours hear it too, so they can switch themselves on in response; nothing is
  // looked up or filled in when no class on either object overrides the hook.
  const uint8_t want = HookBit(col != nullptr, kind);
  if (!(Listening(self) & want)) return;
  GameObject* objs[2] = {self->gameObject(), nullptr};
  Rigidbody* rb = self->proxy_ ? self->proxy_->owner : nullptr;
  if (rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
  size_t base = targets_.size();
  for (GameObject* go : objs) {
    if (!go) continue;
    for (auto& c : go->components())
      if (Hears(c.get()) && (static_cast<const Behaviour*>(c.get())->contactHooks() & want))
        targets_.emplace_back(static_cast<Behaviour*>(c.get()));
  }
  if (targets_.size() == base) return;
  if (!handlersRan_ && !lazyContacts_.empty()) MakeLazyContacts();
  fill();
  handlersRan_ = true;
  Ref<Collider> selfRef(self), otherRef(other);
  for (size_t i = base; i < targets_.size(); ++i) {
    Behaviour* b = targets_[i].get();
    if (!b || !selfRef || !otherRef) continue;
    if (col) {
      if (kind == kEnter) b->OnCollisionEnter(*col);
      else if (kind == kStay) b->OnCollisionStay(*col);
      else b->OnCollisionExit(*col);
    } else {
      if (kind == kEnter) b->OnTriggerEnter(*other);
      else if (kind == kStay) b->OnTriggerStay(*other);
      else b->OnTriggerExit(*other);
    }
  }
  targets_.resize(base);
}

void PhysicsWorld::DispatchEvents() {
  auto fill = [&](Collision& c, Collider* self, Collider* other, const StepPair* sp, bool sideA) {
    c.collider = other;
    c.rigidbody = other->proxy_ ? other->proxy_->owner : nullptr;
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    c.contacts.clear();
    c.impulse = Vec3(0);
    Rigidbody* selfRb = self->proxy_ ? self->proxy_->owner : nullptr;
    c.relativeVelocity = BodyVelocity(c.rigidbody, true) - BodyVelocity(selfRb, true);
    if (!sp) return;
    c.impulse = sideA ? sp->impulseOnA : -sp->impulseOnA;
    for (int i = 0; i < sp->contactCount; ++i) {
      ContactPoint cp = contacts_[size_t(sp->firstContact + i)];
      if (!sideA) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
      c.contacts.push_back(cp);
    }
  };
  // Handlers may enable, disable or destroy anything, either side at once: both are read back
  // through the Refs of the pair's record (records change only when the next step collects).
  auto live = [](const Ref<Collider>& a, const Ref<Collider>& b) {
    return a && b && a->isSimulated() && b->isSimulated();
  };
  auto deliverPair = [&](const Ref<Collider>& ra, const Ref<Collider>& rb, int kind, bool trigger, const StepPair* sp) {
    if (!live(ra, rb)) return;
    auto none = [] {};
    if (trigger) {
      Deliver(ra.get(), rb.get(), kind, nullptr, none);
      if (live(ra, rb)) Deliver(rb.get(), ra.get(), kind, nullptr, none);
      return;
    }
    Deliver(ra.get(), rb.get(), kind, &scratch_, [&] { fill(scratch_, ra.get(), rb.get(), sp, true); });
    if (!live(ra, rb)) return;
    Deliver(rb.get(), ra.get(), kind, &scratch_, [&] { fill(scratch_, rb.get(), ra.get(), sp, false); });
  };
  handlersRan_ = false;
  // What the pairs' listens were worked out from (nothing runs between collecting and here).
  const uint64_t collected = GameObject::componentsVersion();
  auto exits = std::move(exits_);
  auto exitTrigger = std::move(exitTrigger_);
  exits_.clear();
  exitTrigger_.clear();
  for (size_t i = 0; i < exits.size(); ++i) deliverPair(exits[i].first, exits[i].second, kExit, exitTrigger[i], nullptr);
  for (const StepPair& sp : stepPairs_) {
    // A pair nobody on either side listens to is passed over without looking at its Refs:
    // until a handler runs nothing can have changed, and after one, nobody can have started
    // to listen unless components came or went (a removed side or listener hears nothing).
    if (!handlersRan_ || GameObject::componentsVersion() == collected) {
      if (!(sp.listens & HookBit(!sp.trigger, sp.enter ? kEnter : kStay))) continue;
    }
    const PairRecord& rec = pairs_.records()[size_t(sp.rec)];
    deliverPair(rec.a, rec.b, sp.enter ? kEnter : kStay, sp.trigger, &sp);
  }
  lazyContacts_.clear();  // Bullet may free the manifolds before the next step
}

// ---- settings --------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const Vec3& g) {
  if (g != gravity_) gravityChanged_ = true;
  gravity_ = g;
  world_->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning(Str("Physics.IgnoreLayerCollision: layers must be 0..31 (got ", a, ", ", b, ")"));
    return;
  }
  bool was = GetIgnoreLayerCollision(a, b);
  if (ignore) {
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  if (was == ignore) return;
  // Existing pairs are re-judged by re-entering the affected objects.
  for (Rigidbody* bd : bodies_)
    if (bd->proxy_->inWorld && (bd->proxy_->obj.layer == a || bd->proxy_->obj.layer == b)) ReaddObject(bd->proxy_->rb.get());
  for (Collider* c : colliders_) {
    ColliderProxy& p = *c->proxy_;
    if (p.object && (p.obj.layer == a || p.obj.layer == b)) ReaddObject(p.object.get());
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (ignore_[a] >> b) & 1u;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  uint64_t key = PairKey(a, b);
  // Forget pairs whose colliders are gone.
  for (auto it = ignoredRefs_.begin(); it != ignoredRefs_.end();) {
    if (!it->second) {
      ignoredPairs_.erase(it->first);
      it = ignoredRefs_.erase(it);
    } else {
      ++it;
    }
  }
  if (ignore) {
    ignoredPairs_.insert(key);
    ignoredRefs_[key] = Ref<Collider>(a->GetInstanceID() < b->GetInstanceID() ? a : b);
  } else {
    ignoredPairs_.erase(key);
    ignoredRefs_.erase(key);
  }
  auto readd = [&](Collider* c) {
    ColliderProxy* p = c->proxy_.get();
    if (!p || p->slot < 0) return;
    if (p->object) ReaddObject(p->object.get());
    else if (p->inBody && p->owner->proxy_->inWorld) ReaddObject(p->owner->proxy_->rb.get());
  };
  readd(a);
  readd(b);
}

// ---- queries ---------------------------------------------------------------------------------

namespace {
bool QueryAccepts(const btBroadphaseProxy* p, int mask, bool triggers) {
  if ((p->m_collisionFilterMask & 1) && !triggers) return false;
  return (uint32_t(p->m_collisionFilterGroup) & uint32_t(mask)) != 0;
}



bool ColliderAccepts(const Collider* c, int mask) { return (uint32_t(mask) >> (LayerOf(c) & 31)) & 1u; }

struct RayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsWorld* w;
  int mask;
  bool triggers;
  bool all;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  RaycastHit best;
  bool hasBest = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const PhysObject* o = PO(r.m_collisionObject);
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w->ResolveCollider(o, index);
    if (!c || !ColliderAccepts(c, mask)) return m_closestHitFraction;
    RaycastHit h;
    h.collider = c;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = math::Normalized(FromBt(n));
    btVector3 p = from.lerp(to, r.m_hitFraction);
    h.point = FromBt(p);
    h.distance = float((p - from).length());
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = h;
    hasBest = true;
    return r.m_hitFraction;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld* w;
  int mask;
  bool triggers;
  btVector3 from, to;
  RaycastHit best;
  bool hasBest = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const PhysObject* o = PO(r.m_hitCollisionObject);
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = w->ResolveCollider(o, index);
    if (!c || !ColliderAccepts(c, mask) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best.collider = c;
    best.normal = math::Normalized(FromBt(n));
    best.point = FromBt(r.m_hitPointLocal);
    best.distance = float((to - from).length() * r.m_hitFraction);
    hasBest = true;
    return r.m_hitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld* w;
  const btCollisionObject* query;
  int mask;
  bool triggers;
  bool firstOnly;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (co == query) return false;
    if (firstOnly && !found.empty()) return false;
    return QueryAccepts(proxy, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = firstIsQuery ? i1 : i0;
    Collider* c = w->ResolveCollider(PO(other), index);
    if (!c || !ColliderAccepts(c, mask)) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask, bool triggers) {
  FlushForQuery();
  Vec3 d = math::Normalized(dir);
  if (glm::length(d) < 0.5f || !(maxDistance > 0)) return false;
  float len = std::min(maxDistance, kMaxRay);
  RayCallback cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = false;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + d * len);
  world_->rayTest(cb.from, cb.to, cb);
  if (!cb.hasBest) return false;
  hit = cb.best;
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, bool triggers) {
  FlushForQuery();
  Vec3 d = math::Normalized(dir);
  if (glm::length(d) < 0.5f || !(maxDistance > 0)) return {};
  float len = std::min(maxDistance, kMaxRay);
  RayCallback cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = true;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + d * len);
  world_->rayTest(cb.from, cb.to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return cb.hits;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask,
                              bool triggers) {
  FlushForQuery();
  Vec3 d = math::Normalized(dir);
  if (glm::length(d) < 0.5f || !(maxDistance > 0) || !(radius > 0)) return false;
  float len = std::min(maxDistance, kMaxRay);
  btSphereShape sphere(radius);
  SweepCallback cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + d * len);
  btTransform a(btQuaternion::getIdentity(), cb.from), b(btQuaternion::getIdentity(), cb.to);
  world_->convexSweepTest(&sphere, a, b, cb, 0);
  if (!cb.hasBest) return false;
  hit = cb.best;
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& p, float r, int mask, bool triggers, bool firstOnly) {
  FlushForQuery();
  if (!(r > 0)) return {};
  btSphereShape sphere(r);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
  OverlapCallback cb;
  cb.w = this;
  cb.query = &probe;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.firstOnly = firstOnly;
  world_->contactTest(&probe, cb);
  return cb.found;
}

}  // namespace sc
