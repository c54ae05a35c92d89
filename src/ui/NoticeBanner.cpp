/*
 * Polls the preference store and the notices each frame, picks at most one message and sets the
 * bar to match. News is detected by comparing with the text and serial remembered from earlier
 * frames.
 */
#include "ui/NoticeBanner.h"

#include "platform/log.h"
#include "platform/notices.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace IdleFramework {

void NoticeBanner::Update() {
  Component::Update();
  const double now = scene().time().realtimeSinceStartup;
  const std::string& problem = prefs().Problem();
  if (problem != loggedProblem_) {
    if (!problem.empty()) platform::Log::Error(problem);
    // Also stored when the problem clears, so the same problem is logged again if it returns.
    loggedProblem_ = problem;
  }
  const platform::Notices& notices = scene().GetSystem<platform::Notices>();
  if (notices.Serial() != noticeSerial_) {
    noticeSerial_ = notices.Serial();
    // A newer notice restarts the full time: one seen at 100 s stays until 110 s.
    noticeUntil_ = now + kNoticeSeconds;
  }
  const std::string* shown = nullptr;
  if (!problem.empty())
    shown = &problem;
  else if (now < noticeUntil_)
    shown = &notices.Latest();
  if (platform::Text* text = label.Get(); text && shown) text->SetText(*shown);
  if (platform::GameObject* b = bar.Get(); b && b->activeSelf() != (shown != nullptr)) b->SetActive(shown != nullptr);
}

}  // namespace IdleFramework
