#pragma once
// LevelAnalytics: the island's wiring of the level manager to the analytics
// reporter. The reporter's level operations are meant to be called by the
// scene; this is that call site.
//
// | moment                  | reports (level L from 0, as the manager counts)          |
// |-------------------------|-----------------------------------------------------------|
// | Start                   | LevelStarted(L): the level this session begins at        |
// | the level rose to L     | LevelCompleted(L - 1), LevelReached("L + 1"), then       |
// | (polled each frame)     | LevelStarted(L)                                           |
// LevelReached carries the level as the player reads it (the badge shows L + 1).
// Nothing happens without a level manager or a reporter.
#include "platform/scene.h"

namespace oreworks {

class LevelAnalytics : public platform::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  int level_ = -1;  // the level last reported; -1 before the first report
};

}  // namespace oreworks
