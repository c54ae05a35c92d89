/*
 * Follows the player's level and reports each step to analytics: Start notes the level the session
 * begins at, and Update polls for a rise and walks up to it one level at a time.
 */
#include "content/LevelAnalytics.h"

#include <charconv>

#include "economy/IdleManager.h"
#include "services/OrvaneEventCall.h"

namespace oreworks {

void LevelAnalytics::Start() {
  Component::Start();
  auto* levels = IdleFramework::IdleManager::Instance();
  OrvaneEventCall* reporter = OrvaneEventCall::Instance();
  if (!levels || !reporter) return;
  level_ = levels->CurrentLevel();
  reporter->LevelStarted(level_);
}

void LevelAnalytics::Update() {
  Component::Update();
  auto* levels = IdleFramework::IdleManager::Instance();
  // A level_ still at -1 means Start found no manager or no reporter; nothing is reported from
  // then on.
  if (!levels || level_ < 0 || levels->CurrentLevel() <= level_) return;
  OrvaneEventCall* reporter = OrvaneEventCall::Instance();
  if (!reporter) return;
  // One report per level, even when several were gained in one frame.
  while (level_ < levels->CurrentLevel()) {
    reporter->LevelCompleted(level_);
    ++level_;
    char id[16];
    // Rising from 3 to 4 writes "5". to_chars adds no terminator, so the length comes from
    // written.ptr.
    const auto written = std::to_chars(id, id + sizeof id, level_ + 1);
    reporter->LevelReached(std::string_view(id, size_t(written.ptr - id)));
    reporter->LevelStarted(level_);
  }
}

}  // namespace oreworks
