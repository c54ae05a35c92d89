#pragma once
// Notices: short lines the player must see, posted by whoever learns of a
// problem that costs progress (progress restored from a backup, a damaged
// preference file kept aside). One per scene (Scene::GetSystem<Notices>());
// the HUD's banner shows the newest for a while. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace platform {

class Notices : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Notices;
  explicit Notices(Scene&) {}

  // Replaces the notice shown; an empty text is ignored.
  void Post(std::string_view text) {
    if (text.empty()) return;
    latest_.assign(text);
    ++serial_;
  }
  const std::string& Latest() const { return latest_; }
  uint64_t Serial() const { return serial_; }  // grows with every Post: tells a new notice from the last

 private:
  std::string latest_;
  uint64_t serial_ = 0;
};

}  // namespace platform
