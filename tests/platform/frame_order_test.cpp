// The frame calls the scene systems in one fixed order, whatever order they
// were made in (the window and headless runs make them differently).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"

using namespace platform;

namespace {
std::vector<std::string> g_calls;

const char* PhaseName(ScenePhase p) {
  switch (p) {
    case ScenePhase::BeginFrame:
      return "BeginFrame";
    case ScenePhase::PhysicsStep:
      return "PhysicsStep";
    case ScenePhase::Tweens:
      return "Tweens";
    case ScenePhase::Animation:
      return "Animation";
    case ScenePhase::LateSystems:
      return "LateSystems";
    case ScenePhase::Render:
      return "Render";
  }
  return "?";
}

// A stand-in for the engine system of slot S that records when it is called.
template <SystemSlot S>
class Probe : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = S;
  explicit Probe(Scene& /*scene*/) {}
  void OnPhase(ScenePhase phase) override { g_calls.push_back(std::to_string(int(S)) + ":" + PhaseName(phase)); }
};

// Calls GetSystem for every slot, in slot order or reversed.
template <size_t... I>
void MakeProbes(Scene& scene, bool reversed, std::index_sequence<I...>) {
  using Maker = void (*)(Scene&);
  const Maker makers[] = {[](Scene& s) { s.GetSystem<Probe<SystemSlot(I)>>(); }...};
  const size_t n = sizeof...(I);
  for (size_t k = 0; k < n; ++k) makers[reversed ? n - 1 - k : k](scene);
}

std::vector<std::string> FrameCalls(bool reversed) {
  Scene scene;
  scene.SetRealtimeFollowsFrames(true);
  MakeProbes(scene, reversed, std::make_index_sequence<kSystemSlotCount>{});
  g_calls.clear();
  scene.Step(0.05f);  // two fixed steps of 0.02 s
  return g_calls;
}
}  // namespace

TEST(FrameOrderTest, SystemsMadeInOppositeOrdersStepTheSameWay) {
  const auto s = [](SystemSlot slot, const char* phase) { return std::to_string(int(slot)) + ":" + phase; };
  const std::vector<std::string> expected = {
      s(SystemSlot::UI, "BeginFrame"),       s(SystemSlot::Physics, "PhysicsStep"),
      s(SystemSlot::Physics, "PhysicsStep"), s(SystemSlot::Tweens, "Tweens"),
      s(SystemSlot::Navigation, "Tweens"),   s(SystemSlot::Animation, "Animation"),
      s(SystemSlot::Cameras, "LateSystems"), s(SystemSlot::Particles, "LateSystems"),
      s(SystemSlot::UI, "Render"),           s(SystemSlot::Renderer, "Render"),
  };
  EXPECT_EQ(FrameCalls(false), expected);
  EXPECT_EQ(FrameCalls(true), expected);
}

TEST(FrameOrderTest, FindSystemSeesOnlyWhatWasMade) {
  Scene scene;
  EXPECT_EQ(scene.FindSystem<Probe<SystemSlot::Tweens>>(), nullptr);
  auto& tweens = scene.GetSystem<Probe<SystemSlot::Tweens>>();
  EXPECT_EQ(scene.FindSystem<Probe<SystemSlot::Tweens>>(), &tweens);
  EXPECT_EQ(&scene.GetSystem<Probe<SystemSlot::Tweens>>(), &tweens);
}

namespace {
class OtherTweens : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Tweens;
  explicit OtherTweens(Scene& /*scene*/) {}
};
}  // namespace

TEST(FrameOrderDeathTest, TwoSystemTypesInOneSlotStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Scene scene;
        scene.GetSystem<Probe<SystemSlot::Tweens>>();
        scene.GetSystem<OtherTweens>();
      },
      "system slot");
}
