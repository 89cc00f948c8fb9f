#pragma once
// PhysicsWorld: the Bullet world behind the physics components (internal to engine/physics).
// Components register here when enabled and leave when disabled or destroyed; structural work
// (building shapes, bodies, joints) is deferred to Flush(), which runs at the start of every
// fixed step and before every query, so enabling, disabling, re-parenting or destroying at any
// moment (inside a contact event too) never touches Bullet while it is iterating.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace sc {

enum class PhysKind { Static, Kinematic, Dynamic };

// The bits of a broadphase proxy's filter mask (see FilterMask).
constexpr int kMaskTrigger = 1;
constexpr int kMaskKinematic = 2;
constexpr int kMaskDynamic = 4;
constexpr int kMaskKind = kMaskKinematic | kMaskDynamic;
constexpr int kMaskShapeless = 8;
constexpr int kMaskLayerShift = 8;
// Above the layer, a tag of the object's body (0: none): objects with different tags are not of
// one body, so the pair filter reads the objects only when the tags match.
constexpr int kMaskBodyShift = 13;
constexpr uint32_t kMaskBodyTags = 0x3FFFF;  // bits 13 to 30: the mask stays positive

// What every btCollisionObject's user pointer points at.
struct PhysObject {
  Collider* collider = nullptr;  // the only collider of a static or trigger object; null for a body
  Collider* single = nullptr;    // a body's collider when its shape is that one collider
  uint32_t id = 0;               // instance id of `collider` or `single` (pair keys without a look at them)
  Rigidbody* body = nullptr;     // the owning body (body objects and triggers on bodies)
  PhysKind kind = PhysKind::Static;
  bool trigger = false;
  int layer = 0;
  uint32_t layerBits = 0;  // layers of every collider in the object (queries on compound bodies)
  bool shapeless = false;  // a body with no solid collider: it touches nothing
  // Listening() of `collider` or `single` as of GameObject::componentsVersion (~0: not known),
  // kept here because the events read this object anyway.
  uint8_t listens = 0;
  uint64_t listenVersion = ~0ull;
};

// What the step reads of every registered component each time it runs lives in the world's
// packed arrays (ColliderState, BodyState, JointState, by the component's slot): a step that
// finds nothing changed reads each component's authored fields and walks those arrays in order,
// without following a pointer to a proxy. The proxies hold what the rebuilds and the passes over
// the Bullet world's members read; they put first what those passes read.
struct ColliderProxy {
  Transform* t = nullptr;        // its object's transform (kept here: the step reads it every time)
  uint64_t seenVersion = ~0ull;
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  Rigidbody* owner = nullptr;    // set through PhysicsWorld::SetOwner (the owner lists its colliders)
  int slot = -1;                 // index in the world's collider list, -1 when not registered
  int childIndex = -1;
  bool inBody = false;           // part of the owner's shape
  bool offObject = false;        // in the body, on one of its object's children
  uint8_t listens = 0;
  bool listenKnown = false;  // listens was worked out for its object and owner of now
  // ContactHook bits of the behaviours on its object and its body's object that hear its
  // events (listens), as of GameObject::componentsVersion (~0: check again), and the two
  // objects' own revisions of their components then (a component added elsewhere leaves it).
  uint64_t listenVersion = ~0ull;
  uint32_t listenRevision[2] = {0, 0};
  ColliderShape applied;         // as last given to Bullet (its centre places the object)
  btTransform local;             // pose relative to the owner's object frame
  PhysObject obj;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  bool warnedMesh = false;
};

struct ColliderState {
  Collider* collider = nullptr;
  Transform* t = nullptr;
  // The authored fields that make its shape (bit for bit) and its object's world scale, as
  // they were when they were last found to give the shape Bullet has (`known`): while they
  // stay, the shape is not derived again.
  uint32_t inputs[6] = {};
  Vec3 scale{0};
  // What was last given to Bullet besides the shape (ColliderProxy::applied).
  uint32_t appliedData = ~0u;
  int appliedLayer = -1;
  ColliderShape::Kind kind = ColliderShape::Kind::Box;
  bool appliedTrigger = false;
  bool dirty = true;  // its own object or its body's shape is built again at the next flush
  bool known = false;
};

// Bullet bodies live in chunks owned by the world, side by side in the order they were made,
// instead of wherever the heap puts them between the objects, components and proxies made at
// the same time: Bullet's own passes over its bodies (integration, damping, the solver's set-up
// and write-back, the boxes) walk them in that order at every step, and bodies next to each
// other share pages and are fetched ahead.
class BodyPool {
 public:
  BodyPool() = default;
  BodyPool(const BodyPool&) = delete;
  BodyPool& operator=(const BodyPool&) = delete;
  ~BodyPool();
  void* Take();
  void Give(void* slot) { free_.push_back(slot); }

 private:
  static constexpr size_t kSlot = (sizeof(btRigidBody) + 63) / 64 * 64;
  static constexpr size_t kPerChunk = 64;
  std::vector<void*> chunks_;
  std::vector<void*> free_;
  size_t used_ = kPerChunk;  // slots taken from the last chunk
};
struct PooledBodyDelete {
  BodyPool* pool = nullptr;
  void operator()(btRigidBody* b) const {
    b->~btRigidBody();
    pool->Give(b);
  }
};

struct BodyProxy {
  // Read by every pass over the Bullet world's bodies (the first cache line).
  Transform* t = nullptr;  // its object's transform
  std::unique_ptr<btRigidBody, PooledBodyDelete> rb;
  uint64_t writtenVersion = ~0ull;
  Vec3 com{0};                    // centre of mass in the object's frame (world units)
  int layer = -1;                 // as last given to Bullet
  // In the Bullet world. A kinematic body without a solid collider stays out (nothing can touch
  // it and it pushes nothing) unless a joint ties it to a dynamic body: the parts of a ragdoll
  // waiting for its death cost nothing to the step.
  bool inWorld = false;
  bool kinematic = false;         // as last given to Bullet (BodyState::kinematic too)
  bool anchor = false;  // joined to a dynamic body
  int constraints = 0;  // Bullet constraints of joints made with this body
  int slot = -1;
  uint32_t generation = 0;        // bumped whenever the Bullet body is rebuilt, changes kind or enters or leaves the world
  int depth = 0;
  PhysObject obj;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<Collider*> solids;  // in compound child order
  std::vector<Collider*> owned;   // registered colliders whose owner it is, triggers included
  btEmptyShape empty;
};

struct BodyState {
  Rigidbody* body = nullptr;
  // The authored fields last given to Bullet, compared with the component's at every step.
  float mass = -1, drag = -1, angularDrag = -1;
  int constraints = -1;
  bool kinematic = false;
  bool useGravity = true;
  bool dirty = true;  // its shape is built again at the next flush
};

struct JointProxy {
  int slot = -1;
  std::unique_ptr<btConeTwistConstraint> constraint;
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  uint32_t genA = 0, genB = 0;
  bool haveFrames = false;
  bool connected = false;  // was joined to a body (not to the world)
  btTransform frameA, frameB;  // in each object's frame (no centre-of-mass offset)
};

struct JointState {
  CharacterJoint* joint = nullptr;
  Rigidbody* a = nullptr;  // the bodies of the last rebuild (JointProxy::a and b)
  Rigidbody* b = nullptr;
  bool dirty = true;       // made again at the next flush
};
// A joint between two kinematic bodies (or a kinematic body and the world) does nothing, so it
// is not given to Bullet until one side turns dynamic; its rest pose is still taken when it is
// first seen.

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  static PhysicsWorld* Current();

  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);
  void Add(CharacterJoint* j);
  void Remove(CharacterJoint* j);
  void MarkStructureDirty() { structureDirty_ = true; }

  // Takes in structural changes (new, removed, re-parented or edited components).
  void Flush();
  // The part of Flush queries need: new, removed and re-parented components (edited fields
  // wait for the step).
  void FlushForQuery();
  // Pushes transform changes to Bullet.
  void SyncTransforms();
  // One fixed step: flush, sync, forces, step, write back, events.
  void Step(float dt);

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);
  // A registered body has forces to apply at the next step.
  void QueuePending(Rigidbody* b) { pending_.push_back(b); }
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  void IgnoreCollision(Collider* a, Collider* b, bool ignore);

  bool Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask, bool triggers);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& dir, float maxDistance, int mask, bool triggers);
  bool SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance, int mask,
                  bool triggers);
  std::vector<Collider*> OverlapSphere(const Vec3& p, float r, int mask, bool triggers, bool firstOnly);

  Rigidbody* FindOwner(const Collider* c) const;
  bool structureDirty() const { return structureDirty_; }
  btRigidBody* BulletBody(const Rigidbody* b) const { return b->proxy_ ? b->proxy_->rb.get() : nullptr; }
  btDiscreteDynamicsWorld* bullet() { return world_.get(); }
  bool ShouldPair(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) const;
  // Which collider of an object a contact or hit refers to (child index for compound bodies).
  Collider* ResolveCollider(const PhysObject* o, int index) const;
  size_t colliderCount() const { return colliders_.size(); }
  // Called by the narrowphase for a pair with a trigger and two convex shapes.
  void TriggerPair(const btCollisionObject* o0, const btCollisionObject* o1);
  size_t bodyCount() const { return bodies_.size(); }

 private:
  struct PairRecord {
    uint64_t key = 0;
    uint64_t stamp = 0;
    int stepIndex = -1;
    bool trigger = false;
    Collider* rawA = nullptr;  // what a and b pointed at when the pair began (compared, never followed)
    Collider* rawB = nullptr;
    Ref<Collider> a, b;
  };
  // The pairs that touch, by key: records packed in a vector (walked at every step for the
  // pairs that ended) and found through an open-addressed table of their indices.
  class PairTable {
   public:
    int Find(uint64_t key) const;
    void Prefetch(uint64_t key) const {
      if (!slots_.empty()) __builtin_prefetch(&slots_[Home(key)]);
    }
    int Insert(uint64_t key);  // the new record's index; the key must not be there
    // Removes the record at `index`; the last record takes its place (returns its old index,
    // or -1 when the removed one was the last).
    int Remove(int index);
    std::vector<PairRecord>& records() { return records_; }
    const std::vector<PairRecord>& records() const { return records_; }

   private:
    size_t Home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    size_t SlotOf(uint64_t key) const;
    void Grow();
    struct Slot {
      uint64_t key = 0;
      int rec = -1;  // record index, -1 when free
    };
    std::vector<PairRecord> records_;
    std::vector<Slot> slots_;  // a key beside its record's index: one cache line per probe
    int shift_ = 64;
  };
  struct StepPair {
    uint64_t key;
    Collider* a;
    Collider* b;
    int rec;  // its record in pairs_ (records stay put until the next collect)
    bool trigger;
    bool enter;
    uint8_t listens;  // hooks heard on either side when the pair was collected
    int firstContact = 0, contactCount = 0;
    Vec3 impulseOnA{0};
  };
  struct RawContact {
    int pair;
    ContactPoint cp;  // from a's side
  };

  void CheckCollider(ColliderState& s);
  void SetOwner(ColliderProxy& p, Collider* c, Rigidbody* owner);
  void NoteApplied(ColliderProxy& p, Collider* c, const ColliderShape& s);
  ColliderState& StateOf(const ColliderProxy& p) { return colliderState_[size_t(p.slot)]; }
  BodyState& StateOf(const BodyProxy& p) { return bodyState_[size_t(p.slot)]; }
  void MarkBodyDirty(Rigidbody* b) {
    if (b && b->proxy_ && b->proxy_->slot >= 0) bodyState_[size_t(b->proxy_->slot)].dirty = true;
  }
  void MarkColliderDirty(ColliderProxy& p) {
    if (p.slot >= 0) colliderState_[size_t(p.slot)].dirty = true;
    collidersDirty_ = true;
  }
  void MarkJointDirty(JointProxy& p) {
    if (p.slot >= 0) jointState_[size_t(p.slot)].dirty = true;
  }
  void BumpGeneration(BodyProxy& p) {
    ++p.generation;
    generationMoved_ = true;
  }
  void RebuildBody(Rigidbody* b);
  void RebuildColliderObject(Collider* c);
  void RemoveColliderObject(ColliderProxy& p);
  void RemoveBodyFromWorld(BodyProxy& p);
  void AddBodyToWorld(Rigidbody* b);
  static bool WantsWorld(const BodyProxy& p);
  void UpdateMembership();
  void RebuildWorldLists();
  void ApplyBodyParams(Rigidbody* b, bool force);
  void DetachJoints(Rigidbody* b);
  void RebuildJoint(CharacterJoint* j);
  void DestroyJointConstraint(JointProxy& p);
  btCollisionShape* BuildShape(ColliderProxy& p, const ColliderShape& s, Collider* c);
  btTransform ColliderFrame(const Collider* c, const ColliderShape& s) const;
  btTransform ColliderFrame(const ColliderProxy& p) const;  // with the shape last applied
  btTransform BodyFrame(const Rigidbody* b) const;
  btTransform BodyFrame(const BodyProxy& p) const;
  void ReaddObject(btCollisionObject* o);
  void WriteBack();
  void CollectEvents();
  static bool WantsContacts(const StepPair& sp) { return sp.listens & (kHookCollisionEnter | kHookCollisionStay); }
  void AddContact(int stepIndex, const btManifoldPoint& pt, const Collider* ca);
  void GroupContacts();
  void MakeLazyContacts();
  void DispatchEvents();
  uint8_t Listening(Collider* self);
  uint8_t Listening(PhysObject* o, Collider* c);  // c is one of o's colliders
  template <class Fill>
  void Deliver(Collider* self, Collider* other, int kind, Collision* col, const Fill& fill);
  Vec3 BodyVelocity(Rigidbody* b, bool preStep) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  BodyPool bodyPool_;  // before the lists: every body is given back before it goes
  std::vector<Collider*> colliders_;
  std::vector<ColliderProxy*> colliderProxies_;  // colliders_' proxies, in the same order
  std::vector<ColliderState> colliderState_;     // and what the step compares of them
  std::vector<ColliderProxy*> syncColliders_;    // those SyncTransforms follows (see there)
  bool syncListDirty_ = true;
  std::vector<Rigidbody*> bodies_;
  std::vector<CharacterJoint*> joints_;
  std::vector<BodyProxy*> bodyProxies_;  // bodies_' proxies, in the same order
  std::vector<BodyState> bodyState_;     // what the step compares of them, in the same order
  std::vector<JointState> jointState_;   // joints_' state, in the same order
  bool generationMoved_ = true;          // some body's generation moved since the joints were checked
  // The bodies in the Bullet world, and its dynamic ones in write-back order (parents before
  // children): made again when a body enters or leaves it, changes kind or is re-parented.
  std::vector<BodyProxy*> worldBodies_;
  std::vector<BodyProxy*> writeOrder_;
  bool worldListDirty_ = true;
  std::vector<Rigidbody*> pending_;      // registered bodies with forces to apply
  std::vector<btVector3> preStep_;       // by body slot: linear velocity before the last step
  bool structureDirty_ = true;
  bool orderDirty_ = true;
  bool membershipDirty_ = true;  // kinds, shapes or joints changed: anchors to work out again
  bool collidersDirty_ = true;   // some collider's proxy is dirty
  bool gravityChanged_ = false;  // the bodies' gravity is given to Bullet again at the next flush
  uint64_t seenHierarchy_ = ~0ull;
  uint64_t seenLayers_ = ~0ull;
  bool layersChanged_ = true;
  Vec3 gravity_{0, -9.81f, 0};
  uint32_t ignore_[32] = {};
  std::unordered_set<uint64_t> ignoredPairs_;
  std::unordered_map<uint64_t, Ref<Collider>> ignoredRefs_;

  PairTable pairs_;
  std::vector<StepPair> stepPairs_;
  std::vector<RawContact> raw_;
  // Touching points of pairs nobody heard when collected (this step's; see MakeLazyContacts).
  struct LazyContact {
    const btManifoldPoint* point;
    const Collider* ca;  // the collider of the manifold's first object
    int stepIndex;
  };
  std::vector<LazyContact> lazyContacts_;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerTouches_;  // this step
  std::vector<ContactPoint> contacts_;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits_;
  std::vector<bool> exitTrigger_;
  std::vector<Ref<Behaviour>> targets_;
  Collision scratch_;
  bool handlersRan_ = false;  // a contact or trigger handler ran in this dispatch
  uint64_t stepCount_ = 0;
  bool stepping_ = false;
  float lastDt_ = 0.02f;
};

// Bullet/engine conversions.
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace sc
