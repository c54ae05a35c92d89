/*
 * Shows and hides popups and checks in what order hooks and events come, when touches are blocked
 * and how the overlay's alpha moves. ProbePopup writes its hooks into a list and PopupTest adds
 * the onShow and onHide events to it, so one comparison covers the whole order. An animated show
 * or hide needs frames stepped to finish its 0.6 s fade; the instant form, called with true, does
 * not. The level-up tests use the HUD fixture instead, because there a hide also moves the game to
 * the next level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudFixture.h"
#include "platform/ui.h"
#include "support/SceneFixture.h"
#include "ui/PopupController.h"

using platform::GameObject;

namespace {

// A popup that records its hooks and events in order.
class ProbePopup : public oreworks::PopupController<ProbePopup> {
 public:
  std::vector<std::string> calls;
  void OnWillShow() override { calls.push_back("WillShow"); }
  void OnDidShow() override { calls.push_back("DidShow"); }
  void OnWillHide() override { calls.push_back("WillHide"); }
  void OnDidHide() override { calls.push_back("DidHide"); }
};

class PopupTest : public testing_support::SceneFixture {
 protected:
  static constexpr glm::vec2 kCentre{540, 960};  // pixels

  PopupTest() {
    scene->Build([&](platform::Scene& s) {
      eventSystem = s.CreateGameObject("EventSystem")->AddComponent<platform::EventSystem>();
      canvas = s.CreateGameObject("Canvas");
      canvas->AddComponent<platform::Canvas>();
      popup = ui_tests::MakePopup<ProbePopup>(s, *canvas, "Probe");
      popup->onShow.AddListener([this] { popup->calls.push_back("onShow"); });
      popup->onHide.AddListener([this] { popup->calls.push_back("onHide"); });
    });
  }

  // Whether anything of the popup takes a touch at the screen centre.
  bool PopupTakesTouches() {
    platform::KeptVector<platform::RaycastResult> hits;
    eventSystem->RaycastAll(kCentre, hits);
    // The raycast covers the whole scene, so hits are kept only if they belong to the popup.
    for (const platform::RaycastResult& hit : hits)
      if (hit.gameObject->transform().IsChildOf(popup->transform())) return true;
    return false;
  }
  using Calls = std::vector<std::string>;

  platform::EventSystem* eventSystem = nullptr;
  GameObject* canvas = nullptr;
  ProbePopup* popup = nullptr;
};

TEST_F(PopupTest, StartsHiddenTransparentToTouchesAndSilent) {
  Frames(2);
  EXPECT_EQ(ProbePopup::Instance(), popup);
  EXPECT_EQ(popup->overlay->alpha, 0.f);
  EXPECT_FALSE(PopupTakesTouches());
  EXPECT_TRUE(popup->calls.empty());
}

TEST_F(PopupTest, ShowRaisesOnShowAtOnceAndDidShowAfterTheFade) {
  Frames(1);
  popup->Show();
  // No frame has passed since Show, so both entries were made inside the call; only DidShow is
  // left to wait.
  EXPECT_EQ(popup->calls, (Calls{"WillShow", "onShow"}));
  EXPECT_TRUE(PopupTakesTouches()) << "blocks from the start of the show";

  const int didShow = FramesUntil([&] { return popup->calls.size() == 3; });
  EXPECT_EQ(didShow, 36) << "0.6 s at 60 frames per second";
  EXPECT_EQ(popup->calls.back(), "DidShow");
  EXPECT_EQ(popup->overlay->alpha, 1.f);
}

TEST_F(PopupTest, HideStopsTakingInputAtOnceAndRaisesOnHideAfterTheFade) {
  // An instant show leaves the list empty, so the comparisons below hold the hide's entries alone.
  popup->Show(true);
  ASSERT_TRUE(popup->calls.empty()) << "an instant show runs no hook";
  ASSERT_EQ(popup->overlay->alpha, 1.f);
  ASSERT_TRUE(PopupTakesTouches());
  ASSERT_TRUE(popup->closeButton->IsInteractable());
  popup->Hide();
  EXPECT_EQ(popup->calls, (Calls{"WillHide"}));
  EXPECT_TRUE(popup->IsHiding());
  EXPECT_FALSE(PopupTakesTouches()) << "the backdrop lets taps through from the start of the hide";
  EXPECT_FALSE(popup->closeButton->IsInteractable());

  // 35 frames are one short of the 36 that 0.6 s takes, so the next single frame must end the
  // fade.
  Frames(35);
  EXPECT_GT(popup->overlay->alpha, 0.f) << "still fading";
  EXPECT_EQ(popup->calls.size(), 1u) << "onHide waits for the fade";
  Frames(1);
  // DidHide comes before onHide, whereas on a show the event comes before DidShow.
  EXPECT_EQ(popup->calls, (Calls{"WillHide", "DidHide", "onHide"}));
  EXPECT_EQ(popup->overlay->alpha, 0.f);
  EXPECT_FALSE(popup->IsHiding());
  EXPECT_FALSE(PopupTakesTouches());
}

TEST_F(PopupTest, AShowDuringTheHideFadeTakesInputAgainAndTheOldFadeLeavesItAlone) {
  popup->Show(true);
  popup->Hide();
  Frames(10);
  popup->Show();
  EXPECT_FALSE(popup->IsHiding());
  EXPECT_TRUE(PopupTakesTouches());
  // The old hide would have ended 26 frames into this wait, after 36 in all. Had its end still
  // run, the popup would be shown but dead to touches.
  Frames(40);  // both fades have ended
  EXPECT_EQ(popup->overlay->alpha, 1.f);
  EXPECT_TRUE(PopupTakesTouches()) << "the hide's end did not switch the shown popup off";
  EXPECT_TRUE(popup->closeButton->IsInteractable());
}

TEST_F(PopupTest, CloseButtonHides) {
  popup->Show(true);
  popup->closeButton->Press();
  // DidHide and onHide are absent because they follow the fade, and no frame is stepped here.
  EXPECT_EQ(popup->calls, (Calls{"WillHide"}));
}

TEST_F(PopupTest, SecondPopupOfTheSameTypeRemovesItself) {
  GameObject* second = nullptr;
  scene->Build(
      [&](platform::Scene& s) { second = &ui_tests::MakePopup<ProbePopup>(s, *canvas, "Again")->gameObject(); });
  // The plain pointer dangles once the object is destroyed; the Ref turns false instead and can
  // still be asked.
  const platform::Ref<GameObject> secondRef = second;
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(ProbePopup::Instance(), popup);
}

class LevelUpPopupTest : public ui_tests::HudFixture {
 protected:
  // Leaves the bar full and the level locked at 0, with the popup fully shown, so the hide that
  // follows is the only thing that can level up.
  void FillBar() {
    Frames(1);  // the level's need is known from the first frame on
    manager->AddXp(120);
    levelUpPopup->Show(true);
  }
};

TEST_F(LevelUpPopupTest, InstantHideDoesNotLevelUp) {
  FillBar();
  levelUpPopup->Hide(true);
  // Longer than the 36 frames of a fade, so a level-up that was merely late would show too.
  Frames(40);
  EXPECT_EQ(manager->CurrentLevel(), 0);
  EXPECT_TRUE(manager->levelLocked);
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
}

TEST_F(LevelUpPopupTest, AnimatedHideLevelsUpAtTheStartOfTheFade) {
  FillBar();
  levelUpPopup->Hide();
  // Checked without stepping a frame: the level-up happens inside Hide, not when the fade ends.
  EXPECT_EQ(manager->CurrentLevel(), 1);
  EXPECT_FALSE(manager->levelLocked);
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());
  EXPECT_TRUE(levelInfo->activeSelf());
}

}  // namespace
