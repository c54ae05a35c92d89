#pragma once
// Prefab: a template the scene instantiates (Scene::Instantiate).
#include <functional>
#include <string>

namespace platform {

class GameObject;
class Scene;
class Transform;

// ---------------------------------------------------------------- prefab --
// A template: a function that builds a fresh hierarchy under `parent` and
// returns its root. Instantiate runs it inside a build scope.
struct Prefab {
  std::string name;
  std::function<GameObject*(Scene& scene, Transform* parent)> build;
  explicit operator bool() const { return bool(build); }
};

}  // namespace platform
