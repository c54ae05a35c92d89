#pragma once
// AutoplayComponent: the autoplay bot inside a scene that someone else steps
// (the window's frame loop), so the bot can be watched or screenshotted.
// Each Update first takes in the frame that ran, then queues the input for
// the next one (input queued now is read at the start of the next frame).
// The headless runner drives the bot directly instead.
#include <memory>

#include "app/Autoplay.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks::app {

class AutoplayComponent : public platform::Component {
 public:
  std::shared_ptr<const WorldData> world;  // the island the scene was built from (required)

  void Start() override;              // creates the bot once the scene is built
  void Update() override;             // AfterFrame of the last frame, BeforeFrame of the next
  void OnApplicationQuit() override;  // prints the report, as the headless run does

 private:
  std::unique_ptr<AutoplayBot> bot_;
};

}  // namespace oreworks::app
