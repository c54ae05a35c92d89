#pragma once
// Physics: colliders, trigger volumes, rigid bodies, the character capsule
// and world queries, on Bullet (which only the physics .cpp files see).
//
// Every scene has one PhysicsSystem (created on first use). It steps once
// per fixed step (0.02 s, after FixedUpdate), with gravity (0, -9.81, 0).
// Components put their Bullet objects into the world in OnEnable and take
// them out in OnDisable/OnDestroy, so an inactive, disabled or destroyed
// collider never collides, triggers or shows up in a query.
//
// Who moves what:
// | thing                                  | pose comes from                                     |
// |----------------------------------------|-----------------------------------------------------|
// | collider without a body (static)       | its transform, read before each step when changed   |
// | trigger collider (with or without body)| its transform, read before each step when changed   |
// | kinematic Rigidbody                    | its transform, read before each step when changed   |
// | dynamic Rigidbody                      | the simulation; written to the transform after each |
// |                                        | step (a transform set by hand teleports the body)   |
// | CharacterController                    | Move(); a transform set by hand teleports it        |
// Queries see the poses as of the last step, plus colliders enabled since
// (they enter the world at their pose of that moment).
//
// A Rigidbody's shapes are the non-trigger colliders on its own object and on
// descendants that have no Rigidbody of their own, fixed where they were
// relative to the body when they joined it. Trigger colliders stay
// volumes of their own that follow their transform; a Rigidbody above them
// only counts for the trigger rule below.
//
// Triggers (the engine convention the game is written for):
// | situation (other side = any collider, trigger or not)            | callbacks                    |
// |------------------------------------------------------------------|------------------------------|
// | neither side has a Rigidbody (kinematic or not) nor is a         | none, ever                   |
// | CharacterController                                              |                              |
// | their layers do not collide (layer collision matrix)             | none, ever                   |
// | shapes start to overlap                                          | OnTriggerEnter once, on both |
// | shapes stop overlapping                                          | OnTriggerExit once, on both  |
// | a collider is enabled / its object activated inside the volume   | OnTriggerEnter at next step  |
// | a collider is disabled / deactivated inside (either side)        | OnTriggerExit at next step,  |
// |                                                                  | on both; re-entering enters  |
// | a collider is destroyed inside (either side)                     | none; the pair is forgotten  |
// Callbacks go to every component (enabled or not) of each collider's own
// object, with the other collider as argument. They are delivered after the
// step from a copied list, so a callback may destroy, disable or move
// anything; an event whose collider left the world meanwhile is dropped
// (that collider hears its switched-off exit at the next step instead).
// Exits of a step are delivered before its enters; of a pair, the trigger's
// object hears first (of two triggers, the one that entered the world first).
//
// Collision layers: a collider's layer is its GameObject's layer (a change is
// picked up at the next step). Two colliders interact (contacts, triggers)
// only when the scene's layer collision matrix lets their layers collide;
// every pair collides by default. Queries filter by a LayerMask instead.
//
// Main thread only. Sizes are world units, masses kilograms, times seconds.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/mesh.h"
#include "platform/scene.h"

namespace platform {

class Rigidbody;
class CharacterController;
class PhysicsSystem;
namespace physics_detail {
struct ColliderState;
struct BodyState;
class World;
}  // namespace physics_detail

// How AddForce acts on a Rigidbody.
enum class ForceMode {
  Force,           // newtons, spread over the next step (scaled by mass)
  Acceleration,    // metres/s², over the next step, whatever the mass
  Impulse,         // newton-seconds: changes the velocity at once by force / mass
  VelocityChange,  // metres/s: changes the velocity at once, whatever the mass
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

// ------------------------------------------------------------- collider --
// Base of every shape. Enable/disable with Component::SetEnabled.
class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger is a volume that reports overlaps and never blocks anything.
  // Ignored by CharacterController, which is always solid.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Offset of the shape from its object's origin, in the object's local units.
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  // The Rigidbody this collider belongs to (own object first, then ancestors), or null.
  Rigidbody* attachedRigidbody() const;
  // True while this collider is in the physics world (active, enabled, with a shape).
  bool inWorld() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  enum class Kind : uint8_t { Sphere, Box, Capsule, ConvexMesh, Character };
  explicit Collider(Kind kind, const glm::vec3& center = {0, 0, 0});
  // Subclasses call this after a size changes: the shape is rebuilt at once.
  void ShapeChanged();

 private:
  friend class physics_detail::World;
  friend class PhysicsSystem;
  friend class CharacterController;
  Kind kind_;
  bool isTrigger_ = false;
  glm::vec3 center_;
  std::unique_ptr<physics_detail::ColliderState> state_;  // null while out of the world
};

// A sphere; its radius scales with the largest axis of the object's world scale.
class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, const glm::vec3& center = {0, 0, 0})
      : Collider(Kind::Sphere, center), radius_(radius) {}
  float radius() const { return radius_; }  // local units
  void SetRadius(float radius);

 private:
  float radius_;
};

// A box of `size` (full edge lengths, local units), scaled per axis.
class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(const glm::vec3& size = {1, 1, 1}, const glm::vec3& center = {0, 0, 0})
      : Collider(Kind::Box, center), size_(size) {}
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);

 private:
  glm::vec3 size_;
};

// A capsule: `height` is the full length tip to tip along `direction`
// (0 = X, 1 = Y, 2 = Z); a height below 2 × radius is a sphere.
class CapsuleCollider final : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.f, int direction = 1,
                           const glm::vec3& center = {0, 0, 0})
      : Collider(Kind::Capsule, center), radius_(radius), height_(height), direction_(direction) {}
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int direction);  // 0, 1 or 2; other values are ignored

 private:
  float radius_;
  float height_;
  int direction_;
};

// The convex hull of a mesh's positions (always convex: concave meshes are
// wrapped). The mesh is shared, not copied; the hull is built when the
// collider enters the world or gets a new mesh. Without a mesh it is out of
// the world. The hull keeps a thin margin, so pieces touch where they look.
class MeshCollider final : public Collider {
 public:
  explicit MeshCollider(std::shared_ptr<const Mesh> mesh = nullptr)
      : Collider(Kind::ConvexMesh), mesh_(std::move(mesh)) {}
  const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);

 private:
  std::shared_ptr<const Mesh> mesh_;
};

// ------------------------------------------------------------ rigidbody --
// Simulates its object. Dynamic bodies fall, collide and are pushed; kinematic
// bodies follow their transform and push dynamic ones. Values set while the
// body is out of the world are applied when it enters.
class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }  // kg, default 1; values below 1e-4 are raised to it
  void SetMass(float mass);
  // Switching takes effect at once; kinematic -> dynamic starts from rest.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }  // default true
  void SetUseGravity(bool use);

  glm::vec3 velocity() const;  // world units per second
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const glm::vec3& w);
  // Wakes the body first. Ignored by kinematic bodies and bodies out of the world.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // A dynamic body at rest for a while sleeps (costs nothing) until touched or pushed.
  bool IsSleeping() const;
  void WakeUp();
  bool inWorld() const { return state_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class physics_detail::World;
  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  glm::vec3 velocity_{0};                             // kept while out of the world
  glm::vec3 angularVelocity_{0};                      // kept while out of the world
  std::unique_ptr<physics_detail::BodyState> state_;  // null while out of the world
};

// --------------------------------------------------- character controller --
// The character's upright collision capsule, moved only by Move(): it slides
// along walls, never falls (no gravity) and is never pushed. It is blocked by
// static colliders and kinematic bodies on layers that collide with its own;
// dynamic bodies don't block it (it shoves them away as a kinematic object),
// triggers never do, nor colliders of its own object and its descendants.
// For triggers it counts like a body. Disabling it takes it out of
// collisions and triggers (see the trigger table above).
class CharacterController final : public Collider {
 public:
  explicit CharacterController(float radius = 0.5f, float height = 2.f, const glm::vec3& center = {0, 0, 0})
      : Collider(Kind::Character, center), radius_(radius), height_(height) {}

  float radius() const { return radius_; }  // scaled by the larger horizontal world scale
  float height() const { return height_; }  // full height tip to tip, scaled by world Y scale
  void SetRadius(float radius);
  void SetHeight(float height);
  // Gap kept between the capsule and what it slides along (world units).
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width) { skinWidth_ = width > 0 ? width : skinWidth_; }

  // Moves the object by `motion` (world units): first pushes the capsule out
  // of anything it overlaps, then sweeps, sliding the rest of the motion
  // along each surface hit (at most four sweeps). Does nothing while out of
  // the world (disabled or inactive).
  void Move(const glm::vec3& motion);
  // The displacement Move really made, divided by the delta time of that
  // call (the fixed step inside FixedUpdate). Zero before the first move.
  glm::vec3 velocity() const { return velocity_; }

 private:
  float radius_;
  float height_;
  float skinWidth_ = 0.01f;
  glm::vec3 velocity_{0};
};

// ---------------------------------------------------------------- queries --
// Result of a ray cast. The pointers are valid until something is destroyed.
struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0};   // world position of the hit
  glm::vec3 normal{0};  // surface normal at the hit, unit length, facing the ray
  float distance = 0;   // from the ray origin
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

namespace Physics {
inline constexpr float kMaxRayDistance = 100000.f;  // longer rays are cut to this

// Writes the colliders on `mask` that overlap (or touch) the sphere into
// `results`, each once, at most results.size() of them; returns how many.
// Allocates nothing.
int OverlapSphere(Scene& scene, const glm::vec3& center, float radius, std::span<Collider*> results,
                  LayerMask mask = LayerMask::Everything(),
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
// The nearest collider on `mask` along the ray within maxDistance; fills `hit`
// and returns true, or returns false and leaves `hit` alone. A zero direction hits nothing.
bool Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
             LayerMask mask = LayerMask::Everything(),
             QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
// Reads every changed transform into the world now, instead of at the next step.
void SyncTransforms(Scene& scene);

// The scene's layer collision matrix (symmetric; all layers collide by default).
void IgnoreLayerCollision(Scene& scene, int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(Scene& scene, int layerA, int layerB);
}  // namespace Physics

// ---------------------------------------------------------------- system --
// The scene's physics world. Components find it themselves; game code uses
// the Physics functions above.
class PhysicsSystem final : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Physics;
  explicit PhysicsSystem(Scene& scene);
  ~PhysicsSystem() override;

  void OnPhase(ScenePhase phase) override;  // steps at PhysicsStep
  // One step of `dt` seconds: read changed transforms, simulate, write dynamic
  // poses back, rebuild the trigger pairs, deliver enters and exits.
  void Step(float dt);

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);

  // Diagnostics (tests, benchmarks).
  int BulletObjectCount() const;  // collision objects in the Bullet world
  int TriggerPairCount() const;   // overlapping pairs that reported an enter

  physics_detail::World& world() { return *world_; }

 private:
  std::unique_ptr<physics_detail::World> world_;
};

}  // namespace platform
