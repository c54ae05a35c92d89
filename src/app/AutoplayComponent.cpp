#include "app/AutoplayComponent.h"

#include <cstdio>

namespace oreworks::app {

void AutoplayComponent::Start() {
  Component::Start();
  if (world) bot_ = std::make_unique<AutoplayBot>(scene(), *world);
}

void AutoplayComponent::Update() {
  Component::Update();
  if (!bot_) return;
  bot_->AfterFrame();
  bot_->BeforeFrame();
}

void AutoplayComponent::OnApplicationQuit() {
  Component::OnApplicationQuit();
  if (bot_) std::printf("%s\n", bot_->Report().ToJson().c_str());
}

}  // namespace oreworks::app
