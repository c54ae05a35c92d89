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
// | Sleep() .. Wake() (game_object.h)        | no FixedUpdate, Update or LateUpdate    |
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
// One frame, Scene::Step(dt) (the same in every mode; scene.cpp lists it):
//   input -> UI pointer routing -> pending Starts -> fixed steps
//   (FixedUpdate, physics, triggers) -> Update -> routines -> tweens ->
//   navigation -> animation -> LateUpdate -> cameras -> particles ->
//   UI layout -> render -> end of frame (end-of-frame routines, destroy
//   queue, scene load, preference flush)
// Main thread only.
//
// This header is the one include for scene code; the pieces:
//   object.h        Object, ObjectId, Ref<T> (generational handles)
//   layers.h        named layers and LayerMask
//   transform.h     Transform and the rotation helpers
//   game_object.h   GameObject and Component
//   prefab.h        Prefab
//   scene_system.h  SceneSystem, its frame slots and phases
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/object.h"
#include "platform/prefab.h"
#include "platform/routine.h"
#include "platform/scene_system.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace platform {

class Prefs;
class RoutineRunner;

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
  // The same, running `betweenScenes` after the old scene is destroyed and
  // before the new one is built (a reset wipes the preferences there, when no
  // component of the old game can write them again).
  void LoadScene(int index, std::function<void()> betweenScenes);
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
  bool RealtimeFollowsFrames() const { return realtimeFollowsFrames_; }
  // The real-time clock of the next Step only, as a replay found it recorded.
  void SetNextRealtime(double seconds) { nextRealtime_ = seconds; }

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
  const KeptVector<Transform*>& roots() const { return roots_; }
  // Changes whenever what those look-ups find, or their order, can change:
  // an object or component made or destroyed, a parent or a sibling order
  // changed (a scene load does all of that). The transform where it happened
  // and all its ancestors take the new value (Transform::subtreeVersion), so
  // a list kept from a look-up under a transform stays true while that
  // transform reads the same.
  uint64_t HierarchyVersion() const { return hierarchyVersion_; }

  // --- systems (scene_system.h) ---
  // The scene's system of type S, made on first use. S names its slot in
  // the frame with `static constexpr SystemSlot kSlot`.
  template <class S>
  S& GetSystem();
  template <class S>
  S* FindSystem() const;  // null when not made yet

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
  void SleepHooks(Component* c);          // Component::Sleep
  void WakeHooks(Component* c);           // Component::Wake: back in the lists, in this pass if its turn is to come
  void DropPending(int list, Component* c); // out of the pending entries and this pass's woken ones
  void Awaken(Component* c);              // Awake (+OnEnable) per the activation rules
  void Enable(Component* c);              // OnEnable + hook lists + start queue
  void Disable(Component* c);             // OnDisable + leave hook lists
  void RunPendingStarts();
  static void SortByHookOrder(KeptVector<Ref<Component>>& batch);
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
  void DoLoadScene(int index, const std::function<void()>& betweenScenes = {});
  void HierarchyChanged(Transform& inSubtree);
  void RunSystem(SystemSlot slot, ScenePhase phase);
  SceneSystem* SystemIn(SystemSlot slot, const std::type_info& type) const;
  void AddSystem(SystemSlot slot, const std::type_info& type, std::unique_ptr<SceneSystem> system);
  // clang-format on

  std::unique_ptr<Prefs> ownedPrefs_;
  Prefs* prefs_;
  Time time_;
  Input input_;
  std::unique_ptr<RoutineRunner> routines_;
  KeptVector<std::unique_ptr<GameObject>> objects_;
  KeptVector<Transform*> roots_;
  KeptVector<Component*> hookLists_[3];
  KeptVector<Component*> pendingHooks_[3];
  KeptVector<Component*> merged_;  // scratch of MergeHookLists
  bool hookListsDirty_[3] = {false, false, false};
  // The pass of a hook list that runs now: the hook order of the entry it
  // is at, and the sleepers woken during it whose turn is still to come
  // (latest first; they also wait in pendingHooks_ for the next merge).
  struct HookPass {
    bool running = false;
    int order = 0;
    uint64_t sequence = 0;
    KeptVector<Component*> woken;
  };
  HookPass passes_[3];
  KeptVector<Ref<Component>> pendingAwake_;
  KeptVector<Ref<Component>> pendingStart_;
  KeptVector<PendingDestroy> destroyQueue_;
  struct SystemEntry {
    const std::type_info* type = nullptr;
    std::unique_ptr<SceneSystem> system;
  };
  std::array<SystemEntry, kSystemSlotCount> systems_;  // by slot
  std::vector<std::function<void(Scene&)>> sceneBuilders_;
  uint64_t nextSequence_ = 1;
  uint64_t hierarchyVersion_ = 0;
  int buildDepth_ = 0;
  int activeSceneIndex_ = -1;
  int pendingSceneLoad_ = -1;
  std::function<void()> pendingBetweenScenes_;  // of the pending load
  bool stepping_ = false;
  bool realtimeFollowsFrames_ = false;
  double nextRealtime_ = -1;  // < 0: none
  double realtimeStart_ = 0;
  double accumulator_ = 0;
};

// ---------------------------------------------------------- sleeper list --
// The components asleep until one kind of change (any tile bought, say):
// Add puts one to sleep and keeps it, WakeAll wakes every one still alive.
// A component woken by something else and asleep again is not added twice
// for long: the list drops duplicates and the dead as it grows.
class SleeperList {
 public:
  void Add(Component& c);
  void WakeAll();
  size_t size() const { return sleepers_.size(); }

 private:
  KeptVector<Ref<Component>> sleepers_;
  KeptVector<Ref<Component>> waking_;
  size_t compactAt_ = 64;
};

// =========================================================== templates ===

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  for (Transform* root : roots_)
    if (detail::VisitHierarchy<T>(*root, includeInactive, [&](T* t) {
          found = t;
          return true;
        }))
      break;
  return found;
}

template <class T>
void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  for (Transform* root : roots_)
    detail::VisitHierarchy<T>(*root, includeInactive, [&](T* t) {
      out.push_back(t);
      return false;
    });
}

template <class S>
S& Scene::GetSystem() {
  static_assert(std::is_base_of_v<SceneSystem, S>, "GetSystem needs a SceneSystem");
  static_assert(
      requires { S::kSlot; }, "a scene system names its frame slot: static constexpr SystemSlot kSlot");
  if (auto* s = SystemIn(S::kSlot, typeid(S))) return *static_cast<S*>(s);
  auto owned = std::make_unique<S>(*this);
  S& ref = *owned;
  AddSystem(S::kSlot, typeid(S), std::move(owned));
  return ref;
}

template <class S>
S* Scene::FindSystem() const {
  return static_cast<S*>(SystemIn(S::kSlot, typeid(S)));
}

}  // namespace platform
