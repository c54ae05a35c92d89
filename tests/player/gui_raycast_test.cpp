/*
 * Checks a static query that tells whether a UI element lies under a screen point. The answer
 * depends on the point, on the element's layer and on the mask passed in. The query keeps a record
 * between calls, so the tests also cover repeated calls and a replaced event system.
 */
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

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

const platform::LayerMask kUi = platform::LayerMask::Of({"UI"});

class GuiRaycastTest : public player_tests::UiFixture {};

TEST_F(GuiRaycastTest, AnswersWhetherAnElementOfTheMaskIsUnderThePoint) {
  EXPECT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kOpenGround, kUi));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kButtonCentre, platform::LayerMask::Of({"Default"})));

  // Changing only the layer flips the answer for the UI mask, while a mask of all layers still
  // finds the button.
  button->SetLayer(platform::Layers::NameToLayer("Default"));
  EXPECT_FALSE(GuiRaycast::PointOverGui(kButtonCentre, kUi));
  EXPECT_TRUE(GuiRaycast::PointOverGui(kButtonCentre, platform::LayerMask::Everything()));
}

TEST_F(GuiRaycastTest, AQueryAllocatesNothing) {
  GuiRaycast::PointOverGui(kButtonCentre, kUi);  // builds the reusable record once
  const long before = g_allocations;
  // Hit and miss are both in the loop, so neither path may allocate once the record exists.
  for (int i = 0; i < 100; ++i) {
    GuiRaycast::PointOverGui(kButtonCentre, kUi);
    GuiRaycast::PointOverGui(kOpenGround, kUi);
  }
  EXPECT_EQ(g_allocations - before, 0);
}

TEST_F(GuiRaycastTest, FollowsANewEventSystem) {
  // This query gives the class the chance to hold on to the old event system before it is
  // destroyed.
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
  // Two queries give two lines: the error is not limited to the first one.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text,
            "Failed to RaycastGui because your scene doesn't have an event system! To add one, go to: "
            "GameObject/UI/Event System");
}

}  // namespace
