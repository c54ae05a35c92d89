#pragma once
// Transform: position, rotation, scale and the parent/child hierarchy of a
// GameObject. Main thread only.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kept_heap.h"

namespace platform {

class GameObject;
class Scene;

// ------------------------------------------------------------- transform --
// Left-handed, +Y up, +Z forward (GLM with the explicit LH functions).
// World values are cached and recomputed lazily after a change up the tree.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  GameObject& gameObject() const { return *owner_; }

  // Hierarchy. SetParent keeps the world pose when worldPositionStays.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const KeptVector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view path) const;  // "a" or "a/b/c" among children, inactive included
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(int(parent_ ? parent_->children_.size() : 0x7fffffff)); }
  bool IsChildOf(const Transform& other) const;  // true for itself too
  Transform& root();
  // Scene::HierarchyVersion when this subtree last changed.
  uint64_t subtreeVersion() const { return subtreeVersion_; }

  // clang-format off
  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  // Inline: tweens and movers set these on thousands of transforms a frame.
  [[gnu::always_inline]] void SetLocalPosition(const glm::vec3& p) {
    if (p != localPosition_) { localPosition_ = p; Changed(); }
  }
  [[gnu::always_inline]] void SetLocalRotation(const glm::quat& q) {
    if (q != localRotation_) { localRotation_ = q; Changed(); }
  }
  [[gnu::always_inline]] void SetLocalScale(const glm::vec3& s) {
    if (s != localScale_) { localScale_ = s; Changed(); }
  }
  glm::vec3 localEulerAngles() const;          // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;               // degrees
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  const glm::mat4& localToWorldMatrix() const;
  const glm::mat4& worldToLocalMatrix() const;  // kept until the world pose changes

  glm::vec3 forward() const;  // world +Z of this transform
  glm::vec3 right() const;    // world +X
  glm::vec3 up() const;       // world +Y
  void SetForward(const glm::vec3& forward);
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;         // rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
  void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
  void Rotate(const glm::vec3& eulerDegrees);  // local rotation, like the engine convention
  // clang-format on

  // Bumped whenever this transform's world pose may have changed (also by an ancestor).
  uint64_t changeCount() const;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  // MarkDirty, kept inline for a transform without children (most tweened ones).
  [[gnu::always_inline]] void Changed() {
    if (!children_.empty()) return MarkDirty();
    ++changes_;
    dirty_ = true;
  }
  void Recompute() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  KeptVector<Transform*> children_;
  glm::vec3 localPosition_{0, 0, 0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1, 1, 1};
  mutable glm::mat4 world_{1};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable glm::mat4 worldInverse_{1};
  mutable bool dirty_ = true;
  mutable bool inverseMade_ = false;  // worldInverse_ is of the current world_
  mutable uint64_t changes_ = 1;
  uint64_t subtreeVersion_ = 0;
};

// Rotation that looks along `forward` with `up` (left-handed). A zero forward
// gives identity; a forward parallel to `up` gives the rotation from +Z.
// clang-format off
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat Euler(const glm::vec3& degrees);  // Z, then X, then Y, like the engine convention
glm::vec3 ToEuler(const glm::quat& q);       // degrees in [0, 360)
// clang-format on

}  // namespace platform
