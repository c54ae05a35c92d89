#pragma once
// Hooks a Renderer into a scene's frame: at ScenePhase::Render (after
// LateUpdate, cameras and particles) it draws the scene.
//
// The window attaches a renderer once its GL context exists; a scene without
// one (headless, tests) renders nothing. The system owns the renderer, so the
// GL context must outlive the scene (the window is made before the scene and
// destroyed after it).
#include <memory>

#include "platform/scene.h"
#include "render/renderer.h"

namespace platform {

class RenderSystem : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Renderer;
  explicit RenderSystem(Scene& scene) : scene_(scene) {}

  void Attach(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }
  Renderer* renderer() const { return renderer_.get(); }  // null until attached
  void OnPhase(ScenePhase phase) override {
    if (phase == ScenePhase::Render && renderer_) renderer_->Render(scene_);
  }

 private:
  Scene& scene_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace platform
