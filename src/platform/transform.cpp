/*
 * Keeps a local pose for each node, derives the world pose from it on demand, and maintains the
 * tree of parents, children and scene roots. Writes in world terms are converted to local ones
 * through the parent, and a write that changes something marks the subtree dirty without computing
 * any pose. The next world read goes through Recompute, which brings the ancestors up to date
 * first and then caches matrix and rotation. Reparenting and reordering edit the sibling lists
 * directly, then tell the scene and the game objects concerned.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace platform {

// ------------------------------------------------------------ rotations --
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = forward / len;
  // The cross order sets the handedness: up (0,1,0) and forward (0,0,1) give right (1,0,0), hence
  // identity. `up` need be neither unit length nor perpendicular to forward.
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: the plain rotation from +Z onto it.
    return glm::rotation(glm::vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

glm::quat Euler(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first. ToEuler reads its angles out of this exact product, so the
  // two must change together.
  return qy * qx * qz;
}

// The angles may differ from those given to Euler while meaning the same orientation, because asin
// keeps x within 90 degrees of zero: (100, 0, 0) comes back as (80, 180, 180).
glm::vec3 ToEuler(const glm::quat& qIn) {
  glm::quat q = glm::normalize(qIn);
  // Inverse of Y * X * Z.
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = ±90 the Y and Z turns share one axis and only their combination is known, so Y
    // takes it all: (90, 30, 10) reads back as about (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    // fmod keeps the sign, so -30 stays -30 and then becomes 330.
    deg = std::fmod(deg, 360.f);
    return deg < 0 ? deg + 360.f : deg;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

// ------------------------------------------------------------ transform --
void Transform::MarkDirty() {
  // Counted even when already dirty, so someone comparing changeCount values also notices a second
  // change made before any read.
  ++changes_;
  if (dirty_) {
    // Children of a dirty transform are dirty already; still bump their counters.
    for (Transform* c : children_) c->MarkDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::Recompute() const {
  if (!dirty_) return;
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  if (parent_) {
    // Both calls recompute the parent first if it is dirty, so the recursion climbs as far as
    // needed. The rotation is cached apart from the matrix, whose axes also carry scale.
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = parent_->rotation() * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  inverseMade_ = false;
}

uint64_t Transform::changeCount() const { return changes_; }

const glm::mat4& Transform::localToWorldMatrix() const {
  Recompute();
  return world_;
}
// Children placed in world terms (SetPosition) ask for their parent's
// inverse every time; it is made once per pose.
const glm::mat4& Transform::worldToLocalMatrix() const {
  // Must come before the flag is tested, since a recompute is what clears inverseMade_.
  Recompute();
  if (!inverseMade_) {
    worldInverse_ = glm::inverse(world_);
    inverseMade_ = true;
  }
  return worldInverse_;
}

glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(Euler(d)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const {
  Recompute();
  return worldRotation_;
}
// Multiplies the scales per axis and ignores rotations between the levels, so under a rotated,
// unevenly scaled parent it only approximates the true world scale.
glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}
void Transform::SetPosition(const glm::vec3& p) {
  if (!parent_) return SetLocalPosition(p);
  SetLocalPosition(glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1)));
}
void Transform::SetRotation(const glm::quat& q) {
  if (!parent_) return SetLocalRotation(q);
  SetLocalRotation(glm::normalize(glm::inverse(parent_->rotation()) * q));
}
glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(Euler(d)); }
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(const glm::vec3& f) { SetRotation(LookRotation(f)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  // A target at this very position gives a zero direction, and LookRotation then turns the
  // transform to world identity.
  SetRotation(LookRotation(target - position(), worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  // Multiplying on the right turns about the transform's own axes; normalizing keeps rounding
  // errors from building up over repeated calls.
  SetLocalRotation(glm::normalize(localRotation_ * Euler(eulerDegrees)));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // The world pose has to be read before parent_ changes, as these getters go through the current
  // parent.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossyScale();
  Scene& scene = owner_->scene();
  // Bound while parent_ is still the old one; the erase below relies on that.
  auto& oldList = parent_ ? parent_->children_ : scene.roots_;
  scene.HierarchyChanged(*this);  // its old ancestors
  std::erase(oldList, this);
  Transform* oldParent = parent_;
  parent_ = parent;
  (parent_ ? parent_->children_ : scene.roots_).push_back(this);
  scene.HierarchyChanged(*this);  // and its new ones
  dirty_ = false;                 // force a full MarkDirty walk
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
    // Dividing by the size and multiplying by the sign keeps mirrored parents right: world 4 under
    // parent -2 gives local -2. A parent scale of 0 gives 0 instead of a division by zero.
    SetLocalScale(ws / glm::max(glm::abs(ps), glm::vec3(1e-9f)) * glm::sign(ps));
  }
  owner_->UpdateActiveInHierarchy(parent_ ? parent_->owner_->activeInHierarchy() : true);
  if (oldParent) oldParent->owner_->NotifyHierarchy(false);
  if (parent_) parent_->owner_->NotifyHierarchy(false);
  owner_->NotifyHierarchy(true);
}

// Takes the first child with a matching name at each level and does not go back to try a later
// namesake. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : owner_->scene().roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return int(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : owner_->scene().roots_;
  const auto at = std::find(list.begin(), list.end(), this);
  const int before = int(at - list.begin());
  if (at != list.end()) list.erase(at);
  // Clamped after the removal, so the index counts positions without this transform, and oversized
  // values mean last. In A, B, C, moving A to 1 gives B, A, C.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, this);
  if (index == before) return;
  if (parent_) parent_->owner_->NotifyHierarchy(false);
  owner_->scene().HierarchyChanged(*this);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace platform
