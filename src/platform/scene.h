#pragma once
// The scene runtime: game objects, transforms, components and the frame loop.
//
// A Scene owns its GameObjects; a GameObject owns its Transform and its
// Components. Everything the scene owns is an Object with a generational id,
// so long-lived references are Ref<T> handles that read null once the
// target is destroyed (see object.h).
//
// Lifecycle of a component (hooks are public virtuals; an override calls the
// base hook first):
// | moment                                   | hooks                                   |
// |------------------------------------------|-----------------------------------------|
// | object becomes active in hierarchy first | Awake, then OnEnable if enabled         |
// | later activation / SetEnabled(true)      | OnEnable                                |
// | before its first FixedUpdate/Update      | Start (once, only while enabled)        |
// | each physics step (0.02 s)               | FixedUpdate, then the physics step      |
// | each frame                               | Update, LateUpdate                      |
// | deactivation / SetEnabled(false)         | OnDisable                               |
// | Destroy() without a delay                | no further Start, FixedUpdate, Update   |
// |                                          | or LateUpdate, from that moment on      |
// | destruction                              | OnDisable (if enabled), OnDestroy       |
// | application quit                         | OnApplicationQuit                       |
// Hooks of a phase run sorted by (execution order, creation sequence). A class
// sets its order with `static constexpr int kExecutionOrder = -1000;`.
//
// Building (Scene::Build, Instantiate) creates every object first, then runs
// Awake/OnEnable of all new active components in order; Build then runs
// Start of all before the first frame. A component added outside a build to
// an active object is awoken at once.
//
// One frame, Scene::Step(dt):
//   input -> fixed steps (FixedUpdate, physics, triggers) -> Update ->
//   routines -> tweens -> animation -> LateUpdate -> cameras -> render ->
//   end of frame (end-of-frame routines, destroy queue, scene load,
//   preference flush)
// Main thread only.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/time.h"

namespace platform {

class Scene;
class GameObject;
class Component;
class Collider;
class Prefs;
class RoutineRunner;

// ---------------------------------------------------------------- layers --
// 32 named layers. Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the game defines more ("Tile", "Rock", "Player", ...).
namespace Layers {
// clang-format off
int NameToLayer(std::string_view name);  // -1 when unknown
std::string_view LayerToName(int layer); // "" when unnamed
int Define(std::string_view name);       // the layer of that name, defining it in the first free slot
// clang-format on
}  // namespace Layers

struct LayerMask {
  uint32_t value = 0;
  static LayerMask Of(std::initializer_list<std::string_view> names);  // unknown names ignored
  static LayerMask Everything() { return {0xFFFFFFFFu}; }
  static LayerMask Layer(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  LayerMask operator|(LayerMask o) const { return {value | o.value}; }
  LayerMask operator~() const { return {~value}; }
};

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
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view path) const;  // "a" or "a/b/c" among children, inactive included
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(int(parent_ ? parent_->children_.size() : 0x7fffffff)); }
  bool IsChildOf(const Transform& other) const;  // true for itself too
  Transform& root();

  // clang-format off
  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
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
  glm::mat4 worldToLocalMatrix() const;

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
  void Recompute() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0, 0, 0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1, 1, 1};
  mutable glm::mat4 world_{1};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  mutable uint64_t changes_ = 1;
};

// Rotation that looks along `forward` with `up` (left-handed). A zero forward
// gives identity; a forward parallel to `up` gives the rotation from +Z.
// clang-format off
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat Euler(const glm::vec3& degrees);  // Z, then X, then Y, like the engine convention
glm::vec3 ToEuler(const glm::quat& q);       // degrees in [0, 360)
// clang-format on

// ------------------------------------------------------------- component --
enum HookBits : uint8_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4 };

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const { return *scene_; }
  const Time& time() const;
  Input& input() const;
  Prefs& prefs() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  int executionOrder() const { return order_; }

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
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  int32_t listIndex_[3] = {-1, -1, -1};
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
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // Own object first, then ancestors nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void AttachComponent(std::unique_ptr<Component> c, int order, uint8_t hooks);
  void UpdateActiveInHierarchy(bool parentActive);

  Scene* scene_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepOnLoad_ = false;
  size_t sceneIndex_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------- prefab --
// A template: a function that builds a fresh hierarchy under `parent` and
// returns its root. Instantiate runs it inside a build scope.
struct Prefab {
  std::string name;
  std::function<GameObject*(Scene& scene, Transform* parent)> build;
  explicit operator bool() const { return bool(build); }
};

// ---------------------------------------------------------------- systems --
// Engine services that run at fixed points of the frame (physics, tweens,
// animation, cameras, rendering). One instance of each type per scene,
// created on first use by GetSystem<T>().
enum class ScenePhase {
  BeginFrame,   // after input was read
  PhysicsStep,  // once per fixed step, after FixedUpdate
  Tweens,       // after Update and routines
  Animation,    // after tweens
  LateSystems,  // after LateUpdate (cameras follow here)
  Render,
  EndOfFrame,  // after end-of-frame routines and the destroy queue
};

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnPhase(ScenePhase /*phase*/) {}
  // Called when a game object is about to be destroyed, before its components' OnDestroy.
  virtual void OnGameObjectDestroyed(GameObject& /*object*/) {}
};

// ----------------------------------------------------------------- scene --
class Scene {
 public:
  // `prefs` outlives the scene; null gives the scene an in-memory store.
  explicit Scene(Prefs* prefs = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene that was created or stepped last (game code reaches the engine through it).
  static Scene* Current();

  // --- objects ---
  GameObject* CreateGameObject(std::string_view name = "GameObject", Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  // GameObject or Component: at the end of this frame, or `delay` seconds of frame clock later.
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);
  size_t ObjectCount() const { return objects_.size(); }

  // Runs `builder` as one build: Awake/OnEnable of all new objects after it
  // returns, then Start of all. Used for the initial scene and for tests.
  void Build(const std::function<void(Scene&)>& builder);

  // Scenes by index: LoadScene destroys everything not kept across loads and
  // builds scene `index` at the end of the current frame (at once when not stepping).
  void RegisterScene(int index, std::function<void(Scene&)> builder);
  void LoadScene(int index);
  int ActiveSceneIndex() const { return activeSceneIndex_; }

  // --- frame loop ---
  void Step(float dt);
  // OnApplicationQuit on every component, then the preference flush.
  void Quit();
  // OnApplicationPause(paused) on every component; flushes preferences on pause.
  void Pause(bool paused);

  Time& time() { return time_; }
  Input& input() { return input_; }
  Prefs& prefs() { return *prefs_; }
  // Headless runs can make the real-time clock follow the frame clock (reproducible tests).
  void SetRealtimeFollowsFrames(bool follow) { realtimeFollowsFrames_ = follow; }

  // --- look-ups (hierarchy order: roots in creation order, depth first) ---
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // clang-format off
  GameObject* Find(std::string_view name) const;          // first active object of that name
  GameObject* FindWithTag(std::string_view tag) const;    // first active object with that tag
  // clang-format on
  const std::vector<Transform*>& roots() const { return roots_; }

  // --- systems ---
  template <class S>
  S& GetSystem();
  template <class S>
  S* FindSystem() const;

  // Routines (used by Component).
  RoutineRunner& routines() { return *routines_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct BuildScope;
  struct PendingDestroy {
    ObjectId id;
    double at;
  };

  void Register(GameObject* object, std::unique_ptr<GameObject> owned);
  GameObject* BuildPrefab(const Prefab& prefab, Transform* parent, const std::pair<glm::vec3, glm::quat>* pose);
  // clang-format off
  void Awaken(Component* c);              // Awake (+OnEnable) per the activation rules
  void Enable(Component* c);              // OnEnable + hook lists + start queue
  void Disable(Component* c);             // OnDisable + leave hook lists
  void RunPendingStarts();
  static void SortByHookOrder(std::vector<Ref<Component>>& batch);
  void MergeHookLists();
  template <int List> void RunHook();
  void ListHooks(Component* c);           // join the frame-hook lists (after Start)
  void UnlistHooks(Component* c);         // leave the frame-hook lists
  void Retire(Object* object);            // no further Start or frame hooks (due for destruction)
  static bool Retired(const Component* c); // it, its object or an ancestor is due for destruction
  void EndBuild();
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* c);
  void ProcessDestroyQueue(bool all);
  void DoLoadScene(int index);
  void RunPhase(ScenePhase phase);
  SceneSystem* FindSystemByType(std::type_index type) const;
  void AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
  template <class T, class F> static bool VisitHierarchy(const Transform& t, bool includeInactive, F&& f);
  // clang-format on

  std::unique_ptr<Prefs> ownedPrefs_;
  Prefs* prefs_;
  Time time_;
  Input input_;
  std::unique_ptr<RoutineRunner> routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Component*> hookLists_[3];
  std::vector<Component*> pendingHooks_[3];
  bool hookListsDirty_[3] = {false, false, false};
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
  std::vector<std::function<void(Scene&)>> sceneBuilders_;
  uint64_t nextSequence_ = 1;
  int buildDepth_ = 0;
  int activeSceneIndex_ = -1;
  int pendingSceneLoad_ = -1;
  bool stepping_ = false;
  bool realtimeFollowsFrames_ = false;
  double realtimeStart_ = 0;
  double accumulator_ = 0;
};

// =========================================================== templates ===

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

template <class T, class F>
bool Scene::VisitHierarchy(const Transform& t, bool includeInactive, F&& f) {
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

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  Scene::VisitHierarchy<T>(transform_, includeInactive, [&](T* t) {
    found = t;
    return true;
  });
  return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  Scene::VisitHierarchy<T>(transform_, includeInactive, [&](T* t) {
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

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  for (Transform* root : roots_)
    if (VisitHierarchy<T>(*root, includeInactive, [&](T* t) {
          found = t;
          return true;
        }))
      break;
  return found;
}

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (Transform* root : roots_)
    VisitHierarchy<T>(*root, includeInactive, [&](T* t) {
      out.push_back(t);
      return false;
    });
}

template <class S>
S& Scene::GetSystem() {
  if (auto* s = FindSystemByType(typeid(S))) return *static_cast<S*>(s);
  auto owned = std::make_unique<S>(*this);
  S& ref = *owned;
  AddSystem(typeid(S), std::move(owned));
  return ref;
}

template <class S>
S* Scene::FindSystem() const {
  return static_cast<S*>(FindSystemByType(typeid(S)));
}

}  // namespace platform
