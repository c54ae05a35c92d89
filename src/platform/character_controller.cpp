// The character capsule's move-and-slide, written on Bullet's convex sweeps
// (Bullet's own kinematic character controller is not used: it applies its
// own gravity and step logic and keeps stale ghost overlaps).
#include "platform/physics_internal.h"

namespace platform {
using physics_detail::Proxy;
using physics_detail::ProxyOf;
using physics_detail::Role;
using physics_detail::ToBt;
using physics_detail::ToGlm;
using physics_detail::World;

namespace {
constexpr int kMaxSweeps = 4;
constexpr int kMaxPushes = 4;

// What blocks the capsule: solid static colliders and kinematic bodies on a
// colliding layer, other than the capsule's own object and its descendants.
struct BlockFilter {
  const btCollisionObject* self;
  const Transform* own;
  const World* world;
  int layer;

  bool Blocks(const btBroadphaseProxy* proxy) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    const Proxy* p = ProxyOf(o);
    if (!p || p->role == Role::Trigger || p->dynamic) return false;
    if (!world->LayersCollide(layer, p->layer)) return false;
    return !p->owner->transform().IsChildOf(*own);
  }
};

// The deepest overlap of the capsule with a blocker, as a push out of it.
class PenetrationCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  explicit PenetrationCallback(const BlockFilter& filter) : filter_(filter) {}
  float depth = 0;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Blocks(proxy); }

  btScalar addSingleResult(btManifoldPoint& pt, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float d = -pt.getDistance();
    if (d <= depth) return 0;
    depth = d;
    // The normal is on the second object, pointing towards the first.
    push = w0->getCollisionObject() == filter_.self ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
    return 0;
  }

 private:
  const BlockFilter& filter_;
};

// The first blocker along a sweep that the motion runs into (surfaces the
// capsule moves away from don't stop it).
class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const btVector3& from, const btVector3& to, const BlockFilter& filter)
      : ClosestConvexResultCallback(from, to), filter_(filter), direction_((to - from).normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.Blocks(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(direction_) >= 0) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }

 private:
  const BlockFilter& filter_;
  btVector3 direction_;
};

}  // namespace

namespace physics_detail {

glm::vec3 World::MoveCharacter(CharacterController& cc, const glm::vec3& motion) {
  ColliderState& s = *cc.state_;
  btCollisionObject& self = *s.object;
  const auto* shape = static_cast<const btConvexShape*>(s.shape.get());
  Transform& t = cc.transform();
  const glm::vec3 start = t.position();
  const glm::vec3 offset = t.TransformPoint(cc.center_) - start;
  const float skin = cc.skinWidth();
  const BlockFilter filter{&self, &t, this, cc.gameObject().layer()};
  const btQuaternion upright = btQuaternion::getIdentity();

  // 1. Out of whatever the capsule overlaps (a wall switched on around it,
  //    a kinematic body that moved into it).
  btVector3 pos = ToBt(start + offset);
  for (int i = 0; i < kMaxPushes; ++i) {
    self.setWorldTransform(btTransform(upright, pos));
    PenetrationCallback overlap(filter);
    dynamics_.contactTest(&self, overlap);
    if (overlap.depth <= 0) break;
    pos += overlap.push * (overlap.depth + skin);
  }

  // 2. Sweep; at a hit, stop a skin's width off the surface and slide the
  //    rest of the motion along it.
  btVector3 remaining = ToBt(motion);
  for (int i = 0; i < kMaxSweeps && remaining.length2() > 1e-12f; ++i) {
    const btVector3 target = pos + remaining;
    SweepCallback sweep(pos, target, filter);
    dynamics_.convexSweepTest(shape, btTransform(upright, pos), btTransform(upright, target), sweep);
    if (!sweep.hasHit()) {
      pos = target;
      break;
    }
    const float f = sweep.m_closestHitFraction;
    const btVector3 n = sweep.m_hitNormalWorld.normalized();
    pos += remaining * f + n * skin;
    const btVector3 rest = remaining * (1 - f);
    remaining = rest - n * rest.dot(n);
  }

  t.SetPosition(ToGlm(pos) - offset);
  PoseOwnObject(cc);
  return t.position() - start;
}

}  // namespace physics_detail

void CharacterController::SetRadius(float radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  ShapeChanged();
}

void CharacterController::SetHeight(float height) {
  if (height_ == height) return;
  height_ = height;
  ShapeChanged();
}

void CharacterController::Move(const glm::vec3& motion) {
  if (!inWorld()) return;
  const glm::vec3 moved = scene().GetSystem<PhysicsSystem>().world().MoveCharacter(*this, motion);
  const float dt = time().deltaTime;
  velocity_ = dt > 0 ? moved / dt : glm::vec3(0);
}

}  // namespace platform
