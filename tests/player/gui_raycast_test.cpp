#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "player/GuiRaycast.h"
#include "support/SceneFixture.h"

using namespace oreworks;

// Counts heap allocations of this program, to show that a query allocates
// nothing. The replacements pair malloc with free themselves, which GCC's
// new/delete matching cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

const platform::LayerMask kUi = platform::LayerMask::Of({"UI"});

class GuiRaycastTest : public player_tests::UiFixture {};

TEST_F(GuiRaycastTest, AnswersWhetherAnElementOfTheMaskIsUnderThePoint) {
  EXPECT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kOpenGround, kUi));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kButtonCentre, platform::LayerMask::Of({"Default"})));

  button->SetLayer(platform::Layers::NameToLayer("Default"));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
  EXPECT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, platform::LayerMask::Everything()));
}

TEST_F(GuiRaycastTest, AQueryAllocatesNothing) {
  GuiRaycast::PointOverGui(kButtonCentre, kUi);  // builds the reusable record once
  const long before = g_allocations;
  for (int i = 0; i < 100; ++i) {
    GuiRaycast::PointOverGui(kButtonCentre, kUi);
    GuiRaycast::PointOverGui(kOpenGround, kUi);
  }
  EXPECT_EQ(g_allocations - before, 0);
}

TEST_F(GuiRaycastTest, FollowsANewEventSystem) {
  ASSERT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
  scene->DestroyImmediate(&eventSystem->gameObject());
  Create("Other EventSystem")->AddComponent<platform::EventSystem>();
  EXPECT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
}

class NoEventSystemTest : public testing_support::SceneFixture {};

TEST_F(NoEventSystemTest, LogsTheErrorOnEveryQueryAndAnswersFalse) {
  platform::LogCapture log;
  EXPECT_FALSE(GuiRaycast::PointOverGui({10, 10}, kUi));
  EXPECT_FALSE(GuiRaycast::PointOverGui({10, 10}, kUi));
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text,
            "Failed to RaycastGui because your scene doesn't have an event system! To add one, go to: "
            "GameObject/UI/Event System");
}

}  // namespace
