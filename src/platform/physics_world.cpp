// The scene's Bullet world: who is in it, how colliders become Bullet
// objects, one step, and the trigger pairs.
#include <algorithm>
#include <cmath>

#include "platform/kept_heap.h"
#include "platform/physics_internal.h"

namespace platform::physics_detail {
namespace {

// Decides which pairs of Bullet objects Bullet looks at. Explicit groups and
// masks carry the layer matrix (Bullet's defaults would hide kinematic bodies
// from triggers); the roles drop pairs that can never matter, which also keeps
// hundreds of static colliders from pairing with each other.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    const Proxy* a = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->owner == b->owner) return false;
    if (a->role == Role::Trigger || b->role == Role::Trigger) return a->bodyLike || b->bodyLike;
    return a->dynamic || b->dynamic;
  }
};

bool ScaleDiffers(const glm::vec3& a, const glm::vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 1e-4f * std::max(1.f, std::abs(b[i]))) return true;
  return false;
}

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

Rigidbody* NearestBodyComponent(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

bool InstallBulletHeap() {
  static const bool installed = [] {
    btAlignedAllocSetCustom([](size_t size) { return kept_heap::Allocate(size, heap::Owner::Bullet); },
                            [](void* block) { kept_heap::Free(block); });
    return true;
  }();
  return installed;
}
// At start-up as well, so that no Bullet object of the process predates it.
[[maybe_unused]] const bool g_bulletHeapInstalled = InstallBulletHeap();

}  // namespace

World::KeptBulletHeap::KeptBulletHeap() { InstallBulletHeap(); }

World::World(Scene& scene)
    : scene_(scene), dispatcher_(&config_), dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
  std::fill(std::begin(rows_), std::end(rows_), 0xFFFFFFFFu);
  dynamics_.setGravity(btVector3(0, -9.81f, 0));
  // Static colliders don't move by themselves; we refresh their bounds when
  // their transform moves them, so Bullet need not recompute hundreds each step.
  dynamics_.setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>();
  dynamics_.getPairCache()->setOverlapFilterCallback(filter_.get());
  queryObject_.setCollisionShape(&querySphere_);
  dispatcher_.setNearCallback(&World::NearCallback);
  InstallHullOnBoxContacts(dispatcher_, config_, hullOnBox_);
}

World::~World() {
  // The scene destroys its objects before its systems, so this only matters
  // for a world torn down early: leave no component pointing into it.
  std::vector<Rigidbody*> bodies = bodies_;
  for (Rigidbody* b : bodies) {
    for (Collider* c : b->state_->shapes) c->state_.reset();
    for (Collider* c : b->state_->triggers) c->state_->body = nullptr;
    RemoveBody(*b);
    b->state_.reset();
  }
  std::vector<Collider*> own = watched_;
  for (Collider* c : own) {
    RemoveOwnObject(*c->state_);
    c->state_.reset();
  }
}

// ------------------------------------------------------------ colliders --
void World::Register(Collider& c) {
  if (c.state_) return;
  c.state_ = std::make_unique<ColliderState>();
  c.state_->serial = nextSerial_++;
  Attach(c);
}

void World::Unregister(Collider& c) {
  if (!c.state_) return;
  Detach(c);
  ForgetPairs(c.state_->serial);
  c.state_.reset();
}

void World::Reattach(Collider& c) {
  if (!c.state_) return;
  Detach(c);
  Attach(c);
}

Rigidbody* World::ResolveBody(const Collider& c) const {
  if (c.kind_ == Collider::Kind::Character) return nullptr;
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->state_) return rb;
  return nullptr;
}

void World::Attach(Collider& c) {
  ColliderState& s = *c.state_;
  s.scale = c.transform().lossyScale();
  s.shape = BuildShape(c, s.scale);
  if (!s.shape) return;
  if (c.kind_ == Collider::Kind::Character) return CreateOwnObject(c, Role::Character, nullptr);
  Rigidbody* body = ResolveBody(c);
  if (c.isTrigger_) {
    CreateOwnObject(c, Role::Trigger, body);
    if (!body) return;
    s.body = body;
    body->state_->triggers.push_back(&c);
    return;
  }
  if (!body) return CreateOwnObject(c, Role::Static, nullptr);
  s.body = body;
  body->state_->shapes.push_back(&c);
  if (body != batchingBody_) RebuildBody(*body);
}

void World::Detach(Collider& c) {
  ColliderState& s = *c.state_;
  if (s.object) {
    RemoveOwnObject(s);
    s.object.reset();
  }
  if (Rigidbody* body = s.body) {
    s.body = nullptr;
    BodyState& bs = *body->state_;
    std::erase(bs.triggers, &c);
    if (std::erase(bs.shapes, &c) > 0 && body != batchingBody_) RebuildBody(*body);
  }
  s.childIndex = -1;
  s.shape.reset();  // after nothing in Bullet refers to it any more
}

void World::CreateOwnObject(Collider& c, Role role, Rigidbody* body) {
  ColliderState& s = *c.state_;
  s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *s.object;
  o.setCollisionShape(s.shape.get());
  s.proxy = Proxy{};
  s.proxy.role = role;
  s.proxy.bodyLike = role == Role::Character || body != nullptr;
  s.proxy.layer = c.gameObject().layer();
  s.proxy.owner = body ? &body->gameObject() : &c.gameObject();
  s.proxy.collider = &c;
  o.setUserPointer(&s.proxy);
  int flags = role == Role::Character ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (role == Role::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Static colliders sleep (Bullet skips static pairs that are both asleep);
  // triggers and the character stay awake so a resting body inside still pairs.
  o.forceActivationState(role == Role::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  PoseOwnObject(c);
  AddOwnObject(s);
}

void World::AddOwnObject(ColliderState& s) {
  dynamics_.addCollisionObject(s.object.get(), GroupOf(s.proxy.layer), MaskOf(s.proxy.layer));
  s.watchIndex = int(watched_.size());
  watched_.push_back(s.proxy.collider);
}

void World::RemoveOwnObject(ColliderState& s) {
  dynamics_.removeCollisionObject(s.object.get());
  Collider* last = watched_.back();
  watched_[size_t(s.watchIndex)] = last;
  last->state_->watchIndex = s.watchIndex;
  watched_.pop_back();
  s.watchIndex = -1;
}

void World::PoseOwnObject(Collider& c) {
  ColliderState& s = *c.state_;
  const Transform& t = c.transform();
  // The character capsule stays upright whatever its object's rotation.
  const glm::quat q = c.kind_ == Collider::Kind::Character ? glm::quat(1, 0, 0, 0) : t.rotation();
  const btTransform pose(ToBt(q), ToBt(t.TransformPoint(c.center_)));
  s.object->setWorldTransform(pose);
  s.object->setInterpolationWorldTransform(pose);
  s.seenChange = t.changeCount();
  if (s.object->getBroadphaseHandle()) dynamics_.updateSingleAabb(s.object.get());
}

// --------------------------------------------------------------- bodies --
void World::Register(Rigidbody& b) {
  if (b.state_) return;
  b.state_ = std::make_unique<BodyState>();
  BodyState& s = *b.state_;
  s.proxy.role = Role::Body;
  s.proxy.bodyLike = true;
  s.proxy.owner = &b.gameObject();
  s.proxy.body = &b;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &s.empty, btVector3(0, 0, 0));
  s.rb = std::make_unique<btRigidBody>(info);
  s.rb->setUserPointer(&s.proxy);
  const btTransform pose = PoseOf(b.transform());
  s.rb->setWorldTransform(pose);
  s.rb->setInterpolationWorldTransform(pose);
  s.seenChange = b.transform().changeCount();
  s.scale = b.transform().lossyScale();
  s.watchIndex = int(bodies_.size());
  bodies_.push_back(&b);

  // Take over the colliders that belong to this body (entered the world
  // before it, as statics or as shapes of a body further up).
  std::vector<Collider*>& colliders = takenOver_;
  colliders.clear();
  b.gameObject().GetComponentsInChildren(colliders);
  batchingBody_ = &b;
  for (Collider* c : colliders)
    if (c->state_ && c->kind_ != Collider::Kind::Character && NearestBodyComponent(*c) == &b) Reattach(*c);
  batchingBody_ = nullptr;
  RebuildBody(b);
  if (!b.isKinematic_) {
    s.rb->setLinearVelocity(ToBt(b.velocity_));
    s.rb->setAngularVelocity(ToBt(b.angularVelocity_));
  }
}

void World::Unregister(Rigidbody& b) {
  if (!b.state_) return;
  BodyState& s = *b.state_;
  if (!b.isKinematic_) {
    b.velocity_ = ToGlm(s.rb->getLinearVelocity());
    b.angularVelocity_ = ToGlm(s.rb->getAngularVelocity());
  }
  RemoveBody(b);
  Rigidbody* last = bodies_.back();
  bodies_[size_t(s.watchIndex)] = last;
  last->state_->watchIndex = s.watchIndex;
  bodies_.pop_back();

  KeptVector<Collider*> members = s.shapes;
  members.insert(members.end(), s.triggers.begin(), s.triggers.end());
  for (Collider* c : members) {
    c->state_->body = nullptr;
    c->state_->childIndex = -1;
  }
  b.state_.reset();  // frees the Bullet body and compound before the shapes they used go
  // Colliders that stay find their new place: static, or a body further up.
  for (Collider* c : members) {
    if (!c->state_) continue;
    Detach(*c);
    if (c->isActiveAndEnabled()) Attach(*c);
  }
}

void World::RemoveBody(Rigidbody& b) {
  btRigidBody* rb = b.state_->rb.get();
  if (rb->getBroadphaseHandle()) dynamics_.removeRigidBody(rb);
}

void World::AddBody(Rigidbody& b) {
  BodyState& s = *b.state_;
  btRigidBody& rb = *s.rb;
  s.proxy.dynamic = !b.isKinematic_;
  s.proxy.layer = b.gameObject().layer();
  if (b.isKinematic_) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    // Mass 0 marks a body static; a kinematic one must not be.
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() &
                         ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    ApplyInertia(b);
  }
  dynamics_.addRigidBody(&rb, GroupOf(s.proxy.layer), MaskOf(s.proxy.layer));
  if (b.isKinematic_) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    s.awake = true;
  }
  ApplyGravity(b);
}

void World::RebuildBody(Rigidbody& b) {
  BodyState& s = *b.state_;
  btRigidBody& rb = *s.rb;
  RemoveBody(b);
  std::unique_ptr<btCompoundShape> old = std::move(s.compound);  // freed once rb uses the new shape
  btCollisionShape* shape = &s.empty;
  const bool single =
      s.shapes.size() == 1 && &s.shapes[0]->gameObject() == &b.gameObject() && s.shapes[0]->center_ == glm::vec3(0);
  s.outer = single ? nullptr : OuterOfConcentricSpheres(b);
  if (single) {
    shape = s.shapes[0]->state_->shape.get();
    s.shapes[0]->state_->childIndex = -1;
  } else if (s.outer) {
    shape = s.outer->state_->shape.get();
    for (Collider* c : s.shapes) c->state_->childIndex = -1;
  } else if (!s.shapes.empty()) {
    s.compound = std::make_unique<btCompoundShape>();
    const glm::vec3 bodyPos = b.transform().position();
    const glm::quat inv = glm::inverse(b.transform().rotation());
    for (size_t i = 0; i < s.shapes.size(); ++i) {
      Collider* c = s.shapes[i];
      const Transform& t = c->transform();
      const btTransform local(ToBt(inv * t.rotation()), ToBt(inv * (t.TransformPoint(c->center_) - bodyPos)));
      s.compound->addChildShape(local, c->state_->shape.get());
      c->state_->childIndex = int(i);
    }
    shape = s.compound.get();
  }
  rb.setCollisionShape(shape);
  AddBody(b);
}

void World::ApplyInertia(Rigidbody& b) {
  btRigidBody& rb = *b.state_->rb;
  const float mass = std::max(b.mass_, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (rb.getCollisionShape() == &b.state_->empty)
    inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a ball of radius 0.5
  else
    rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
  rb.setMassProps(mass, inertia);
  rb.updateInertiaTensor();
}

float World::SphereRadiusOf(const Collider& c) {
  return static_cast<const btSphereShape&>(*c.state_->shape).getRadius();
}

Collider* World::OuterOfConcentricSpheres(Rigidbody& b) {
  const BodyState& s = *b.state_;
  if (s.shapes.size() < 2) return nullptr;
  const glm::vec3 origin = b.transform().position();
  Collider* outer = nullptr;
  for (Collider* c : s.shapes) {
    if (c->kind_ != Collider::Kind::Sphere) return nullptr;
    const glm::vec3 at = c->transform().TransformPoint(c->center_);
    if (glm::length(at - origin) > 1e-5f * (1.f + glm::length(origin))) return nullptr;
    if (!outer || SphereRadiusOf(*c) > SphereRadiusOf(*outer)) outer = c;
  }
  return outer;
}

// A body whose world scale changed: its shapes take the new size in place
// and the compound its children's new places (a shrinking rock changes size
// every frame; nothing is rebuilt or re-added for it).
void World::RescaleBody(Rigidbody& b) {
  BodyState& s = *b.state_;
  s.scale = b.transform().lossyScale();
  ++s.proxy.shapeChanges;
  for (Collider* c : s.shapes) {
    ColliderState& cs = *c->state_;
    cs.scale = c->transform().lossyScale();
    RescaleShape(*c, *cs.shape, cs.scale);
  }
  if (s.outer) {
    // The outer sphere may be another one now: Bullet takes the body again.
    if (OuterOfConcentricSpheres(b) != s.outer) return RebuildBody(b);
  } else if (s.compound) {
    const glm::vec3 bodyPos = b.transform().position();
    const glm::quat inv = glm::inverse(b.transform().rotation());
    for (size_t i = 0; i < s.shapes.size(); ++i) {
      Collider* c = s.shapes[i];
      const Transform& t = c->transform();
      const btTransform local(ToBt(inv * t.rotation()), ToBt(inv * (t.TransformPoint(c->center_) - bodyPos)));
      s.compound->updateChildTransform(int(i), local, false);
    }
    s.compound->recalculateLocalAabb();
  }
  if (!b.isKinematic_) ApplyInertia(b);
  if (s.rb->getBroadphaseHandle()) dynamics_.updateSingleAabb(s.rb.get());
}

void World::ApplyBodyType(Rigidbody& b) {
  if (!b.state_) return;
  btRigidBody& rb = *b.state_->rb;
  RemoveBody(b);
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  AddBody(b);
}

void World::ApplyMass(Rigidbody& b) {
  if (!b.state_ || b.isKinematic_) return;
  RemoveBody(b);
  AddBody(b);
}

void World::ApplyGravity(Rigidbody& b) {
  if (!b.state_ || b.isKinematic_) return;
  btRigidBody& rb = *b.state_->rb;
  if (b.useGravity_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(dynamics_.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

void World::SetGravity(const glm::vec3& g) {
  dynamics_.setGravity(ToBt(g));
  for (Rigidbody* b : bodies_) {
    ApplyGravity(*b);
    if (!b->isKinematic_) b->state_->rb->activate(true);
  }
}

// --------------------------------------------------------------- layers --
void World::SetLayersCollide(int a, int b, bool collide) {
  a = Clamp(a);
  b = Clamp(b);
  const uint32_t rowA = collide ? rows_[a] | (1u << b) : rows_[a] & ~(1u << b);
  const uint32_t rowB = collide ? rows_[b] | (1u << a) : rows_[b] & ~(1u << a);
  if (rowA == rows_[a] && rowB == rows_[b]) return;
  rows_[a] = rowA;
  rows_[b] = rowB;
  Refilter();
}

// Bullet filters a pair once, when it starts; re-adding every object makes
// the new matrix hold for pairs that exist already.
void World::Refilter() {
  std::vector<Collider*> own = watched_;
  for (Collider* c : own) {
    RemoveOwnObject(*c->state_);
    AddOwnObject(*c->state_);
  }
  for (Rigidbody* b : bodies_) {
    RemoveBody(*b);
    AddBody(*b);
  }
}

// ----------------------------------------------------------------- step --
void World::SyncTransforms() {
  refresh_.clear();
  for (Collider* c : watched_) {
    ColliderState& s = *c->state_;
    const Transform& t = c->transform();
    if (c->gameObject().layer() != s.proxy.layer) {
      refresh_.push_back(c);
      continue;
    }
    if (t.changeCount() == s.seenChange) continue;
    if (ScaleDiffers(t.lossyScale(), s.scale)) {
      s.scale = t.lossyScale();
      RescaleShape(*c, *s.shape, s.scale);
      ++s.proxy.shapeChanges;
    }
    PoseOwnObject(*c);
  }
  for (Collider* c : refresh_) Reattach(*c);

  refreshBodies_.clear();
  for (Rigidbody* b : bodies_) {
    BodyState& s = *b->state_;
    const Transform& t = b->transform();
    const bool layerChanged = b->gameObject().layer() != s.proxy.layer;
    if (!layerChanged && t.changeCount() == s.seenChange) continue;
    s.seenChange = t.changeCount();
    // A transform set by hand teleports the body.
    const btTransform pose = PoseOf(t);
    s.rb->setWorldTransform(pose);
    s.rb->setInterpolationWorldTransform(pose);
    if (!b->isKinematic_) s.rb->activate(true);
    if (layerChanged)
      refreshBodies_.push_back(b);
    else if (ScaleDiffers(t.lossyScale(), s.scale))
      RescaleBody(*b);
    else if (s.rb->getBroadphaseHandle())
      dynamics_.updateSingleAabb(s.rb.get());
  }
  // A new layer needs new filter groups: the body goes out of Bullet and back.
  for (Rigidbody* b : refreshBodies_) {
    RescaleBody(*b);
    RemoveBody(*b);
    AddBody(*b);
  }
}

void World::WriteBack() {
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic_) continue;
    BodyState& s = *b->state_;
    // Also write the step in which the body fell asleep, then leave it alone.
    const bool awake = s.rb->isActive();
    if (!awake && !s.awake) continue;
    s.awake = awake;
    const btTransform& pose = s.rb->getWorldTransform();
    Transform& t = b->transform();
    t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
    s.seenChange = t.changeCount();
  }
}

void World::Step(float dt) {
  if (dt <= 0 || stepping_) return;
  stepping_ = true;
  SyncTransforms();
  ++dispatcher_.step;
  dynamics_.stepSimulation(dt, 0);  // no substeps: exactly one step of dt
  WriteBack();
  CollectPairs();
  Deliver();
  stepping_ = false;
}

void World::Dynamics::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!o->isActive()) continue;
    const Proxy* p = ProxyOf(o);
    if (p && !p->dynamic) continue;
    updateSingleAabb(o);
  }
}

// ------------------------------------------------------------- triggers --
bool World::MovedThisStep(Proxy& p, const btCollisionObject& o, uint64_t step) {
  if (p.seenStep == step) return p.movedAtSeenStep;
  p.movedAtSeenStep = p.seenStep == 0 || p.seenShapeChanges != p.shapeChanges || !(p.seenPose == o.getWorldTransform());
  p.seenStep = step;
  p.seenPose = o.getWorldTransform();
  p.seenShapeChanges = p.shapeChanges;
  return p.movedAtSeenStep;
}

void World::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto* pa = static_cast<Proxy*>(a->getUserPointer());
  auto* pb = static_cast<Proxy*>(b->getUserPointer());
  if (pair.m_algorithm && pa && pb && (pa->role == Role::Trigger || pb->role == Role::Trigger)) {
    const uint64_t step = static_cast<Dispatcher&>(dispatcher).step;
    // Both sides are looked at, so each one's record is of this step.
    const bool movedA = MovedThisStep(*pa, *a, step);
    const bool movedB = MovedThisStep(*pb, *b, step);
    if (!movedA && !movedB) return;  // the manifold from the last look still holds
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

Collider* World::ColliderOf(const btCollisionObject* o, int childIndex) {
  const Proxy* p = ProxyOf(o);
  if (!p) return nullptr;
  if (p->collider) return p->collider;
  if (!p->body || !p->body->state_) return nullptr;
  const auto& shapes = p->body->state_->shapes;
  if (shapes.size() == 1 && shapes[0]->state_->childIndex == -1) return shapes[0];
  if (Collider* outer = p->body->state_->outer; outer && childIndex < 0) return outer;
  if (childIndex >= 0 && size_t(childIndex) < shapes.size()) return shapes[size_t(childIndex)];
  return nullptr;
}

// The touching set, from this step's narrowphase contacts (a pair of
// overlapping bounds is not a touch).
void World::AddPair(Collider* a, Collider* b) {
  if (!a || !b || a == b) return;
  if (a->state_->serial > b->state_->serial) std::swap(a, b);
  current_.push_back({a->state_->serial, b->state_->serial, a, b});
}

void World::CollectPairs() {
  current_.clear();
  const int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    const Proxy* p0 = ProxyOf(m->getBody0());
    const Proxy* p1 = ProxyOf(m->getBody1());
    if (!p0 || !p1 || (p0->role != Role::Trigger && p1->role != Role::Trigger)) continue;
    const bool compound = p0->role == Role::Body || p1->role == Role::Body;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= 0) continue;
      Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
      Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
      AddPair(a, b);
      // Spheres merged into their outer one: an inner one touches where the contact reaches its radius.
      const Proxy* sides[2] = {p0, p1};
      for (int side = 0; side < 2; ++side) {
        const Proxy* p = sides[side];
        const Collider* outer = p->body && p->body->state_ ? p->body->state_->outer : nullptr;
        if (!outer) continue;
        for (Collider* inner : p->body->state_->shapes)
          if (inner != outer && pt.getDistance() + (SphereRadiusOf(*outer) - SphereRadiusOf(*inner)) < 0)
            side == 0 ? AddPair(inner, b) : AddPair(a, inner);
      }
      if (!compound) break;  // one collider on each side: one contact says it all
    }
  }
  std::sort(current_.begin(), current_.end());
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());

  exits_.clear();
  enters_.clear();
  pendingEnters_ = 0;
  exits_.swap(switchedOff_);  // the exits of colliders switched off since the last step come first
  auto event = [](const PairKey& k) { return TriggerEvent{k.colliderA, k.colliderB, k.a, k.b}; };
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i] < current_[j])) {
      exits_.push_back(event(pairs_[i++]));
    } else if (i == pairs_.size() || current_[j] < pairs_[i]) {
      enters_.push_back(event(current_[j++]));
    } else {
      ++i;
      ++j;
    }
  }
  pairs_.swap(current_);
}

// A collider that leaves the world (disabled, deactivated, destroyed) while
// it overlaps a trigger ends the pair with an exit at the next step, as if
// it had walked out; a destroyed side makes the exit drop (see Deliver).
// A pair whose enter is still waiting in this step's list was never heard,
// so it ends silently.
void World::ForgetPairs(uint64_t serial) {
  std::erase_if(pairs_, [this, serial](const PairKey& k) {
    if (k.a != serial && k.b != serial) return false;
    const bool heard =
        std::none_of(enters_.begin() + std::ptrdiff_t(std::min(pendingEnters_, enters_.size())), enters_.end(),
                     [&k](const TriggerEvent& e) { return e.serialA == k.a && e.serialB == k.b; });
    if (heard) switchedOff_.push_back(TriggerEvent{k.colliderA, k.colliderB, k.a, k.b, true});
    return true;
  });
}

namespace {
// Whether the event's side may still hear it: in the world with the same stay
// or, for the exit of a switched-off pair, merely alive.
bool StillIn(const TriggerEvent& e, bool sideA, Collider*& out) {
  out = (sideA ? e.a : e.b).Get();
  if (!out || out->IsDestroying() || out->gameObject().IsDestroying()) return false;
  return e.switchedOff || World::SerialOf(*out) == (sideA ? e.serialA : e.serialB);
}
}  // namespace

void World::Deliver() {
  for (int pass = 0; pass < 2; ++pass) {
    const bool enter = pass == 1;
    const std::vector<TriggerEvent>& events = enter ? enters_ : exits_;
    for (size_t i = 0; i < events.size(); ++i) {
      const TriggerEvent& e = events[i];
      if (enter) pendingEnters_ = i + 1;
      Collider* a;
      Collider* b;
      if (!StillIn(e, true, a) || !StillIn(e, false, b)) continue;
      const bool bFirst = b->isTrigger() && !a->isTrigger();  // the volume hears first
      DeliverTo(bFirst ? *b : *a, bFirst ? *a : *b, enter);
      if (!StillIn(e, true, a) || !StillIn(e, false, b)) continue;
      DeliverTo(bFirst ? *a : *b, bFirst ? *b : *a, enter);
    }
  }
  pendingEnters_ = enters_.size();
}

// Every component of the target's object hears it, enabled or not (the
// engine convention: a disabled script can still wake up on a trigger).
void World::DeliverTo(Collider& target, Collider& other, bool enter) {
  receivers_.clear();
  for (const auto& comp : target.gameObject().components())
    if (!comp->IsDestroying()) receivers_.emplace_back(comp.get());
  const Ref<Collider> otherRef(&other);
  for (const Ref<Component>& r : receivers_) {
    Component* comp = r.Get();
    if (!comp || comp->IsDestroying()) continue;
    Collider* o = otherRef.Get();
    if (!o) return;
    if (enter)
      comp->OnTriggerEnter(*o);
    else
      comp->OnTriggerExit(*o);
  }
}

}  // namespace platform::physics_detail
