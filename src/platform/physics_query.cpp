// World queries (sphere overlap, ray cast), the Physics functions and the
// scene system that owns the world.
#include <cmath>

#include "platform/physics_internal.h"

namespace platform {
using physics_detail::Proxy;
using physics_detail::ProxyOf;
using physics_detail::Role;
using physics_detail::ToBt;
using physics_detail::ToGlm;
using physics_detail::World;

namespace {

// Cheap rejection per Bullet object before any narrowphase. Bodies pass:
// their shapes may sit on different layers, so those are checked per shape.
bool Admits(const btBroadphaseProxy* proxy, LayerMask mask, bool triggers) {
  const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!p) return false;
  if (p->role == Role::Trigger && !triggers) return false;
  return !p->collider || mask.Contains(p->collider->gameObject().layer());
}

// The final check per collider, after Admits has let the object through. One body can hold shapes
// on layers 3 and 5, so a mask with only layer 5 refuses the first shape here. Null, from an
// object ColliderOf can't map, is refused too.
bool Accepts(const Collider* c, LayerMask mask, bool triggers) {
  return c && mask.Contains(c->gameObject().layer()) && (triggers || !c->isTrigger());
}

class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const btCollisionObject* self, std::span<Collider*> out, LayerMask mask, bool triggers)
      : self_(self), out_(out), mask_(mask), triggers_(triggers) {}
  int count() const { return count_; }

  // This replaces Bullet's own group and mask test, so the layer matrix has no say in what a query
  // finds.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return Admits(proxy, mask_, triggers_); }

  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet may put the query object on either side of the contact. The collider comes from the
    // other side, with that side's child index.
    const bool selfFirst = w0->getCollisionObject() == self_;
    Collider* c =
        World::ColliderOf(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(), selfFirst ? index1 : index0);
    // Once the caller's span is full, further colliders are dropped, and Bullet's visiting order
    // decides which ones got in.
    if (!Accepts(c, mask_, triggers_) || size_t(count_) == out_.size()) return 0;
    // Bullet reports contact points, not objects: a collider touched at three points arrives three
    // times but is stored once.
    for (int i = 0; i < count_; ++i)
      if (out_[size_t(i)] == c) return 0;
    out_[size_t(count_++)] = c;
    return 0;
  }

 private:
  const btCollisionObject* self_;
  std::span<Collider*> out_;
  LayerMask mask_;
  bool triggers_;
  int count_ = 0;
};

class RayCallback final : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(LayerMask mask, bool triggers) : mask_(mask), triggers_(triggers) {}
  // Stays null until a hit is accepted, which is how Raycast tells a miss.
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Admits(proxy, mask_, triggers_); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child's index as the "triangle" index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = World::ColliderOf(r.m_collisionObject, child);
    // Returning the fraction unchanged leaves the ray at its present length, so a refused shape
    // doesn't hide what lies behind it.
    if (!Accepts(c, mask_, triggers_)) return m_closestHitFraction;
    // Shortens the ray, since Bullet only reports hits nearer than this. After hits at 0.6 and
    // then 0.2, one at 0.4 is no longer reported, so the last accepted hit is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

 private:
  LayerMask mask_;
  bool triggers_;
};

}  // namespace

namespace physics_detail {

// Each call resizes and moves the world's single query sphere, so two calls must not run at once.
// Entries of results beyond the returned count are left as they were.
int World::OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                         QueryTriggerInteraction triggers) {
  // Written as a negated comparison so that a NaN radius is refused along with negative ones. Zero
  // passes and is raised to 1e-5 below.
  if (results.empty() || !(radius >= 0)) return 0;
  querySphere_.setUnscaledRadius(std::max(radius, 1e-5f));
  queryObject_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback callback(&queryObject_, results, mask, triggers == QueryTriggerInteraction::Collide);
  dynamics_.contactTest(&queryObject_, callback);
  return callback.count();
}

// Finds the nearest accepted collider. hit is written only when the result is true.
bool World::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                    LayerMask mask, QueryTriggerInteraction triggers) {
  const float length = glm::length(direction);
  // Rejects NaN as well, and keeps the division by length below away from zero.
  if (!(length > 1e-6f) || !(maxDistance > 0)) return false;
  // Bullet casts between two points, so an infinite maxDistance has to be cut to kMaxRayDistance
  // first.
  const float distance = std::min(maxDistance, Physics::kMaxRayDistance);
  const glm::vec3 dir = direction / length;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * distance);
  RayCallback callback(mask, triggers == QueryTriggerInteraction::Collide);
  dynamics_.rayTest(from, to, callback);
  if (!callback.collider) return false;
  const float fraction = callback.m_closestHitFraction;
  hit.collider = callback.collider;
  // The fraction runs along the capped, normalized ray: with direction (0, 0, 5), maxDistance 10
  // and fraction 0.25, the hit is 2.5 units away.
  hit.point = origin + dir * (distance * fraction);
  // A near-zero normal can't be normalized, so the hit then faces back along the ray.
  hit.normal = callback.normal.fuzzyZero() ? -dir : glm::normalize(ToGlm(callback.normal));
  hit.distance = distance * fraction;
  return true;
}

}  // namespace physics_detail

// --------------------------------------------------------------- Physics --
int Physics::OverlapSphere(Scene& scene, const glm::vec3& center, float radius, std::span<Collider*> results,
                           LayerMask mask, QueryTriggerInteraction triggers) {
  return scene.GetSystem<PhysicsSystem>().world().OverlapSphere(center, radius, results, mask, triggers);
}

bool Physics::Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      RaycastHit& hit, LayerMask mask, QueryTriggerInteraction triggers) {
  return scene.GetSystem<PhysicsSystem>().world().Raycast(origin, direction, maxDistance, hit, mask, triggers);
}

// Queries don't sync by themselves. Call this after moving transforms by hand if a query must see
// the new poses before the next step.
void Physics::SyncTransforms(Scene& scene) { scene.GetSystem<PhysicsSystem>().world().SyncTransforms(); }

void Physics::IgnoreLayerCollision(Scene& scene, int layerA, int layerB, bool ignore) {
  // Sets both layers' rows, so the argument order doesn't matter. A real change re-adds every
  // object to Bullet, while a repeated call returns early.
  scene.GetSystem<PhysicsSystem>().world().SetLayersCollide(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(Scene& scene, int layerA, int layerB) {
  return !scene.GetSystem<PhysicsSystem>().world().LayersCollide(layerA, layerB);
}

// ---------------------------------------------------------- PhysicsSystem --
PhysicsSystem::PhysicsSystem(Scene& scene) : world_(std::make_unique<World>(scene)) {}
// Defined here, where World is a complete type, because unique_ptr needs that to delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::OnPhase(ScenePhase phase) {
  if (phase == ScenePhase::PhysicsStep) world_->Step(world_->scene().time().fixedDeltaTime);
}

// Does nothing for dt <= 0, or when called from a trigger callback, since those run while a step
// is still in progress.
void PhysicsSystem::Step(float dt) { world_->Step(dt); }
glm::vec3 PhysicsSystem::gravity() const { return world_->gravity(); }
// Also wakes the dynamic bodies, as a sleeping one would not react to the new gravity.
void PhysicsSystem::SetGravity(const glm::vec3& g) { world_->SetGravity(g); }
int PhysicsSystem::BulletObjectCount() const { return world_->ObjectCount(); }
int PhysicsSystem::TriggerPairCount() const { return world_->PairCount(); }

}  // namespace platform
