#pragma once
// A scene with in-memory preferences, stepped at exactly 1/60 s.
#include <gtest/gtest.h>

#include <memory>

#include "platform/prefs.h"
#include "platform/scene.h"

namespace testing_support {

constexpr float kFrame = 1.f / 60.f;

class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() : prefs(platform::Prefs::InMemory()), scene(std::make_unique<platform::Scene>(prefs.get())) {
    scene->SetRealtimeFollowsFrames(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Step(kFrame);
  }
  // Steps frames until pred() holds; returns the 1-based frame it held in, or -1.
  template <class F>
  int FramesUntil(F&& pred, int limit = 100000) {
    for (int i = 1; i <= limit; ++i) {
      scene->Step(kFrame);
      if (pred()) return i;
    }
    return -1;
  }
  // A new run of the program: the old scene is torn down first (its
  // OnDestroy hooks see it whole), then a fresh scene opens the same store,
  // so a test sees what a restart keeps. ClearPrefs::Yes empties the store
  // in between (a fresh install). OnRestart runs between the two, for
  // process-wide state a fixture resets like a new process would.
  enum class ClearPrefs { No, Yes };
  void Restart(ClearPrefs clear = ClearPrefs::No) {
    scene.reset();
    if (clear == ClearPrefs::Yes) prefs->DeleteAll();
    OnRestart();
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
  }
  virtual void OnRestart() {}

  platform::GameObject* Create(const char* name = "Object", platform::Transform* parent = nullptr) {
    return scene->CreateGameObject(name, parent);
  }

  std::unique_ptr<platform::Prefs> prefs;
  std::unique_ptr<platform::Scene> scene;
};

}  // namespace testing_support
