#pragma once
// AutoplayComponent: the autoplay bot inside a scene that someone else steps
// (the window's frame loop), so the bot can be watched or screenshotted.
// Each Update first takes in the frame that ran, then queues the input for
// the next one (input queued now is read at the start of the next frame).
// The headless runner drives the bot directly instead.
//
// The bot's clock is the frame times the window really ran (not frames/60),
// and wall_seconds and speed are measured from Start to quit. At quit the
// report is printed, and written to `report` when set. With `minutes` set,
// Finished() answers true once that much frame time has been played; the
// window's loop then ends the run.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Autoplay.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks::app {

class AutoplayComponent : public platform::Component {
 public:
  std::shared_ptr<const WorldData> world;       // the island the scene was built from (required)
  std::optional<double> minutes;                // play this long, then Finished()
  uint64_t seed = 0;                            // the bot's (see AutoplayBot)
  std::optional<std::filesystem::path> report;  // also write the report here at quit

  // Set to true when the report file cannot be written; shared, so the caller
  // reads it after the scene (and this component) is gone.
  std::shared_ptr<bool> reportFailed;

  bool Finished() const { return finished_; }

  void Start() override;              // creates the bot once the scene is built
  void Update() override;             // AfterFrame of the last frame, BeforeFrame of the next
  void OnApplicationQuit() override;  // prints (and writes) the report, as the headless run does

 private:
  std::unique_ptr<AutoplayBot> bot_;
  std::chrono::steady_clock::time_point started_;
  bool finished_ = false;
};

}  // namespace oreworks::app
