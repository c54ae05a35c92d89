#pragma once
// The Bullet side of physics.h, shared by the physics .cpp files only (game
// code cannot even compile against it: Bullet's include path is private to
// the engine library).
//
// Bookkeeping:
// - Every collider in the world has a ColliderState. A collider that is a
//   shape of a Rigidbody lives in that body's btRigidBody (its compound, or
//   the body's only shape); every other collider (static, trigger, character)
//   owns a btCollisionObject of its own.
// - Every Bullet object's user pointer is the Proxy of its owner; the pair
//   filter, the trigger scan and the queries read roles and layers from it.
// - Trigger pairs are keyed by the colliders' serials: a serial names one stay
//   of a collider in the world, so a collider that leaves and comes back is a
//   new partner and enters again.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics.h"

namespace platform::physics_detail {

enum class Role : uint8_t { Static, Trigger, Body, Character };

struct Proxy {
  Role role = Role::Static;
  bool bodyLike = false;  // counts as having a body for the trigger rule
  bool dynamic = false;   // a dynamic rigid body
  int layer = 0;
  const GameObject* owner = nullptr;  // two proxies of one owner never pair
  Collider* collider = nullptr;       // Static / Trigger / Character
  Rigidbody* body = nullptr;          // Body
  uint32_t shapeChanges = 0;          // counts the in-place changes of the object's shape
  // What the narrowphase last saw of the object (see World::NearCallback).
  btTransform seenPose = btTransform::getIdentity();
  uint32_t seenShapeChanges = 0;
  uint64_t seenStep = 0;  // 0: not looked at yet
  bool movedAtSeenStep = true;
};

struct ColliderState {
  OREWORKS_KEPT_HEAP_OPERATORS
  uint64_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;    // null: nothing to collide with (mesh collider without mesh)
  glm::vec3 scale{1};                         // world scale the shape was built for
  Rigidbody* body = nullptr;                  // body this collider is a shape or trigger of
  int childIndex = -1;                        // child in the body's compound; -1 when the body's only shape
  std::unique_ptr<btCollisionObject> object;  // own object: static, trigger or character
  Proxy proxy;                                // of `object`
  uint64_t seenChange = 0;                    // transform change count the object's pose was read at
  int watchIndex = -1;                        // slot in World::watched_, while `object` exists
};

struct BodyState {
  OREWORKS_KEPT_HEAP_OPERATORS
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // when the body has more than one shape, or an offset one
  btEmptyShape empty;                         // the shape of a body without colliders
  KeptVector<Collider*> shapes;               // in compound child order
  // Spheres that all sit at the body's origin (an ore piece's collect and
  // solid spheres) are one sphere to Bullet, the outer one; a contact counts
  // for each inner sphere where it reaches that sphere's own radius.
  Collider* outer = nullptr;
  KeptVector<Collider*> triggers;  // trigger colliders that count this body
  Proxy proxy;
  glm::vec3 scale{1};
  uint64_t seenChange = 0;
  bool awake = true;    // was awake after the last step (its pose is written back)
  int watchIndex = -1;  // slot in World::bodies_
};

// A trigger pair, in serial order (a < b).
struct PairKey {
  uint64_t a = 0, b = 0;
  Collider* colliderA = nullptr;  // valid while the pair is stored: leaving the world forgets the pair
  Collider* colliderB = nullptr;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct TriggerEvent {
  Ref<Collider> a, b;
  uint64_t serialA = 0, serialB = 0;
  bool switchedOff = false;  // an exit because a side left the world while inside: both need only be alive
};

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline const Proxy* ProxyOf(const btCollisionObject* o) { return static_cast<const Proxy*>(o->getUserPointer()); }

// Gives the dispatcher the engine's contacts of a convex hull on a box's face
// (physics_contacts.cpp); `funcs` keeps what it registered alive.
void InstallHullOnBoxContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                              std::unique_ptr<btCollisionAlgorithmCreateFunc> (&funcs)[2]);

class World {
 public:
  explicit World(Scene& scene);
  ~World();

  // Colliders: enter/leave the world; Reattach rebuilds after a change, keeping the serial.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Reattach(Collider& c);
  // Bodies.
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void ApplyBodyType(Rigidbody& b);  // kinematic switch
  void ApplyMass(Rigidbody& b);
  void ApplyGravity(Rigidbody& b);

  void Step(float dt);
  void SyncTransforms();

  int OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                    QueryTriggerInteraction triggers);
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit, LayerMask mask,
               QueryTriggerInteraction triggers);
  // Move-and-slide of a character capsule; returns the displacement really made.
  glm::vec3 MoveCharacter(CharacterController& cc, const glm::vec3& motion);

  bool LayersCollide(int a, int b) const { return (rows_[Clamp(a)] >> Clamp(b)) & 1u; }
  void SetLayersCollide(int a, int b, bool collide);

  Scene& scene() { return scene_; }
  glm::vec3 gravity() const { return ToGlm(dynamics_.getGravity()); }
  void SetGravity(const glm::vec3& g);
  int ObjectCount() const { return dynamics_.getNumCollisionObjects(); }
  int PairCount() const { return int(pairs_.size()); }

  // The Bullet shape of a collider at a world scale; null when it has none.
  std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const glm::vec3& worldScale);
  // Gives a shape BuildShape made for `c` the size of a new world scale, in
  // place (nothing allocated, nothing in Bullet re-added).
  static void RescaleShape(const Collider& c, btCollisionShape& shape, const glm::vec3& worldScale);
  // The collider a Bullet object (and compound child index) stands for.
  static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
  // The collider's current stay in the world; 0 while out of it.
  static uint64_t SerialOf(const Collider& c) { return c.state_ ? c.state_->serial : 0; }

 private:
  static int Clamp(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }
  int GroupOf(int layer) const { return int(1u << Clamp(layer)); }
  int MaskOf(int layer) const { return int(rows_[Clamp(layer)]); }

  void Attach(Collider& c);
  void Detach(Collider& c);
  Rigidbody* ResolveBody(const Collider& c) const;
  void CreateOwnObject(Collider& c, Role role, Rigidbody* body);
  void AddOwnObject(ColliderState& s);
  void RemoveOwnObject(ColliderState& s);
  void RebuildBody(Rigidbody& b);
  static Collider* OuterOfConcentricSpheres(Rigidbody& b);
  static float SphereRadiusOf(const Collider& c);  // the radius of a sphere collider's Bullet shape
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void RescaleBody(Rigidbody& b);
  void ApplyInertia(Rigidbody& b);
  // The convex hull of a mesh at scale 1, made once per mesh (version).
  const btConvexHullShape& UnitHull(const std::shared_ptr<const Mesh>& mesh);
  void Refilter();
  void PoseOwnObject(Collider& c);
  void ForgetPairs(uint64_t serial);
  void WriteBack();
  void CollectPairs();
  void AddPair(Collider* a, Collider* b);  // into current_, in serial order
  void Deliver();
  void DeliverTo(Collider& target, Collider& other, bool enter);

  // A trigger's pair is looked at again only when one of its two objects
  // moved or changed shape since the last step (or the pair is new): Bullet
  // would find the same contacts again, and a trigger's contacts only decide
  // who touches whom (they push nothing).
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  static bool MovedThisStep(Proxy& p, const btCollisionObject& o, uint64_t step);
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    uint64_t step = 0;  // steps of this world, from 1
  };
  // Bullet refreshes the bounds of every awake object each step; only a
  // dynamic body moves by itself. Everything else (statics, triggers, the
  // character, kinematic bodies) gets new bounds from us when we move or
  // resize it, so a step skips them.
  struct Dynamics : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
  };

  // Bullet's heap is the kept heap (kept_heap.h), set up before the first
  // Bullet object of the process: bodies, shapes, broadphase proxies and tree
  // nodes come and go with ore pieces and rocks, and Bullet's arrays grow.
  struct KeptBulletHeap {
    KeptBulletHeap();
  } heap_;
  Scene& scene_;
  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> hullOnBox_[2];  // registered in dispatcher_
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  Dynamics dynamics_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btSphereShape querySphere_{0.5f};
  btCollisionObject queryObject_;

  uint32_t rows_[32];
  uint64_t nextSerial_ = 1;
  Rigidbody* batchingBody_ = nullptr;  // a body gathering its colliders rebuilds once, at the end
  bool stepping_ = false;              // a callback cannot start another step

  std::vector<Collider*> watched_;  // colliders with an own object
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> refresh_;  // scratch of SyncTransforms
  std::vector<Rigidbody*> refreshBodies_;
  std::vector<Collider*> takenOver_;  // scratch of Register (a body's colliders)

  struct CachedHull {
    std::weak_ptr<const Mesh> mesh;  // the entry is stale once the mesh is gone or edited
    uint64_t version = 0;
    std::unique_ptr<btConvexHullShape> hull;
  };
  std::unordered_map<const Mesh*, CachedHull> hulls_;
  size_t hullsPurgedAt_ = 16;  // size of hulls_ at which expired entries are dropped next

  std::vector<PairKey> pairs_;    // overlapping trigger pairs, sorted
  std::vector<PairKey> current_;  // scratch of CollectPairs
  std::vector<TriggerEvent> exits_, enters_;
  size_t pendingEnters_ = 0;               // enters_ from this index on are not delivered yet
  std::vector<TriggerEvent> switchedOff_;  // exits of pairs whose collider left the world, for the next step
  std::vector<Ref<Component>> receivers_;  // scratch of DeliverTo
};

}  // namespace platform::physics_detail
