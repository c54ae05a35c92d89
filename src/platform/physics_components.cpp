// Collider shapes and Rigidbody: the component side of physics.h. Each
// setter stores its value and, while the component is in the world, tells
// the world at once.
#include <algorithm>
#include <cmath>

#include "platform/physics_internal.h"

namespace platform {
using physics_detail::World;

namespace {
constexpr float kMinSize = 1e-4f;      // shapes never collapse to nothing (a scale tween from 0)
constexpr float kBoxMargin = 0.04f;    // Bullet's default, inside the box
constexpr float kHullMargin = 0.005f;  // added outside a hull: keep it thin so pieces touch where they look

World& WorldOf(const Component& c) { return c.scene().GetSystem<PhysicsSystem>().world(); }
// Null when the scene has no PhysicsSystem. The destructors go through here, so a component
// destroyed after the system is gone skips unregistering.
World* ExistingWorld(const Component& c) {
  auto* system = c.scene().FindSystem<PhysicsSystem>();
  return system ? &system->world() : nullptr;
}
float Max3(const glm::vec3& v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

// ---------------------------------------------------------------- shapes --
namespace {
// Signs are dropped and each axis kept at 1e-4 or more, so the size helpers below can multiply
// without making a negative or zero extent.
glm::vec3 ShapeScale(const glm::vec3& worldScale) { return glm::max(glm::abs(worldScale), glm::vec3(kMinSize)); }
// A sphere stays round under uneven scale by following the largest axis: radius 0.5 at scale (1,
// 3, 2) gives 1.5.
float SphereRadius(const SphereCollider& sphere, const glm::vec3& s) {
  return std::max(sphere.radius() * Max3(s), kMinSize);
}
glm::vec3 BoxHalf(const BoxCollider& box, const glm::vec3& s) {
  return glm::max(glm::abs(box.size()) * 0.5f * s, glm::vec3(kMinSize));
}
// The margin sits inside the box; a thin box needs a thinner one.
float BoxMargin(const glm::vec3& half) { return std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})); }
// Radius and cylinder length of a capsule along `axis` (0 x, 1 y, 2 z).
std::pair<float, float> CapsuleSize(float radius, float height, int axis, const glm::vec3& s) {
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::max(radius * across, kMinSize);
  return {r, std::max(0.f, height * s[axis] - 2 * r)};
}
std::pair<float, float> CharacterSize(const CharacterController& cc, const glm::vec3& s) {
  const float r = std::max(cc.radius() * std::max(s.x, s.z), kMinSize);
  return {r, std::max(0.f, cc.height() * s.y - 2 * r)};
}
// Mirroring (negative scale) is kept; a zero axis is not, or the hull would be flat.
btVector3 HullScaling(const glm::vec3& s, const glm::vec3& worldScale) {
  return btVector3(std::copysign(s.x, worldScale.x), std::copysign(s.y, worldScale.y),
                   std::copysign(s.z, worldScale.z));
}
// A shape of type T made again in its own storage: Bullet keeps pointing at
// the same shape, which now has the new size.
template <class T, class... Args>
T& Remake(btCollisionShape& shape, Args... args) {
  // T must be the exact class BuildShape made for this collider. The arguments are taken by value,
  // so they survive the destructor call, and whatever was set on the old shape after construction
  // has to be set again by the caller.
  T& old = static_cast<T&>(shape);
  old.~T();
  return *new (&old) T(args...);
}
}  // namespace

const btConvexHullShape& World::UnitHull(const std::shared_ptr<const Mesh>& mesh) {
  CachedHull& entry = hulls_[mesh.get()];
  // The map is keyed by address, and a new mesh may get the address of a dead one. Comparing the
  // locked weak pointer catches that, and the version catches a mesh edited in place.
  if (!entry.hull || entry.mesh.lock() != mesh || entry.version != mesh->version) {
    entry.mesh = mesh;
    entry.version = mesh->version;
    entry.hull = std::make_unique<btConvexHullShape>();
    // False puts off the bounds, which would otherwise be recomputed for every point; one
    // recalcLocalAabb after the loop does it.
    for (const glm::vec3& p : mesh->positions) entry.hull->addPoint(ToBt(p), false);
    entry.hull->recalcLocalAabb();
    entry.hull->optimizeConvexHull();  // flat-shaded meshes repeat every corner several times
  }
  // The threshold moves with the survivors so the sweep stays rare: if 10 of 16 entries are still
  // alive, the next sweep waits for 20 entries.
  if (hulls_.size() >= hullsPurgedAt_) {
    std::erase_if(hulls_, [](const auto& e) { return e.second.mesh.expired(); });
    hullsPurgedAt_ = std::max<size_t>(16, 2 * hulls_.size());
  }
  // The entry just used survives the sweep because the caller holds the mesh. The reference is
  // good only until a later call rebuilds or drops the entry, so use it at once.
  return *hulls_.at(mesh.get()).hull;
}

std::unique_ptr<btCollisionShape> World::BuildShape(const Collider& c, const glm::vec3& worldScale) {
  const glm::vec3 s = ShapeScale(worldScale);
  switch (c.kind_) {
    case Collider::Kind::Sphere:
      return std::make_unique<btSphereShape>(SphereRadius(static_cast<const SphereCollider&>(c), s));
    case Collider::Kind::Box: {
      const glm::vec3 half = BoxHalf(static_cast<const BoxCollider&>(c), s);
      // Bullet's box takes its half extents with the margin included, so changing the margin
      // afterwards leaves the outer size as it was.
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      shape->setMargin(BoxMargin(half));
      return shape;
    }
    case Collider::Kind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const int axis = capsule.direction();
      const auto [r, cylinder] = CapsuleSize(capsule.radius(), capsule.height(), axis, s);
      // Bullet has a separate class for each axis. RescaleShape has to pick the same one, which
      // holds because a new direction goes through ShapeChanged and gets a newly built shape.
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case Collider::Kind::ConvexMesh: {
      const auto& mesh = static_cast<const MeshCollider&>(c).sharedMesh();
      if (!mesh || mesh->positions.empty()) return nullptr;
      // The mesh's hull is made once; each collider holds its points and
      // takes its world scale as the shape's local scaling.
      const btConvexHullShape& unit = UnitHull(mesh);
      // The constructor copies the points, so this shape does not depend on the cached hull
      // staying in the map.
      auto hull = std::make_unique<btConvexHullShape>(&unit.getUnscaledPoints()->getX(), unit.getNumPoints());
      hull->setLocalScaling(HullScaling(s, worldScale));
      hull->setMargin(kHullMargin);
      return hull;
    }
    case Collider::Kind::Character: {
      const auto [r, cylinder] = CharacterSize(static_cast<const CharacterController&>(c), s);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

void World::RescaleShape(const Collider& c, btCollisionShape& shape, const glm::vec3& worldScale) {
  const glm::vec3 s = ShapeScale(worldScale);
  switch (c.kind_) {
    case Collider::Kind::Sphere:
      static_cast<btSphereShape&>(shape).setUnscaledRadius(SphereRadius(static_cast<const SphereCollider&>(c), s));
      return;
    case Collider::Kind::Box: {
      const glm::vec3 half = BoxHalf(static_cast<const BoxCollider&>(c), s);
      // The new box starts with the margin its constructor chose, so the margin for the new size
      // is set again here.
      Remake<btBoxShape>(shape, ToBt(half)).setMargin(BoxMargin(half));
      return;
    }
    case Collider::Kind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      const int axis = capsule.direction();
      const auto [r, cylinder] = CapsuleSize(capsule.radius(), capsule.height(), axis, s);
      if (axis == 0)
        Remake<btCapsuleShapeX>(shape, r, cylinder);
      else if (axis == 2)
        Remake<btCapsuleShapeZ>(shape, r, cylinder);
      else
        Remake<btCapsuleShape>(shape, r, cylinder);
      return;
    }
    case Collider::Kind::ConvexMesh:
      // Only the scaling changes; the points and the margin stay as BuildShape set them.
      static_cast<btConvexHullShape&>(shape).setLocalScaling(HullScaling(s, worldScale));
      return;
    case Collider::Kind::Character: {
      const auto [r, cylinder] = CharacterSize(static_cast<const CharacterController&>(c), s);
      Remake<btCapsuleShape>(shape, r, cylinder);
      return;
    }
  }
}

// -------------------------------------------------------------- collider --
Collider::Collider(Kind kind, const glm::vec3& center) : kind_(kind), center_(center) {}

Collider::~Collider() {
  // state_ is set only while the collider is in the world, so one that has already left does
  // nothing here.
  if (!state_) return;
  if (World* w = ExistingWorld(*this)) w->Unregister(*this);
}

void Collider::OnEnable() { WorldOf(*this).Register(*this); }
void Collider::OnDisable() {
  if (state_) WorldOf(*this).Unregister(*this);
}
void Collider::OnDestroy() {
  if (state_) WorldOf(*this).Unregister(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  // A character collider cannot become a trigger; the request is ignored.
  if (kind_ == Kind::Character || isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (center_ == center) return;
  center_ = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Reattach keeps the serial, so trigger pairs still see the same stay in the world. Out of the
  // world nothing needs doing, as the next Register works from the stored values.
  if (state_) WorldOf(*this).Reattach(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (kind_ == Kind::Character) return nullptr;
  // In the world the answer is the body recorded in the state, which may be null; only outside it
  // is the hierarchy searched.
  if (state_) return state_->body;
  return GetComponentInParent<Rigidbody>();
}

// Being registered is not enough: a collider with neither an object of its own nor a body counts
// as out of the world.
bool Collider::inWorld() const { return state_ && (state_->object || state_->body); }

void SphereCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
  if (size_ == size) return;
  size_ = size;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  // The direction indexes the scale vector in CapsuleSize, so anything but 0, 1 or 2 is ignored
  // and the old axis stays.
  if (direction < 0 || direction > 2 || direction_ == direction) return;
  direction_ = direction;
  ShapeChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  // This compares pointers, not contents. Edited points of the same mesh are picked up when the
  // shape is next built, through the version check in UnitHull.
  if (mesh_ == mesh) return;
  mesh_ = std::move(mesh);
  ShapeChanged();
}

// ------------------------------------------------------------- rigidbody --
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (!state_) return;
  if (World* w = ExistingWorld(*this)) w->Unregister(*this);
}

void Rigidbody::OnEnable() { WorldOf(*this).Register(*this); }
void Rigidbody::OnDisable() {
  if (state_) WorldOf(*this).Unregister(*this);
}
void Rigidbody::OnDestroy() {
  if (state_) WorldOf(*this).Unregister(*this);
}

void Rigidbody::SetMass(float mass) {
  // Bullet treats a mass of 0 as a static body, so the mass is kept above it. Clamping before the
  // comparison makes a repeated SetMass(0) a no-op.
  mass = std::max(mass, 1e-4f);
  if (mass_ == mass) return;
  mass_ = mass;
  if (state_) WorldOf(*this).ApplyMass(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  // Motion from before the switch is not carried over in either direction; the stored values are
  // cleared before the world applies the new type.
  velocity_ = glm::vec3(0);
  angularVelocity_ = glm::vec3(0);
  if (state_) WorldOf(*this).ApplyBodyType(*this);
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (!state_) return;
  WorldOf(*this).ApplyGravity(*this);
  // A body that fell asleep with gravity off would otherwise stay hanging after gravity is turned
  // on.
  WakeUp();
}

glm::vec3 Rigidbody::velocity() const {
  // In the world Bullet's value is the current one, since steps change it; the stored value
  // answers only outside.
  return state_ ? physics_detail::ToGlm(state_->rb->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  velocity_ = v;
  if (!state_ || isKinematic_) return;
  state_->rb->setLinearVelocity(physics_detail::ToBt(v));
  WakeUp();
}

glm::vec3 Rigidbody::angularVelocity() const {
  return state_ ? physics_detail::ToGlm(state_->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  angularVelocity_ = w;
  if (!state_ || isKinematic_) return;
  state_->rb->setAngularVelocity(physics_detail::ToBt(w));
  WakeUp();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // Forces are dropped, not kept for later, when the body is out of the world or kinematic.
  if (!state_ || isKinematic_) return;
  btRigidBody& rb = *state_->rb;
  rb.activate(true);  // a sleeping body ignores what it is given
  const btVector3 f = physics_detail::ToBt(force);
  // With mass 2 and a vector of length 6, Force accelerates by 3 and Acceleration by 6, both over
  // the coming step; Impulse changes the velocity by 3 and VelocityChange by 6, both at once.
  switch (mode) {
    case ForceMode::Force:
      rb.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      rb.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      rb.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + f);
      break;
  }
}

// A body that is kinematic or out of the world reports false, so false does not mean that it is
// being simulated.
bool Rigidbody::IsSleeping() const { return state_ && !isKinematic_ && !state_->rb->isActive(); }

void Rigidbody::WakeUp() {
  // Activating also restarts Bullet's sleep timer, so a body that was about to fall asleep stays
  // awake for a while.
  if (state_ && !isKinematic_) state_->rb->activate(true);
}

}  // namespace platform
