/*
 * Owns the lifecycle of a scene's objects and drives its frames. Components are awoken when their
 * object is active, or in sorted order once an enclosing build ends; they are then enabled,
 * started from a queue, and only after that listed for the per-frame hooks. Step runs fixed steps,
 * Update, routines, systems and LateUpdate in a set order, then carries out due destroys and a
 * requested scene load. Hooks may add, remove, wake or destroy components at nearly any point, so
 * lists are nulled in place, merged between passes, or copied before iterating. Build and destroy
 * calls keep the object list, the hierarchy links and the hook lists in step with each other.
 */
#include "platform/scene.h"

#include <utility>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/assert.h"
#include "platform/kept_heap.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/routine_runner.h"

namespace platform {
namespace {
// What Scene::Current returns. Build, Step, Quit and Pause leave it on their own scene, while
// BuildPrefab and the destructor put the previous one back.
Scene* g_current = nullptr;

// steady_clock never runs backwards, but its origin is arbitrary, so only differences such as
// WallSeconds() - realtimeStart_ mean anything.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Indexed by HookList: position l here, hookLists_[l], pendingHooks_[l], passes_[l] and a
// component's listIndex_[l] must all refer to the same hook.
constexpr uint8_t kHookBit[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
enum HookList { kListUpdate = 0, kListFixed = 1, kListLate = 2 };

// Hook order: execution order, then creation.
bool HookBefore(int order, uint64_t sequence, int otherOrder, uint64_t otherSequence) {
  // A strict order: a component is not before itself, which WakeHooks uses to keep the one now
  // running from taking a second turn.
  if (order != otherOrder) return order < otherOrder;
  return sequence < otherSequence;
}
}  // namespace

// ------------------------------------------------------------- component --
Component::~Component() = default;
// gameObject_ and scene_ are filled in by AttachComponent after construction, so these accessors
// cannot be used in a component's constructor; Awake is the first hook that can.
Transform& Component::transform() const { return gameObject_->transform(); }
const Time& Component::time() const { return scene_->time(); }
Input& Component::input() const { return scene_->input(); }
Prefs& Component::prefs() const { return scene_->prefs(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !IsDestroying() && gameObject_->activeInHierarchy(); }

void Component::Sleep() {
  if (!asleep_) scene_->SleepHooks(this);
}
void Component::Wake() {
  if (asleep_) scene_->WakeHooks(this);
}

// On an inactive or not yet awoken component only the flag changes; Awaken or
// UpdateActiveInHierarchy reads it later and calls Enable then if it is still set.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_->activeInHierarchy() || !awoken_ || IsDestroying()) return;
  if (enabled)
    scene_->Enable(this);
  else
    scene_->Disable(this);
}

// When refused, the handle has id 0 and the routine's frame is destroyed with the parameter. Since
// a Routine is created suspended, none of its body has run.
RoutineHandle Component::StartCoroutine(Routine routine) {
  // Like the engine convention: an inactive object cannot start routines.
  if (!gameObject_->activeInHierarchy() || IsDestroying()) return {};
  return scene_->routines().Start(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) { scene_->routines().Stop(handle); }
void Component::StopAllCoroutines() { scene_->routines().StopAll(*this); }

// ------------------------------------------------------------ gameobject --
GameObject::GameObject(Scene& scene, std::string_view name) : scene_(&scene), transform_(*this), name_(name) {}
GameObject::~GameObject() = default;

void GameObject::SetLayerRecursively(int layer) {
  layer_ = layer;
  for (Transform* c : transform_.children()) c->gameObject().SetLayerRecursively(layer);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, int order, uint8_t hooks) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->scene_ = scene_;
  raw->order_ = order;
  raw->hooks_ = hooks;
  // The scene-wide counter makes sequences unique, so two components of equal order still have one
  // definite hook order.
  raw->sequence_ = scene_->nextSequence_++;
  components_.push_back(std::move(c));
  scene_->HierarchyChanged(transform_);
  if (!activeInHierarchy_) return;  // awoken when the object first becomes active
  // Inside a build, Awake waits for EndBuild, so it can find objects the builder creates later and
  // runs in hook order, not in order of attachment.
  if (scene_->buildDepth_ > 0) {
    scene_->pendingAwake_.push_back(raw);
    return;
  }
  scene_->Awaken(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent, so its own flag alone decides.
  Transform* p = transform_.parent();
  UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::NotifyHierarchy(bool parentChanged) {
  // By index: a hook may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken_ || c->IsDestroying()) continue;
    parentChanged ? c->OnTransformParentChanged() : c->OnTransformChildrenChanged();
  }
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Descendants depend on this object only through activeInHierarchy_, so when it stays the same
  // the whole subtree can be skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->IsDestroying()) continue;
      if (!c->awoken_) {
        if (scene_->buildDepth_ > 0)
          scene_->pendingAwake_.push_back(c);
        else
          scene_->Awaken(c);
      } else if (c->enabled_) {
        scene_->Enable(c);
      }
      // The nested call that deactivated the object has already disabled its components and walked
      // the children, so going on would enable things under an inactive object.
      if (!activeInHierarchy_) return;  // a hook deactivated us again
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      // Tests onEnableCalled_ and not enabled_, so OnDisable runs only for a component that has
      // had its OnEnable.
      if (c->onEnableCalled_) scene_->Disable(c);
      scene_->routines().StopAll(*c);
    }
  }
  // Children follow; copy because hooks may reparent.
  KeptVector<Transform*> children = transform_.children();
  // A child that a hook moved elsewhere was updated under its new parent and is passed over. The
  // current activeInHierarchy_ is handed down, not the value from the start of the call, as hooks
  // may have changed it.
  for (Transform* child : children)
    if (child->parent() == &transform_) child->gameObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

// ----------------------------------------------------------------- scene --
struct Scene::BuildScope {
  // Scopes nest: a prefab instantiated inside a builder raises the depth to 2, and its components
  // wait until the outer scope brings it back to 0. Until then the returned object has not had its
  // Awake.
  explicit BuildScope(Scene& s) : scene(s) { ++scene.buildDepth_; }
  ~BuildScope() {
    if (--scene.buildDepth_ == 0) scene.EndBuild();
  }
  Scene& scene;
};

Scene::Scene(Prefs* prefs) : prefs_(prefs), routines_(std::make_unique<RoutineRunner>(*this)) {
  // A Prefs passed in is borrowed and must outlive the scene; without one, the scene owns an
  // in-memory store.
  if (!prefs_) {
    ownedPrefs_ = Prefs::InMemory();
    prefs_ = ownedPrefs_.get();
  }
  realtimeStart_ = WallSeconds();
  g_current = this;
}

Scene::~Scene() {
  Scene* previous = g_current;
  g_current = this;
  // Tear down like destroying every object: hooks see a consistent scene.
  // Last root first, so unlinking each one is cheap.
  while (!roots_.empty()) DestroyNow(&roots_.back()->gameObject());
  // Routines and systems go after the objects because DestroyNow still calls StopAll and
  // OnGameObjectDestroyed on them.
  routines_.reset();
  for (auto& entry : systems_) entry.system.reset();
  // Cleared if this scene was the current one, so Current() does not return a freed scene.
  g_current = previous == this ? nullptr : previous;
}

Scene* Scene::Current() { return g_current; }

void Scene::Register(GameObject* object, std::unique_ptr<GameObject> owned) {
  // DestroyNow uses this index to find the owning pointer without a search, so it must be updated
  // whenever an entry of objects_ moves.
  object->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
}

GameObject* Scene::CreateGameObject(std::string_view name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, name);
  GameObject* go = owned.get();
  Register(go, std::move(owned));
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    // Set directly, without UpdateActiveInHierarchy, because a new object has no components or
    // children to notify.
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  } else {
    roots_.push_back(&go->transform_);
  }
  HierarchyChanged(go->transform_);
  return go;
}

GameObject* Scene::Instantiate(const Prefab& prefab, Transform* parent) { return BuildPrefab(prefab, parent, nullptr); }

GameObject* Scene::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
  const std::pair<glm::vec3, glm::quat> pose{position, rotation};
  return BuildPrefab(prefab, parent, &pose);
}

GameObject* Scene::BuildPrefab(const Prefab& prefab, Transform* parent, const std::pair<glm::vec3, glm::quat>* pose) {
  if (!prefab) return nullptr;
  Scene* previous = g_current;
  g_current = this;
  GameObject* root;
  {
    BuildScope scope(*this);
    root = prefab.build(*this, parent);
    // Posed before Awake, so creation hooks already see where it stands.
    if (root && pose) root->transform().SetPositionAndRotation(pose->first, pose->second);
  }
  // If no scene was current before, this one stays current.
  g_current = previous ? previous : this;
  return root;
}

void Scene::Build(const std::function<void(Scene&)>& builder) {
  g_current = this;
  {
    BuildScope scope(*this);
    builder(*this);
  }
  // Start of everything active and enabled has thus run before the first Step, and frame hooks are
  // queued for the first pass.
  RunPendingStarts();
  kept_heap::WarmForFrames();  // loading may allocate; the frames after it should not
}

// Execution order, then creation; entries whose component died go last.
// Creation sequences are unique, so a plain sort gives the one order (and
// needs no buffer, which a stable sort would allocate).
void Scene::SortByHookOrder(KeptVector<Ref<Component>>& batch) {
  std::sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    Component* x = a.Get();
    Component* y = b.Get();
    // Two dead entries compare as equal, since std::sort requires that neither comes before the
    // other.
    if (!x || !y) return bool(x) && !y;
    if (x->order_ != y->order_) return x->order_ < y->order_;
    return x->sequence_ < y->sequence_;
  });
}

void Scene::EndBuild() {
  // Awake/OnEnable of everything the build made, by execution order then creation.
  while (!pendingAwake_.empty()) {
    KeptVector<Ref<Component>> batch;
    // Swapped out so that components queued by the hooks below go into a fresh list and not into
    // the one being iterated.
    batch.swap(pendingAwake_);
    SortByHookOrder(batch);
    for (auto& ref : batch) {
      Component* c = ref.Get();
      // An earlier Awake may have destroyed or deactivated this one. A component can also be
      // queued twice, when its object is switched off and on again during the build; awoken_ lets
      // only the first entry through. Inactive ones are awoken on activation.
      if (!c || c->awoken_ || c->IsDestroying() || !c->gameObject().activeInHierarchy()) continue;
      Awaken(c);
    }
  }
}

void Scene::Awaken(Component* c) {
  // Set before the call, so that deactivating and reactivating the object from within Awake does
  // not awaken the component again.
  c->awoken_ = true;
  c->Awake();
  // Awake may have disabled the component, deactivated its object or already caused Enable, so the
  // state is read again here.
  if (c->enabled_ && !c->IsDestroying() && c->gameObject().activeInHierarchy() && !c->onEnableCalled_) Enable(c);
}

void Scene::Enable(Component* c) {
  if (c->onEnableCalled_) return;
  // The flag and the lists are set before OnEnable runs, so a hook that disables the component or
  // puts it to sleep undoes a complete state.
  c->onEnableCalled_ = true;
  c->asleep_ = false;
  // Frame hooks begin after Start; a component enabled again rejoins at once.
  if (c->started_)
    ListHooks(c);
  else
    pendingStart_.push_back(c);
  c->OnEnable();
}

void Scene::ListHooks(Component* c) {
  // A component that slept in its Start stays out here, and so does one under an object due for
  // destruction.
  if (c->asleep_ || Retired(c)) return;
  for (int l = 0; l < 3; ++l)
    if ((c->hooks_ & kHookBit[l]) && c->listIndex_[l] == -1) {
      c->listIndex_[l] = -2;  // pending until the next merge
      pendingHooks_[l].push_back(c);
      hookListsDirty_[l] = true;
    }
}

// listIndex_ has three states: -1 not listed, -2 waiting in pendingHooks_, 0 or more the slot in
// hookLists_. A listed slot is nulled and not erased, because RunHook may be walking the array and
// the indexes stored in other components must stay right until the next merge.
void Scene::UnlistHooks(Component* c) {
  for (int l = 0; l < 3; ++l) {
    int32_t idx = c->listIndex_[l];
    if (idx >= 0) {
      hookLists_[l][idx] = nullptr;
      hookListsDirty_[l] = true;
    } else if (idx == -2) {
      DropPending(l, c);
    }
    c->listIndex_[l] = -1;
  }
}

void Scene::DropPending(int list, Component* c) {
  // A component woken during a pass sits in both lists as a raw pointer, so both must let go of it
  // before it can be freed.
  std::erase(pendingHooks_[list], c);
  std::erase(passes_[list].woken, c);
}

void Scene::SleepHooks(Component* c) {
  c->asleep_ = true;
  UnlistHooks(c);
}

void Scene::WakeHooks(Component* c) {
  c->asleep_ = false;
  // Not started yet: it joins the lists after its Start, as ever.
  if (!c->onEnableCalled_ || !c->started_ || c->IsDestroying() || Retired(c)) return;
  for (int l = 0; l < 3; ++l) {
    if (!(c->hooks_ & kHookBit[l]) || c->listIndex_[l] != -1) continue;
    c->listIndex_[l] = -2;
    pendingHooks_[l].push_back(c);
    hookListsDirty_[l] = true;
    // Its turn in the pass running now is still to come: it takes it.
    HookPass& pass = passes_[l];
    // With the pass at order 0, sequence 7, a sleeper with sequence 9 still gets its turn now,
    // while one with sequence 5 waits for the next pass. Either way it stays in pendingHooks_ and
    // joins the list at the next merge.
    if (!pass.running || !HookBefore(pass.order, pass.sequence, c->order_, c->sequence_)) continue;
    // Kept in reverse hook order, so the next to run is at the back and can be popped cheaply:
    // sequences 12, 9 of equal order run as 9, then 12.
    const auto at = std::lower_bound(pass.woken.begin(), pass.woken.end(), c, [](Component* e, Component* v) {
      return HookBefore(v->order_, v->sequence_, e->order_, e->sequence_);
    });
    pass.woken.insert(at, c);
  }
}

void Scene::Disable(Component* c) {
  if (!c->onEnableCalled_) return;
  c->onEnableCalled_ = false;
  UnlistHooks(c);
  c->OnDisable();
}

// Only the object passed to Destroy carries destroyDue_, so ancestors are checked too. This also
// catches components added below it after Retire has walked the subtree.
bool Scene::Retired(const Component* c) {
  if (c->destroyDue_) return true;
  for (const Transform* t = &c->transform(); t; t = t->parent())
    if (t->gameObject().destroyDue_) return true;
  return false;
}

// Stops frame hooks at once, but OnDisable and OnDestroy wait until the object is really
// destroyed.
void Scene::Retire(Object* object) {
  object->destroyDue_ = true;
  if (auto* c = dynamic_cast<Component*>(object)) {
    UnlistHooks(c);
    return;
  }
  auto* go = dynamic_cast<GameObject*>(object);
  if (!go) return;
  KeptVector<Transform*> stack{&go->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (auto& c : t->gameObject().components_) UnlistHooks(c.get());
    stack.insert(stack.end(), t->children_.begin(), t->children_.end());
  }
}

void Scene::MergeHookLists() {
  auto less = [](const Component* a, const Component* b) {
    if (a->order_ != b->order_) return a->order_ < b->order_;
    return a->sequence_ < b->sequence_;
  };
  for (int l = 0; l < 3; ++l) {
    if (!hookListsDirty_[l]) continue;
    auto& list = hookLists_[l];
    // Nulls must go first, since the comparison reads through the pointers. With equal orders, a
    // list of sequences 1, null, 6 and a pending 4 gives 1, 4, 6.
    std::erase(list, nullptr);
    auto& pending = pendingHooks_[l];
    std::sort(pending.begin(), pending.end(), less);
    // Merged into the spare list (an in-place merge would allocate a buffer).
    merged_.clear();
    merged_.reserve(list.size() + pending.size());
    std::merge(list.begin(), list.end(), pending.begin(), pending.end(), std::back_inserter(merged_), less);
    list.swap(merged_);
    pending.clear();
    // Positions have shifted, so each component gets its new slot; UnlistHooks would otherwise
    // null somebody else's.
    for (size_t i = 0; i < list.size(); ++i) list[i]->listIndex_[l] = int32_t(i);
    hookListsDirty_[l] = false;
  }
}

void Scene::RunPendingStarts() {
  // Repeats until nothing is queued, so a component created and enabled by a Start is itself
  // started in the same call.
  while (!pendingStart_.empty()) {
    KeptVector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    SortByHookOrder(batch);
    for (auto& ref : batch) {
      Component* c = ref.Get();
      // Skipping a disabled component loses nothing: Enable queues it again, as started_ is still
      // false.
      if (!c || c->started_ || !c->isActiveAndEnabled() || Retired(c)) continue;
      c->started_ = true;
      c->Start();
      // Start may have disabled the component; listing it regardless would give frame hooks to a
      // disabled one.
      if (c->onEnableCalled_ && !c->IsDestroying()) ListHooks(c);
    }
  }
}

template <int L>
void Scene::RunHook() {
  MergeHookLists();
  // Entries added during the pass wait for the next merge; removed ones read
  // null. Sleepers woken during the pass run in their turn (passes_).
  HookPass& pass = passes_[L];
  pass.running = true;
  const auto call = [&pass](Component* c) {
    // Recorded before the hook runs, because WakeHooks compares against this position to decide
    // whether a sleeper's turn is still to come.
    pass.order = c->order_;
    pass.sequence = c->sequence_;
    if constexpr (L == kListUpdate) c->Update();
    if constexpr (L == kListFixed) c->FixedUpdate();
    if constexpr (L == kListLate) c->LateUpdate();
  };
  // The woken ones whose turn comes before `next` (all of them for null).
  const auto runWoken = [&](const Component* next) {
    while (!pass.woken.empty() && (!next || HookBefore(pass.woken.back()->order_, pass.woken.back()->sequence_,
                                                       next->order_, next->sequence_))) {
      Component* w = pass.woken.back();
      // Removed before the call, since the hook may wake others and change the list; the loop then
      // looks at the back afresh.
      pass.woken.pop_back();
      call(w);
    }
  };
  // The pointer and count hold for the whole pass: removals only null slots, and additions go to
  // pendingHooks_.
  Component* const* list = hookLists_[L].data();
  const size_t count = hookLists_[L].size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c) continue;
    if (!pass.woken.empty()) {
      runWoken(c);
      if (!(c = list[i])) continue;  // a woken one's hook may have removed it
    }
    call(c);
  }
  // Takes those whose turn comes after the last listed component.
  runWoken(nullptr);
  pass.running = false;
}

void Scene::Step(float dt) {
  OREWORKS_ASSERT(!stepping_, "Scene::Step called from inside a frame of the same scene");
  OREWORKS_ASSERT(dt >= 0, "Scene::Step with a negative frame time");
  g_current = this;
  stepping_ = true;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = dt;
  time_.time += double(dt);
  // A value of 0 or more in nextRealtime_ is used for one frame and then reset to -1.
  if (nextRealtime_ >= 0)
    time_.realtimeSinceStartup = std::exchange(nextRealtime_, -1);
  else if (realtimeFollowsFrames_)
    time_.realtimeSinceStartup += double(dt);
  else
    time_.realtimeSinceStartup = WallSeconds() - realtimeStart_;

  input_.BeginFrame();
  RunSystem(SystemSlot::UI, ScenePhase::BeginFrame);  // the pointer reaches the UI
  RunPendingStarts();

  // Fixed steps from accumulated frame time.
  accumulator_ += double(dt);
  const double step = double(time_.fixedDeltaTime);
  // With a step of 0.02 and a frame of 0.05, two steps run and 0.01 is carried over to the next
  // frame. The small tolerance keeps rounding from delaying a step that is due. The loop ends only
  // with a step above zero.
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    // FixedUpdate and physics see the fixed step as deltaTime; the frame's own value is put back
    // after the loop.
    time_.deltaTime = time_.fixedDeltaTime;
    RunHook<kListFixed>();
    RunSystem(SystemSlot::Physics, ScenePhase::PhysicsStep);  // bodies, contacts, triggers
    time_.inFixedStep = false;
    RunPendingStarts();
  }
  time_.deltaTime = dt;

  RunPendingStarts();
  RunHook<kListUpdate>();
  routines_->ResumeFrame();
  RunSystem(SystemSlot::Tweens, ScenePhase::Tweens);
  RunSystem(SystemSlot::Navigation, ScenePhase::Tweens);  // agents walk to this frame's destinations
  RunSystem(SystemSlot::Animation, ScenePhase::Animation);
  RunHook<kListLate>();
  RunSystem(SystemSlot::Cameras, ScenePhase::LateSystems);    // follow what LateUpdate moved
  RunSystem(SystemSlot::Particles, ScenePhase::LateSystems);  // emitters where they now stand
  RunSystem(SystemSlot::UI, ScenePhase::Render);              // layout
  RunSystem(SystemSlot::Renderer, ScenePhase::Render);

  routines_->ResumeEndOfFrame();
  // After rendering and the end-of-frame routines, so objects destroyed during the frame exist
  // until all its phases are done.
  ProcessDestroyQueue(false);
  if (pendingSceneLoad_ >= 0) {
    int index = pendingSceneLoad_;
    // Request and callback are taken out before loading, so the same load does not happen again
    // next frame.
    pendingSceneLoad_ = -1;
    std::function<void()> between = std::move(pendingBetweenScenes_);
    pendingBetweenScenes_ = nullptr;
    stepping_ = false;
    DoLoadScene(index, between);
    stepping_ = true;
  }
  prefs_->Flush();
  stepping_ = false;
}

void Scene::Quit() {
  g_current = this;
  std::vector<Component*> all;
  FindObjectsOfType<Component>(all, true);
  // Held as Refs because a quit hook may destroy other components; those then read as null.
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (auto& ref : refs)
    if (Component* c = ref.Get(); c && c->awoken_) c->OnApplicationQuit();
  prefs_->Flush();
}

void Scene::Pause(bool paused) {
  g_current = this;
  std::vector<Ref<Component>> all;
  for (Component* c : FindObjectsOfType<Component>(true)) all.push_back(c);
  for (auto& ref : all)
    if (Component* c = ref.Get(); c && c->awoken_) c->OnApplicationPause(paused);
  if (paused) prefs_->Flush();
}

void Scene::RunSystem(SystemSlot slot, ScenePhase phase) {
  if (SceneSystem* s = systems_[size_t(slot)].system.get()) s->OnPhase(phase);
}

SceneSystem* Scene::SystemIn(SystemSlot slot, const std::type_info& type) const {
  const SystemEntry& e = systems_[size_t(slot)];
  if (!e.system) return nullptr;
  // Two system types naming the same slot would be read as each other.
  if (*e.type != type) {
    Log::Error(std::string("Scene: system slot ") + std::to_string(int(slot)) + " holds " + e.type->name() +
               ", asked for " + type.name());
    std::abort();
  }
  return e.system.get();
}

void Scene::AddSystem(SystemSlot slot, const std::type_info& type, std::unique_ptr<SceneSystem> system) {
  // A system already in the slot is destroyed. Keeping the type's address is fine, as type_info
  // objects live until the program ends.
  systems_[size_t(slot)] = {&type, std::move(system)};
}

// --------------------------------------------------------------- destroy --
namespace {
[[maybe_unused]] const Scene* OwnerSceneOf(const Object& object) {
  if (auto* go = dynamic_cast<const GameObject*>(&object)) return &go->scene();
  if (auto* c = dynamic_cast<const Component*>(&object)) return &c->scene();
  return nullptr;
}
}  // namespace

void Scene::Destroy(Object* object, float delay) {
  if (!object || object->IsDestroying()) return;
  OREWORKS_ASSERT(OwnerSceneOf(*object) == this, "Destroy of an object that belongs to another scene");
  object->destroyRequested_ = true;
  // A plain Destroy is due at the end of this frame, whatever the clock says.
  const double at = delay > 0 ? time_.time + double(delay) : -1.0;
  destroyQueue_.push_back({object->Id(), at});
  // Due at the end of this frame: it takes no further part in the frame
  // (a manager that finds itself a duplicate in its Awake relies on this).
  // A delayed destroy lives on normally until its time comes.
  if (delay <= 0) Retire(object);
}

void Scene::DestroyImmediate(Object* object) {
  if (!object || object->IsDestroying()) return;
  OREWORKS_ASSERT(OwnerSceneOf(*object) == this, "DestroyImmediate of an object that belongs to another scene");
  if (auto* go = dynamic_cast<GameObject*>(object))
    DestroyNow(go);
  else if (auto* c = dynamic_cast<Component*>(object))
    DestroyComponentNow(c);
}

void Scene::ProcessDestroyQueue(bool all) {
  if (destroyQueue_.empty()) return;
  // Ids are collected first because destroy hooks may call Destroy and so grow the queue; such
  // additions wait for the next call. An object already freed along with its parent is simply not
  // found by its id.
  KeptVector<ObjectId> due;
  std::erase_if(destroyQueue_, [&](const PendingDestroy& d) {
    if (!all && d.at > time_.time + 1e-9) return false;
    due.push_back(d.id);
    return true;
  });
  for (ObjectId id : due)
    if (Object* o = ObjectRegistry::Find(id)) DestroyImmediate(o);
}

void Scene::DestroyComponentNow(Component* c) {
  c->destroying_ = true;
  HierarchyChanged(c->gameObject_->transform());
  if (c->onEnableCalled_) Disable(c);
  routines_->StopAll(*c);
  // OnDestroy is paired with Awake: a component that was never awoken goes without it.
  if (c->awoken_) c->OnDestroy();
  GameObject* go = c->gameObject_;
  for (int l = 0; l < 3; ++l) {
    if (c->listIndex_[l] >= 0) hookLists_[l][c->listIndex_[l]] = nullptr, hookListsDirty_[l] = true;
    if (c->listIndex_[l] == -2) DropPending(l, c);
  }
  // Searched for only now, since the hooks above may have added components and moved the vector's
  // contents.
  auto it = std::find_if(go->components_.begin(), go->components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != go->components_.end()) go->components_.erase(it);
}

void Scene::DestroyNow(GameObject* object) {
  HierarchyChanged(object->transform());
  // Collect the subtree, parents before children.
  KeptVector<GameObject*> subtree;
  KeptVector<Transform*> stack{&object->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().destroying_) continue;
    subtree.push_back(&t->gameObject());
    t->gameObject().destroying_ = true;
    // Pushed in reverse so the first child is popped first, which keeps the subtree in hierarchy
    // order.
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  // Systems are told before any hook runs, while the objects still have all their components.
  for (auto& entry : systems_)
    if (entry.system)
      for (GameObject* go : subtree) entry.system->OnGameObjectDestroyed(*go);
  // The whole subtree is disabled before the first OnDestroy, so no OnDestroy meets a component in
  // it that is still enabled.
  for (GameObject* go : subtree)
    for (auto& c : go->components_) {
      c->destroying_ = true;
      if (c->onEnableCalled_) Disable(c.get());
      routines_->StopAll(*c);
    }
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (go->components_[i]->awoken_) go->components_[i]->OnDestroy();
  // Unlink and free, children first.
  Transform& t = object->transform();
  auto& siblings = t.parent_ ? t.parent_->children_ : roots_;
  // Searched from the back, where the scene's destructor takes its roots. base() points one past
  // the element found, hence the std::next before it.
  if (auto it = std::find(siblings.rbegin(), siblings.rend(), &t); it != siblings.rend())
    siblings.erase(std::next(it).base());
  t.parent_ = nullptr;
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = *it;
    for (auto& c : go->components_)
      for (int l = 0; l < 3; ++l) {
        if (c->listIndex_[l] >= 0) hookLists_[l][c->listIndex_[l]] = nullptr, hookListsDirty_[l] = true;
        if (c->listIndex_[l] == -2) DropPending(l, c.get());
      }
    go->components_.clear();
    size_t idx = go->sceneIndex_;
    OREWORKS_ASSERT(objects_[idx].get() == go, "the scene lost track of an object it owns");
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx != objects_.size() - 1) {
      // The last object fills the gap: removing index 2 of 5 moves the one at 4 to 2 and updates
      // its sceneIndex_. The removed object is freed at the end of this iteration, when objects_
      // is consistent again.
      objects_[idx] = std::move(objects_.back());
      objects_[idx]->sceneIndex_ = idx;
    }
    objects_.pop_back();
  }
}

void Scene::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform& root = object->transform().root();
  // The flag goes on the root because DoLoadScene looks only at roots, so the whole tree around
  // the object is kept.
  root.gameObject().keepOnLoad_ = true;
}

// ---------------------------------------------------------------- scenes --
void Scene::HierarchyChanged(Transform& inSubtree) {
  ++hierarchyVersion_;
  // Ancestors get the new version too, so comparing one number tells whether anything below a
  // transform has changed; siblings keep theirs.
  for (Transform* t = &inSubtree; t; t = t->parent_) t->subtreeVersion_ = hierarchyVersion_;
}

void Scene::RegisterScene(int index, std::function<void(Scene&)> builder) {
  if (index < 0) return;
  // Gaps are filled with empty builders, which DoLoadScene rejects: registering index 3 first
  // leaves 0 to 2 unloadable.
  if (sceneBuilders_.size() <= size_t(index)) sceneBuilders_.resize(index + 1);
  sceneBuilders_[index] = std::move(builder);
}

void Scene::LoadScene(int index) { LoadScene(index, nullptr); }

void Scene::LoadScene(int index, std::function<void()> betweenScenes) {
  if (stepping_) {
    // During a frame the load waits for the end of Step, and a later request in the same frame
    // replaces this one.
    pendingSceneLoad_ = index;
    pendingBetweenScenes_ = std::move(betweenScenes);
    return;
  }
  DoLoadScene(index, betweenScenes);
}

void Scene::DoLoadScene(int index, const std::function<void()>& betweenScenes) {
  // Checked before anything is torn down, so a bad index leaves the present scene as it was.
  if (index < 0 || size_t(index) >= sceneBuilders_.size() || !sceneBuilders_[index]) {
    Log::Error("LoadScene: no scene with index " + std::to_string(index));
    return;
  }
  // A copy, because DestroyNow takes each root out of roots_.
  KeptVector<Transform*> roots = roots_;
  for (Transform* r : roots)
    if (!r->gameObject().keepOnLoad_) DestroyNow(&r->gameObject());
  destroyQueue_.clear();
  if (betweenScenes) betweenScenes();
  activeSceneIndex_ = index;
  Build(sceneBuilders_[index]);
}

// --------------------------------------------------------------- look-up --
GameObject* Scene::Find(std::string_view name) const {
  GameObject* found = nullptr;
  KeptVector<const Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty() && !found) {
    const Transform* t = stack.back();
    stack.pop_back();
    GameObject& go = t->gameObject();
    // Skips the children as well, since nothing below an inactive object is active in the
    // hierarchy. Among several matches, the first in depth-first order wins.
    if (!go.activeInHierarchy()) continue;
    if (go.name() == name) return &go;
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  KeptVector<const Transform*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    GameObject& go = t->gameObject();
    if (!go.activeInHierarchy()) continue;
    if (go.CompareTag(tag)) return &go;
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// ---------------------------------------------------------- sleeper list --
void SleeperList::Add(Component& c) {
  c.Sleep();
  sleepers_.push_back(&c);
  // A component woken by other means and added again appears twice, so the list is tidied when it
  // reaches the limit. The limit then becomes twice what is left, at least 64: with 100 left, the
  // next tidying comes at 200, which keeps the average cost of Add low.
  if (sleepers_.size() < compactAt_) return;
  // Waking order does not matter (hooks run in their own order), so sort.
  std::erase_if(sleepers_, [](const Ref<Component>& r) {
    const Component* s = r.Get();
    return !s || !s->asleep();
  });
  std::sort(sleepers_.begin(), sleepers_.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    return a.Id().index != b.Id().index ? a.Id().index < b.Id().index : a.Id().generation < b.Id().generation;
  });
  sleepers_.erase(std::unique(sleepers_.begin(), sleepers_.end()), sleepers_.end());
  compactAt_ = std::max<size_t>(64, 2 * sleepers_.size());
}

void SleeperList::WakeAll() {
  // Swapping leaves sleepers_ empty for new entries while both vectors keep their memory.
  // Duplicates do no harm, as Wake ignores a component that is already awake.
  waking_.swap(sleepers_);
  for (const Ref<Component>& r : waking_)
    if (Component* c = r.Get()) c->Wake();
  waking_.clear();
}

}  // namespace platform
