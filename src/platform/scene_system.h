#pragma once
// Scene systems: engine services that run at fixed points of the frame
// (physics, tweens, navigation, animation, cameras, particles, UI,
// rendering). One instance of each type per scene, created on first use by
// Scene::GetSystem<T>().
//
// Each system type names its place in the frame:
//   static constexpr SystemSlot kSlot = SystemSlot::Tweens;
// Scene::Step (scene.cpp) calls the slots one by one, top to bottom, so the
// systems run in the same order in every mode (window, headless, tests)
// whatever order they were created in. A new system gets a slot here and its
// line in Scene::Step.
#include <cstddef>
#include <cstdint>

namespace platform {

class GameObject;

// Where a system is called from Scene::Step; OnPhase tells a system that is
// called at two points (the UI) which one it is.
enum class ScenePhase {
  BeginFrame,   // after input was read
  PhysicsStep,  // once per fixed step, after FixedUpdate
  Tweens,       // after Update and routines
  Animation,    // after tweens and navigation
  LateSystems,  // after LateUpdate (cameras follow here)
  Render,
};

// The systems in the order Scene::Step calls them.
enum class SystemSlot : uint8_t {
  UI,          // BeginFrame: pointer routing; Render: layout
  Physics,     // PhysicsStep
  Tweens,      // Tweens
  Navigation,  // Tweens, after the tweens
  Animation,   // Animation
  Cameras,     // LateSystems
  Particles,   // LateSystems, after the cameras
  Lighting,    // no frame work: render settings and lights, read by the renderer
  Meshes,      // no frame work: the enabled mesh renderers, read by the renderer
  Renderer,    // Render, after the UI layout
  Notices,     // no frame work: lines for the player, read by the HUD's banner
  Count,
};
inline constexpr size_t kSystemSlotCount = size_t(SystemSlot::Count);

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnPhase(ScenePhase /*phase*/) {}
  // Called when a game object is about to be destroyed, before its components' OnDestroy.
  virtual void OnGameObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace platform
