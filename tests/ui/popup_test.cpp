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
    std::vector<platform::RaycastResult> hits;
    eventSystem->RaycastAll(kCentre, hits);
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
  EXPECT_EQ(popup->calls, (Calls{"WillShow", "onShow"}));
  EXPECT_TRUE(PopupTakesTouches()) << "blocks from the start of the show";

  const int didShow = FramesUntil([&] { return popup->calls.size() == 3; });
  EXPECT_EQ(didShow, 36) << "0.6 s at 60 frames per second";
  EXPECT_EQ(popup->calls.back(), "DidShow");
  EXPECT_EQ(popup->overlay->alpha, 1.f);
}

TEST_F(PopupTest, HideKeepsBlockingUntilItsFadeEndsThenRaisesOnHide) {
  popup->Show(true);
  ASSERT_TRUE(popup->calls.empty()) << "an instant show runs no hook";
  ASSERT_EQ(popup->overlay->alpha, 1.f);
  popup->Hide();
  EXPECT_EQ(popup->calls, (Calls{"WillHide"}));

  Frames(35);
  EXPECT_TRUE(PopupTakesTouches());
  EXPECT_EQ(popup->calls.size(), 1u) << "onHide waits for the fade";
  Frames(1);
  EXPECT_EQ(popup->calls, (Calls{"WillHide", "DidHide", "onHide"}));
  EXPECT_EQ(popup->overlay->alpha, 0.f);
  EXPECT_FALSE(PopupTakesTouches());
}

TEST_F(PopupTest, CloseButtonHides) {
  popup->Show(true);
  popup->closeButton->Press();
  EXPECT_EQ(popup->calls, (Calls{"WillHide"}));
}

TEST_F(PopupTest, SecondPopupOfTheSameTypeRemovesItself) {
  GameObject* second = nullptr;
  scene->Build(
      [&](platform::Scene& s) { second = &ui_tests::MakePopup<ProbePopup>(s, *canvas, "Again")->gameObject(); });
  const platform::Ref<GameObject> secondRef = second;
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(ProbePopup::Instance(), popup);
}

class LevelUpPopupTest : public ui_tests::HudFixture {
 protected:
  void FillBar() {
    manager->AddXp(120);
    levelUpPopup->Show(true);
  }
};

TEST_F(LevelUpPopupTest, InstantHideDoesNotLevelUp) {
  FillBar();
  levelUpPopup->Hide(true);
  Frames(40);
  EXPECT_EQ(manager->CurrentLevel(), 0);
  EXPECT_TRUE(manager->levelLocked);
  EXPECT_TRUE(levelUpButton->gameObject().activeSelf());
}

TEST_F(LevelUpPopupTest, AnimatedHideLevelsUpAtTheStartOfTheFade) {
  FillBar();
  levelUpPopup->Hide();
  EXPECT_EQ(manager->CurrentLevel(), 1);
  EXPECT_FALSE(manager->levelLocked);
  EXPECT_FALSE(levelUpButton->gameObject().activeSelf());
  EXPECT_TRUE(levelInfo->activeSelf());
}

}  // namespace
