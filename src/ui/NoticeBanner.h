#pragma once
// NoticeBanner: a bar across the top of the screen for what the player must
// know about their progress.
//
// | situation                                   | shown                                     |
// |---------------------------------------------|-------------------------------------------|
// | the preference store cannot be written      | its Problem() ("Progress cannot be saved: |
// |                                             | the disk is full"), for as long as it lasts |
// | a notice was posted (platform::Notices)      | the notice, for kNoticeSeconds real seconds |
// | neither                                     | nothing (the bar is hidden)               |
// A store problem wins over a notice. Each new store problem is also written
// once to the log as an error (stderr).
#include <cstdint>
#include <string>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {
class Text;
}

namespace IdleFramework {

class NoticeBanner : public platform::Component {
 public:
  static constexpr double kNoticeSeconds = 10;

  platform::Ref<platform::GameObject> bar;  // shown while there is something to say
  platform::Ref<platform::Text> label;

  void Update() override;

 private:
  std::string loggedProblem_;
  uint64_t noticeSerial_ = 0;
  double noticeUntil_ = -1;
};

}  // namespace IdleFramework
