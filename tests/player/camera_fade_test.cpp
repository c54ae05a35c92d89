/*
 * Checks the fade layer's life: built on the first request, kept between fades, and replaced only
 * after a setting has really changed. The fixture tags a camera as the main one and takes the
 * shared fader; the tests then start its coroutines, step frames and read the canvas group's
 * alpha. Fading in runs alpha from 1 to 0, fading out from 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/ui.h"
#include "player/CameraFade.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

class CameraFadeTest : public testing_support::SceneFixture {
 protected:
  CameraFadeTest() {
    CameraFade::ResetApplicationState();
    cameraObject = Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<platform::Camera>();
    fade = CameraFade::Instance();
  }
  ~CameraFadeTest() override {
    // The scene is destroyed before the shared state is reset, so the reset comes after the
    // fader's own teardown and nothing carries over to the next test.
    scene.reset();
    CameraFade::ResetApplicationState();
  }
  float Alpha() const { return fade->m_canvasGroup->alpha; }
  // Frames until the layer's alpha reaches `alpha`; the 1-based frame, or -1.
  int FramesUntilAlpha(float alpha) {
    // The comparison is exact, so a fade has to land on its end value; 120 frames is the limit of
    // the wait.
    return FramesUntil([&] { return Alpha() == alpha; }, 120);
  }

  platform::GameObject* cameraObject = nullptr;
  CameraFade* fade = nullptr;
};

TEST_F(CameraFadeTest, BuildsOneLayerInFrontOfEverythingUnderTheMainCamera) {
  ASSERT_NE(fade, nullptr);
  EXPECT_FALSE(fade->m_canvasObject) << "nothing is built before the first fade";
  platform::GameObject* layer = fade->GetCanvas();
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->activeSelf());
  EXPECT_EQ(layer->transform().parent(), &cameraObject->transform());
  EXPECT_EQ(layer->transform().localPosition(), glm::vec3(0, 0, 1));
  EXPECT_EQ(fade->m_canvas->sortingOrder, 1000);
  EXPECT_EQ(fade->m_canvas->renderMode, platform::RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(fade->m_image->color, glm::vec4(0, 0, 0, 1));
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(fade->GetCanvas(), layer) << "reused";
}

TEST_F(CameraFadeTest, FadeInUsesTheDefaultDurationAndLeavesTheLayerInactive) {
  // A negative duration selects the default. The coroutine runs up to its first wait inside this
  // call, so the layer can be checked before any frame passes.
  fade->StartCoroutine(fade->FadeIn(-1));
  platform::GameObject* layer = fade->m_canvasObject.Get();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(), 1);
  EXPECT_EQ(FramesUntilAlpha(0), 18);  // 0.3 s at 60 frames per second
  // Alpha reaches 0 one frame before the layer is required to be inactive.
  Frames(1);
  EXPECT_FALSE(layer->activeSelf());
}

TEST_F(CameraFadeTest, FadeOutLeavesTheLayerActiveAndOpaque) {
  fade->StartCoroutine(fade->FadeOut(0.5f));
  EXPECT_FLOAT_EQ(Alpha(), 0);
  EXPECT_EQ(FramesUntilAlpha(1), 30);
  Frames(10);
  EXPECT_TRUE(fade->m_canvasObject->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(CameraFadeTest, ANewColourRebuildsTheLayerOnceAtTheNextFade) {
  platform::GameObject* first = fade->GetCanvas();
  // The reference turns false when its object is destroyed, which the raw pointer cannot show.
  const platform::Ref<platform::GameObject> firstRef = first;
  fade->fadeColor({1, 1, 1, 1});
  // Repeating the new colour must not clear the mark left by the first call.
  fade->fadeColor({1, 1, 1, 1});
  EXPECT_TRUE(fade->m_dirty);
  fade->StartCoroutine(fade->FadeOut(0.1f));
  Frames(10);
  EXPECT_FALSE(firstRef) << "the old layer is gone";
  const platform::Ref<platform::GameObject> rebuilt = fade->m_canvasObject;
  EXPECT_EQ(fade->m_image->color, glm::vec4(1, 1, 1, 1));
  EXPECT_FALSE(fade->m_dirty);

  fade->StartCoroutine(fade->FadeIn(0.1f));
  Frames(10);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(fade->m_canvasObject, rebuilt) << "a second fade reuses it";
}

TEST_F(CameraFadeTest, SettingsChangedBeforeTheFirstFadeAreBuiltInOnce) {
  fade->fadeColor({1, 0, 0, 1});
  fade->StartCoroutine(fade->FadeOut(0.1f));
  Frames(10);
  const platform::Ref<platform::GameObject> built = fade->m_canvasObject;
  ASSERT_TRUE(built);
  EXPECT_EQ(fade->m_image->color, glm::vec4(1, 0, 0, 1));
  // A mark left set here would make the next fade replace a layer that is already right.
  EXPECT_FALSE(fade->m_dirty) << "the new layer already shows the settings";

  fade->StartCoroutine(fade->FadeIn(0.1f));
  Frames(10);
  EXPECT_TRUE(built) << "the second fade reuses the layer";
  EXPECT_EQ(fade->m_canvasObject, built);
}

TEST_F(CameraFadeTest, TheSameSettingsMarkNothing) {
  fade->GetCanvas();
  // These equal the current values, so no rebuild is due.
  fade->fadeDuration(0.3f);
  fade->fadeColor({0, 0, 0, 1});
  EXPECT_FALSE(fade->m_dirty);
  fade->fadeDuration(0.6f);
  EXPECT_TRUE(fade->m_dirty);
}

}  // namespace
