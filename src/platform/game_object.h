#pragma once
// GameObject and Component: the objects of a scene and the behaviour attached
// to them. The lifecycle of a component is described in scene.h.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/assert.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace platform {

class Scene;
class Collider;
class Prefs;

// ------------------------------------------------------------- component --
enum HookBits : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4 };

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const {
    OREWORKS_ASSERT(gameObject_, "a component used before AddComponent attached it");
    return *gameObject_;
  }
  Transform& transform() const;
  Scene& scene() const {
    OREWORKS_ASSERT(scene_, "a component used before AddComponent attached it");
    return *scene_;
  }
  const Time& time() const;
  Input& input() const;
  Prefs& prefs() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  int executionOrder() const { return order_; }

  // Sleeping: a component whose frame hooks have nothing to do until
  // something it watches changes leaves the hook lists (Sleep) until that
  // change wakes it (Wake), so an idle world costs no calls however many such
  // components it holds. Woken while one of its hooks' passes runs, it still
  // runs in that pass when its turn has not come yet, exactly as if it had
  // been called all along: sleep only when every call until the wake would
  // do nothing. Enabling a component wakes it; SleeperList (scene.h) keeps
  // the sleepers of one cause.
  void Sleep();
  void Wake();
  bool asleep() const { return asleep_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Routines (routine.h). A routine dies with this component's object activity.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Lifecycle hooks: override publicly, call the base first.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // Called by the animator for animation events ("Mine"); true when handled.
  virtual bool OnAnimationEvent(std::string_view /*name*/) { return false; }
  // The object's Transform got another parent / its list of children changed
  // (a child added, removed or moved in the order). Awoken components only.
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  Scene* scene_ = nullptr;
  uint64_t sequence_ = 0;  // creation order, for stable hook order
  int order_ = 0;
  uint8_t hooks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;          // OnEnable ran and OnDisable has not yet
  bool asleep_ = false;                  // out of the hook lists until Wake (or OnEnable)
  int32_t listIndex_[3] = {-1, -1, -1};  // -1: not listed, -2: pending the next merge
};

// ------------------------------------------------------------ gameobject --
class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string_view name);
  ~GameObject() override;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string_view tag) { tag_ = tag; }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  void SetLayerRecursively(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; constructor arguments are forwarded. Awake/OnEnable run
  // at once when the object is active and no build is in progress.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;  // appends
  // Own object first, then children depth first, in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T, class A>
  void GetComponentsInChildren(std::vector<T*, A>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // Own object first, then ancestors nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  const KeptVector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void AttachComponent(std::unique_ptr<Component> c, int order, uint8_t hooks);
  void UpdateActiveInHierarchy(bool parentActive);
  void NotifyHierarchy(bool parentChanged);  // the two Transform hooks above

  Scene* scene_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepOnLoad_ = false;
  size_t sceneIndex_ = 0;
  KeptVector<std::unique_ptr<Component>> components_;
};

// ========================================================== templates ===

template <class T>
constexpr uint8_t HookMaskOf() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  return m;
}

template <class T>
constexpr int ExecutionOrderOf() {
  if constexpr (requires { T::kExecutionOrder; })
    return T::kExecutionOrder;
  else
    return 0;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned), ExecutionOrderOf<T>(), HookMaskOf<T>());
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->IsDestroying())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (!c->IsDestroying())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

namespace detail {
// Calls f(T*) on every live T in the subtree of `t` (own object first, then
// children depth first, in child order) until f returns true; true then.
template <class T, class F>
bool VisitHierarchy(const Transform& t, bool includeInactive, F&& f) {
  const GameObject& go = t.gameObject();
  if (!includeInactive && !go.activeInHierarchy()) return false;
  for (const auto& c : go.components())
    if (!c->IsDestroying())
      if (auto* typed = dynamic_cast<T*>(c.get()))
        if (f(typed)) return true;
  for (Transform* child : t.children())
    if (VisitHierarchy<T>(*child, includeInactive, f)) return true;
  return false;
}
}  // namespace detail

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  detail::VisitHierarchy<T>(transform_, includeInactive, [&](T* t) {
    found = t;
    return true;
  });
  return found;
}

template <class T, class A>
void GameObject::GetComponentsInChildren(std::vector<T*, A>& out, bool includeInactive) const {
  detail::VisitHierarchy<T>(transform_, includeInactive, [&](T* t) {
    out.push_back(t);
    return false;
  });
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    if (!includeInactive && !go.activeInHierarchy()) continue;
    if (T* found = go.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T>
T* Component::GetComponentInParent(bool inc) const {
  return gameObject_->GetComponentInParent<T>(inc);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}

}  // namespace platform
