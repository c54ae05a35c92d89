#pragma once
// Singleton<T>: base of the scene components that exist once and are
// created on demand (the haptics manager, the camera fade). T is the derived
// component type: `class HapticsManager : public Singleton<HapticsManager>`.
//
// Instance(), in this order:
// | state                               | result                                | log line                     |
// |-------------------------------------|---------------------------------------|------------------------------|
// | an instance of T was ever destroyed | null                                  | warning "... already         |
// |                                     |                                       | destroyed on application ..."|
// | instance held                       | it                                    | -                            |
// | one active T in the scene           | it, held and kept across loads        | info "Using instance ..."    |
// | several active T in the scene       | the first, held and kept              | error "Something went ..."   |
// | none                                | a new object "(singleton) <T>", kept  | info "An instance of <T> is  |
// |                                     | across scene loads, held              | needed ..."                  |
// The instance handed out lives across scene loads: a created one is made
// that way, and one found in the scene has its object (its root) kept from
// the moment it is handed out. When a reloaded scene brings its own copy, the
// copy finds the held instance in its Awake and destroys itself, so a reload
// leaves exactly one of each. Copies that were never handed out come and go
// with their scenes.
//
// The quitting flag is process-wide per T and is never cleared by the game:
// once the instance handed out has been destroyed (the application ending,
// or an explicit Destroy), requests return null for the rest of the process,
// and callers must then skip what they wanted the instance for.
//
// Main thread; the find-or-create step still holds a re-entrant lock, and a
// T created there may ask for Instance() again from its own Awake.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/threads.h"
#include "services/TypeName.h"

namespace oreworks {

template <class T>
class Singleton : public platform::Component {
 public:
  static T* Instance();

  // A copy that arrives while another instance is held (a scene reloaded
  // around a kept instance) removes itself: it gets no Start and no frames.
  // Derived classes call this first and may test IsDestroyRequested() after.
  void Awake() override {
    Component::Awake();
    T* held = _instance.Get();
    if (held && held != static_cast<T*>(this)) scene().Destroy(this);
  }

  void OnDestroy() override {
    Component::OnDestroy();
    if (_instance.Get() == static_cast<T*>(this)) applicationIsQuitting = true;
  }

  // Each test runs a whole application in a scene of its own, all in one
  // process: it starts with no instance held and the quitting flag cleared.
  static void ResetApplicationState() {
    std::lock_guard lock(_lock);
    _instance.Reset();
    applicationIsQuitting = false;
  }

 private:
  static T* FindOrCreate(platform::Scene& scene);
  // The full type name, worked out once: Instance() is asked every frame by
  // some callers and must not allocate.
  static const std::string& Name() {
    static const std::string name = TypeName<T>();
    return name;
  }

  static inline platform::Ref<T> _instance;  // the instance handed out
  static inline platform::RecursiveLock _lock;
  static inline std::atomic<bool> applicationIsQuitting{false};  // set when any instance of T is destroyed
};

template <class T>
T* Singleton<T>::Instance() {
  if (applicationIsQuitting) {
    platform::Log::Warning("[Singleton] Instance '" + Name() +
                           "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  std::lock_guard lock(_lock);
  if (!_instance) {
    platform::Scene* scene = platform::Scene::Current();
    if (!scene) return nullptr;
    _instance = FindOrCreate(*scene);
  }
  return _instance.Get();
}

template <class T>
T* Singleton<T>::FindOrCreate(platform::Scene& scene) {
  const std::string& name = Name();
  std::vector<T*> found;
  for (T* candidate : scene.FindObjectsOfType<T>(false))
    if (!candidate->IsDestroyRequested()) found.push_back(candidate);
  if (!found.empty()) {
    if (found.size() > 1)
      platform::Log::Error(
          "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
          "scene might fix it.");
    else
      platform::Log::Info("[Singleton] Using instance already created: " + found.front()->gameObject().name());
    scene.DontDestroyOnLoad(&found.front()->gameObject());
    return found.front();
  }
  platform::GameObject* object = scene.CreateGameObject("(singleton) " + name);
  T* created = object->AddComponent<T>();
  _instance = created;
  scene.DontDestroyOnLoad(object);
  // An object's text form is its name and its engine type.
  platform::Log::Info("[Singleton] An instance of " + name + " is needed in the scene, so '" + object->name() +
                      " (platform::GameObject)' was created with DontDestroyOnLoad.");
  return created;
}

}  // namespace oreworks
