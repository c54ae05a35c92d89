#pragma once
// What the page may ask of the running game (the browser build adds it to
// the scene): its state as one line of JSON, for the page's tests and the
// benchmark report, handed over through platform/page.h.
//
//   Module.oreworksState()  ->  (set up by platform/web/pre.js)
//   {"frames":N,"level":L,"currencies":{"money":M,...},"tiles_unlocked":T,
//    "player":[x,z],"joystick":{"down":b,"raw":[x,y]},"paused":b,
//    "audio":{"device":b,"plays":N},
//    "layout":{"money_label":[x,y,w,h],"money_icon":[...],"player":[x,y],"mines":[[x,y],...],
//              "grass":[{"at":[x,y],"lit":[r,g,b]},...]}}
// Layout positions are drawable pixels with the origin at the bottom left.
//
// Currencies are the amounts held; tiles_unlocked counts every unlocked tile,
// the starting ones included. Empty object until the island is built.
#include <memory>
#include <string>

#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks::app {

class PageHooks : public platform::Component {
 public:
  std::shared_ptr<const WorldData> world;  // the island the scene was built from (required)

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  long frames = 0;
  bool paused = false;

 private:
  std::string StateJson();
};

}  // namespace oreworks::app
