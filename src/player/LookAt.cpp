/*
 * Keeps an object facing its target. Start looks for the main camera only when no target was set,
 * and Update overwrites the world rotation each frame while a target exists.
 */
#include "player/LookAt.h"

#include "platform/camera.h"

namespace oreworks {

void LookAt::Start() {
  Component::Start();
  if (target) return;
  if (platform::Camera* main = platform::Camera::main(scene())) target = &main->gameObject();
}

void LookAt::Update() {
  Component::Update();
  platform::GameObject* t = target.Get();
  if (!t) return;
  const platform::Transform& goal = t->transform();
  transform().SetRotation(platform::LookRotation(goal.position() - transform().position(), goal.up()) * rotation);
}

}  // namespace oreworks
