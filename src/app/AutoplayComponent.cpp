#include "app/AutoplayComponent.h"

#include <cstdio>
#include <fstream>

namespace oreworks::app {

void AutoplayComponent::Start() {
  Component::Start();
  started_ = std::chrono::steady_clock::now();
  if (world) bot_ = std::make_unique<AutoplayBot>(scene(), *world, seed);
}

void AutoplayComponent::Update() {
  Component::Update();
  if (!bot_) return;
  // The frame that just ran, with the time it really took (the engine's own
  // frame time, whatever the game speed).
  bot_->AfterFrame(double(time().unscaledDeltaTime));
  if (minutes && bot_->State().simulatedSeconds >= *minutes * 60) finished_ = true;
  bot_->BeforeFrame();
}

void AutoplayComponent::OnApplicationQuit() {
  Component::OnApplicationQuit();
  if (!bot_) return;
  AutoplayReport r = bot_->Report();
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const std::string json = r.ToJson();
  std::printf("%s\n", json.c_str());
  std::fflush(stdout);
  if (report) {
    std::ofstream out(*report);
    out << json << "\n";
    if (!out) {
      if (reportFailed) *reportFailed = true;
      std::fprintf(stderr, "oreworks: cannot write the report to %s\n", report->c_str());
    }
  }
}

}  // namespace oreworks::app
