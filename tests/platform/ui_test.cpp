/*
 * Drives the UI of a headless scene from outside and compares the outcome with figures worked out
 * by hand: where rects land, what a pointer hits, what clicks and typed text trigger, how layout
 * shares out space and which quads are drawn. The fixture builds canvases, images and buttons at
 * given places and queues pointer events, running a frame after each so that the scene handles
 * them. Tests then change public fields, step frames where the change needs one, and read back
 * rects, hits or draw lists. Some tests also count heap allocations, and those first run
 * everything once so that buffers have reached their size.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "support/SceneFixture.h"

#include "support/AllocationCounter.h"  // the "no allocation per query" promises are checked

using testing_support::g_allocations;
using namespace platform;
using testing_support::SceneFixture;

namespace {

// Absolute tolerance in pixels or canvas units; scale factors, colours and uv ratios are compared
// with tighter ones of their own.
constexpr float kEps = 1e-3f;

// x and y are the lower left corner, as y points up. Each component is checked on its own, so a
// failure shows which one is off.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.width, expected.width, kEps) << what;
  EXPECT_NEAR(actual.height, expected.height, kEps) << what;
}

class UiTest : public SceneFixture {
 protected:
  // The base fixture is constructed first, so its scene exists by the time the reference is bound.
  UiTest() : ui(scene->GetSystem<UISystem>()) {}

  // Without a CanvasScaler one canvas unit is one pixel, which lets most tests give sizes and
  // places directly in screen pixels. Tests about scaling add the scaler themselves.
  Canvas* MakeCanvas(int order = 0, const char* name = "Canvas") {
    GameObject* go = Create(name);
    go->SetLayer(Layers::NameToLayer("UI"));
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  // An element under `parent` placed with anchors, pivot, size and position.
  RectTransform& Element(Component& parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                         glm::vec2 size, glm::vec2 pos = {0, 0}) {
    GameObject* go = Create(name, &parent.transform());
    // The layer is copied once at creation. Changing the parent's layer afterwards does not reach
    // elements made earlier through this helper.
    go->SetLayer(parent.gameObject().layer());
    RectTransform& rt = RectTransform::Of(*go);
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size);
    // The position is the offset from the anchors to the pivot, so it is set once both are in
    // place.
    rt.SetAnchoredPosition(pos);
    return rt;
  }
  // A centred element of `size` at screen-space centre `center` (canvas scale 1).
  RectTransform& Box(Component& parent, const char* name, glm::vec2 center, glm::vec2 size) {
    // Anchored to the parent's lower left corner, so `center` is a screen position only if the
    // parent starts at the screen's origin. In a view at (100, 100), a centre of (150, 150) lands
    // at (250, 250).
    return Element(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, size, center);
  }
  Image* ImageAt(Component& parent, const char* name, glm::vec2 center, glm::vec2 size) {
    return Box(parent, name, center, size).gameObject().AddComponent<Image>();
  }
  Button* ButtonAt(Component& parent, const char* name, glm::vec2 center, glm::vec2 size, int* clicks) {
    GameObject& go = ImageAt(parent, name, center, size)->gameObject();
    auto* b = go.AddComponent<Button>();
    // The listener keeps the raw pointer, so the counter must live at least as long as the button
    // can be clicked.
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  EventSystem* Events() { return Create("EventSystem")->AddComponent<EventSystem>(); }

  // Queued input is handled when the scene steps, so each of these helpers runs one frame and its
  // effect can be checked on return. A Tap therefore takes two frames.
  void Press(glm::vec2 p) {
    scene->input().QueuePointerPress(p);
    Frames(1);
  }
  void Move(glm::vec2 p) {
    scene->input().QueuePointerMove(p);
    Frames(1);
  }
  void Release(glm::vec2 p) {
    scene->input().QueuePointerRelease(p);
    Frames(1);
  }
  void Tap(glm::vec2 p) {
    Press(p);
    Release(p);
  }
  // Returns a reference into the UI system's reused storage, not a copy. Ask again after a frame,
  // or copy the quad if it is still needed later.
  const UIDrawList& ListOf(Canvas* c) {
    for (const UIDrawList& l : ui.DrawLists())
      if (l.canvas == c) return l;
    // Static, so the reference returned after the failure stays valid and the calling test can run
    // on to its own checks.
    static UIDrawList none;
    ADD_FAILURE() << "no draw list for the canvas";
    return none;
  }

  UISystem& ui;
};

// ----------------------------------------------------------- geometry -----

TEST_F(UiTest, AnchorsPivotAndPositionPlaceRectsInScreenPixels) {
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, size, pos;
    Rect expected;  // screen pixels on the 1080×1920 headless screen, scale 1
  };
  // For the last case the anchor is at (540, 0) and the offset puts the pivot at (540, 300). A
  // quarter of the 200 px width lies left of the pivot, so the rect starts at 540 - 50 = 490. For
  // the insets, a size of -20 means 1080 - 20 = 1060 wide, 10 in from either side.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {490, 935, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {970, 1850, 100, 50}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 1060, 1880}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 200}, {0, 0}, {0, 1720, 1080, 200}},
      {"pivot at its corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}, {540, 960, 100, 50}},
      {"off-centre pivot moved", {0.5f, 0}, {0.5f, 0}, {0.25f, 0}, {200, 100}, {0, 300}, {490, 300, 200, 100}},
  };
  Canvas* canvas = MakeCanvas();
  for (const Case& c : cases) {
    RectTransform& rt = Element(*canvas, c.what, c.anchorMin, c.anchorMax, c.pivot, c.size, c.pos);
    // Read without running a frame: the rect must be right as soon as the setters have been
    // called.
    ExpectRect(rt.ScreenRect(), c.expected, c.what);
    // The element's Transform world position is its pivot in pixels.
    const glm::vec2 pivotPx = c.expected.min() + c.pivot * c.expected.size();
    EXPECT_NEAR(rt.transform().position().x, pivotPx.x, kEps) << c.what;
    EXPECT_NEAR(rt.transform().position().y, pivotPx.y, kEps) << c.what;
  }
}

TEST_F(UiTest, ScalerFollowsWidthHeightOrTheirGeometricBlend) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  // The blend multiplies powers of the two ratios: width ratio^(1 - match) times height
  // ratio^match. For 1080x2400 at 0.5 that is sqrt(1 * 1.25) = 1.118, and for 2160x1920 it is
  // sqrt(2 * 1) = 1.414; an arithmetic mean would give 1.125 and 1.5.
  const Case cases[] = {
      {{1080, 1920}, 0, 1},          {{540, 960}, 0.5f, 0.5f},        {{1080, 2400}, 0, 1},
      {{1080, 2400}, 1, 1.25f},      {{1080, 2400}, 0.5f, 1.118034f}, {{2160, 1920}, 0.5f, 1.4142135f},
      {{720, 1280}, 2.f, 2.f / 3.f},  // match is clamped to 1
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CanvasScaler::ScaleFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;

  // Expand keeps the whole reference area on screen, Shrink fills the screen with it.
  CanvasScaler scaler;
  scaler.referenceResolution = {1080, 1200};
  // Expand takes the smaller ratio, Shrink the larger. A 960x540 screen gives 960 / 1080 = 0.889
  // and 540 / 1200 = 0.45, hence 0.45 for Expand and 0.889 for Shrink.
  const struct {
    Screen screen;
    CanvasScaler::ScreenMatchMode mode;
    float scale;
  } modes[] = {
      {{540, 960}, CanvasScaler::ScreenMatchMode::Expand, 0.5f},
      {{960, 540}, CanvasScaler::ScreenMatchMode::Expand, 0.45f},
      {{960, 540}, CanvasScaler::ScreenMatchMode::Shrink, 960.f / 1080.f},
      {{720, 1560}, CanvasScaler::ScreenMatchMode::Expand, 720.f / 1080.f},
  };
  for (const auto& m : modes) {
    scaler.screenMatchMode = m.mode;
    EXPECT_NEAR(scaler.ComputeScale(m.screen), m.scale, 1e-5f) << m.screen.width << "x" << m.screen.height;
  }
}

TEST_F(UiTest, ScaledCanvasKeepsReferenceUnitsOnASmallerScreen) {
  Screen::Of(*scene) = {540, 960, 160};
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
  RectTransform& rt = Element(*canvas, "e", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100});
  Frames(1);
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
  // 540x960 pixels at scale 0.5 are 1080x1920 units. The rect is given relative to the canvas's
  // central pivot, so it starts at minus half its size.
  ExpectRect(canvas->rectTransform().rect(), {-540, -960, 1080, 1920}, "canvas in units");
  ExpectRect(rt.ScreenRect(), {50, 50, 100, 50}, "element in pixels");
  // dp rule: 48 dp at 160 dpi is 48 pixels, 96 canvas units at scale 0.5.
  EXPECT_NEAR(canvas->DpToUnits(kMinTouchTargetDp), 96, kEps);

  // The scaler's settings, its switch and its going are followed from frame to frame.
  scaler->referenceResolution = {270, 480};  // scale 2
  Frames(1);
  ExpectRect(canvas->rectTransform().rect(), {-135, -240, 270, 480}, "a new reference");
  // With the scaler off the scale returns to 1 and the rect is the 540x960 screen itself, with
  // nothing left over from the last scale.
  scaler->SetEnabled(false);
  Frames(1);
  ExpectRect(canvas->rectTransform().rect(), {-270, -480, 540, 960}, "scaler off");
  scaler->SetEnabled(true);
  Frames(1);
  ExpectRect(canvas->rectTransform().rect(), {-135, -240, 270, 480}, "scaler on again");
  // Removal is a case apart from disabling: the component is gone, and the canvas must fall back
  // to scale 1 without it.
  scene->DestroyImmediate(scaler);
  Frames(1);
  ExpectRect(canvas->rectTransform().rect(), {-270, -480, 540, 960}, "scaler gone");
}

TEST_F(UiTest, ScreenSpaceCanvasKeepsInsideTheSafeArea) {
  // A notch of 90 px at the top, rounded corners' 30 px at the sides, a home bar of 60 px.
  Screen::Of(*scene) = {1080, 1920, 420, {30, 30, 90, 60}};
  Canvas* canvas = MakeCanvas();
  canvas->gameObject().AddComponent<CanvasScaler>();
  RectTransform& topLeft = Element(*canvas, "top-left", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {0, 0});
  RectTransform& bottomRight = Element(*canvas, "bottom-right", {1, 0}, {1, 0}, {1, 0}, {200, 100}, {0, 0});
  Frames(1);
  EXPECT_NEAR(canvas->scaleFactor(), 1, 1e-6f) << "the scale still follows the whole screen";
  // Anchors refer to the safe area and not to the screen: the left edge is at 30, and the top edge
  // at 1920 - 90 = 1830 puts the bottom of the 100 px high rect at 1730.
  ExpectRect(topLeft.ScreenRect(), {30, 1920 - 90 - 100, 200, 100}, "top left under the notch");
  ExpectRect(bottomRight.ScreenRect(), {1080 - 30 - 200, 60, 200, 100}, "bottom right above the home bar");
  // Rotated to landscape: the notch is at the left now.
  Screen::Of(*scene) = {1920, 1080, 420, {90, 0, 0, 45}};
  Frames(1);
  // Read from the canvas, since the landscape screen no longer matches the reference size. Sizes
  // scale by it, while the insets of 90 and 45 are pixels already and stay as they are.
  const float k = canvas->scaleFactor();  // units to pixels
  ExpectRect(topLeft.ScreenRect(), {90, 1080 - 100 * k, 200 * k, 100 * k}, "top left beside the notch");
  ExpectRect(bottomRight.ScreenRect(), {1920 - 200 * k, 45, 200 * k, 100 * k}, "bottom right above the home bar");
}

TEST_F(UiTest, AnchoredPositionSurvivesResizeAndFollowsTransformMoves) {
  Canvas* canvas = MakeCanvas();
  RectTransform& rt = Element(*canvas, "top-right", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10});
  Frames(1);
  // Only the screen changes. The kept offset of (-10, -10) from the new top right corner puts the
  // pivot at (710, 1270), so the 100 px rect starts at (610, 1170).
  Screen::Of(*scene) = {720, 1280, 320};
  Frames(1);
  EXPECT_EQ(rt.anchoredPosition(), glm::vec2(-10, -10));
  ExpectRect(rt.ScreenRect(), {610, 1170, 100, 100}, "after resize");

  // A tween or SetPosition moves the Transform: the rect takes it over.
  rt.transform().SetPosition({300, 400, 0});
  ExpectRect(rt.ScreenRect(), {200, 300, 100, 100}, "after a Transform move");
  EXPECT_NEAR(rt.anchoredPosition().x, 300 - 720, kEps);
  EXPECT_NEAR(rt.anchoredPosition().y, 400 - 1280, kEps);
}

TEST_F(UiTest, ScreenPointConvertsIntoAParentRectsLocalSpace) {
  Screen::Of(*scene) = {540, 960, 160};
  Canvas* canvas = MakeCanvas();
  canvas->gameObject().AddComponent<CanvasScaler>();  // scale 0.5
  RectTransform& parent = Element(*canvas, "parent", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {200, 200});
  glm::vec2 local;
  // Fatal on failure, because `local` holds no meaningful value unless the conversion succeeds.
  // The point lies (50, 150) px from the parent's pivot, which is (100, 300) units at scale 0.5.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, {150, 250}, local));
  // Parent pivot at (100, 100) px; 1 px = 2 units.
  EXPECT_NEAR(local.x, 100, kEps);
  EXPECT_NEAR(local.y, 300, kEps);
  // Placing a child there (anchored at the parent's pivot) puts it under the point.
  RectTransform& child = Element(parent, "child", {0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10});
  child.SetAnchoredPosition(local);
  EXPECT_NEAR(child.transform().position().x, 150, kEps);
  EXPECT_NEAR(child.transform().position().y, 250, kEps);
  // The child is 10 units or 5 px wide, covering 147.5 to 152.5 across and 247.5 to 252.5 up. The
  // first point falls inside, the second is well to the right.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(child, {151, 251}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(child, {160, 250}));
}

// ------------------------------------------------------------ raycasts -----

TEST_F(UiTest, RaycastAllListsEveryElementTopFirstWithItsLayer) {
  Canvas* low = MakeCanvas(0, "low");
  Canvas* high = MakeCanvas(5, "high");
  Image* panel = ImageAt(*low, "panel", {500, 500}, {400, 400});
  Image* inner = ImageAt(panel->rectTransform(), "inner", {0, 0}, {100, 100});  // on top of the panel
  // The helper anchors to the parent's lower left corner; this moves the anchors to the panel's
  // middle so that offset zero lands on (500, 500) with the others.
  inner->rectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  inner->rectTransform().SetAnchoredPosition({0, 0});
  Image* overlay = ImageAt(*high, "overlay", {500, 500}, {50, 50});
  // A layer unlike that of its canvas, so the masked queries below can tell the overlay from the
  // elements under it.
  overlay->gameObject().SetLayer(Layers::NameToLayer("Default"));
  Image* ghost = ImageAt(*low, "ghost", {500, 500}, {50, 50});
  // The ghost and the hidden image lie on the same point and come after the panel among its
  // siblings, so either would show up ahead of the panel if it were wrongly counted.
  ghost->raycastTarget = false;
  Image* hidden = ImageAt(*low, "hidden", {500, 500}, {50, 50});
  hidden->gameObject().SetActive(false);
  EventSystem* events = Events();
  Frames(1);

  KeptVector<RaycastResult> hits;
  events->RaycastAll({500, 500}, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].graphic, overlay);
  EXPECT_EQ(hits[1].graphic, inner);
  EXPECT_EQ(hits[2].graphic, panel);
  EXPECT_EQ(hits[0].sortingOrder, 5);
  EXPECT_GT(hits[1].depth, hits[2].depth);

  const LayerMask ui = LayerMask::Of({"UI"});
  EXPECT_TRUE(events->IsPointOverUI({500, 500}, ui));
  EXPECT_TRUE(events->IsPointOverUI({500, 500}, LayerMask::Of({"Default"})));
  // The panel covers 300 to 700 on both axes and the overlay only 475 to 525. At (680, 680) just
  // the panel's layer can match, and at (800, 800) there is nothing.
  EXPECT_FALSE(events->IsPointOverUI({680, 680}, LayerMask::Of({"Default"})));  // only the panel there
  EXPECT_TRUE(events->IsPointOverUI({680, 680}, ui));
  EXPECT_FALSE(events->IsPointOverUI({800, 800}, ui));

  // A group that lets raycasts through removes its whole subtree.
  panel->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  events->RaycastAll({500, 500}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, overlay);
}

TEST_F(UiTest, RepeatedQueriesWithAReusedBufferDoNotAllocate) {
  Canvas* canvas = MakeCanvas();
  for (int i = 0; i < 8; ++i) ImageAt(*canvas, "img", {500, 500}, {100.f + float(i), 100});
  MakeCanvas(3, "second");
  EventSystem* events = Events();
  Frames(1);
  KeptVector<RaycastResult> hits;
  // Room for more than the eight hits expected, so the caller's buffer never grows while
  // allocations are counted.
  hits.reserve(10);
  events->RaycastAll({500, 500}, hits);
  events->IsPointOverUI({500, 500}, LayerMask::Of({"UI"}));  // warm the internal buffer
  // Taken after one call of each query, because the first use may still grow buffers inside the
  // event system. Only the repeats are held to zero.
  const long before = g_allocations.load();
  for (int i = 0; i < 20; ++i) {
    events->RaycastAll({500, 500}, hits);
    EXPECT_TRUE(events->IsPointOverUI({500, 500}, LayerMask::Of({"UI"})));
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_EQ(hits.size(), 8u);
}

// -------------------------------------------------------------- clicks -----

TEST_F(UiTest, PressAndReleaseOnTheSameButtonClicksOnlyThat) {
  // Button a covers 200 to 400 across and b 600 to 800, both from 200 to 400 up, so (500, 900)
  // hits neither. A click needs the press and the release on the same button; what the pointer
  // does in between does not matter.
  Canvas* canvas = MakeCanvas();
  int a = 0, b = 0;
  ButtonAt(*canvas, "a", {300, 300}, {200, 200}, &a);
  ButtonAt(*canvas, "b", {700, 300}, {200, 200}, &b);
  Events();

  Tap({300, 300});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  Press({300, 300});  // starts on a, ends on b
  Release({700, 300});
  Press({300, 300});  // starts on a, ends on nothing
  Release({500, 900});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  Press({300, 300});  // dragged off and back still clicks
  Move({500, 900});
  Release({310, 290});
  EXPECT_EQ(a, 2);

  // Both events must be handled in turn within the frame. Looking only at the pointer's state at
  // the end of the frame would miss this tap altogether.
  scene->input().QueuePointerPress({700, 300});  // press and release within one frame
  scene->input().QueuePointerRelease({700, 300});
  Frames(1);
  EXPECT_EQ(b, 1);
}

TEST_F(UiTest, OnlyTheTopElementTakesThePress) {
  Canvas* canvas = MakeCanvas();
  int under = 0, top = 0;
  Button* lower = ButtonAt(*canvas, "under", {500, 500}, {300, 300}, &under);
  // A popup: a full-screen backdrop in a group, with its own button.
  RectTransform& popup = Element(*canvas, "popup", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  auto* group = popup.gameObject().AddComponent<CanvasGroup>();
  popup.gameObject().AddComponent<Image>();
  ButtonAt(popup, "close", {900, 1700}, {150, 150}, &top);
  Events();

  Tap({500, 500});
  EXPECT_EQ(under, 0) << "the backdrop swallows the press";
  Tap({900, 1700});
  EXPECT_EQ(top, 1);

  // The group's flags reach its own backdrop and the close button below it alike: the first tap
  // now gets through to the lower button and the second clicks nothing.
  group->blocksRaycasts = false;  // a hidden popup lets touches through
  group->alpha = 0;
  Tap({500, 500});
  Tap({900, 1700});
  EXPECT_EQ(under, 1);
  EXPECT_EQ(top, 1);

  // A button that cannot be clicked does not pass the press on either.
  lower->interactable = false;
  Tap({500, 500});
  EXPECT_EQ(under, 1);
}

TEST_F(UiTest, InteractableStateIsCheckedAtPressAndAtRelease) {
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  Button* button = ButtonAt(*canvas, "b", {500, 500}, {200, 200}, &clicks);
  // The group sits on the canvas, above the button. Switching it off makes IsInteractable false
  // although the button's own flag is still true.
  auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
  Events();

  group->interactable = false;
  Tap({500, 500});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->IsInteractable());

  group->interactable = true;
  Press({500, 500});
  EXPECT_TRUE(button->isPressed());
  // Being interactable at the press is not enough. The release must check again, and it must clear
  // the pressed state even though no click follows.
  button->interactable = false;  // e.g. the upgrade became unaffordable meanwhile
  Release({500, 500});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());

  button->interactable = true;
  // The button's own Press clicks at once, with no pointer and no frame; it is not the fixture's
  // helper of the same name.
  button->Press();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, EveryClickAndEveryRefusedTapIsAnnouncedForFeedback) {
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  Button* button = ButtonAt(*canvas, "b", {500, 500}, {200, 200}, &clicks);
  ImageAt(*canvas, "panel", {900, 900}, {100, 100});
  EventSystem* events = Events();
  std::vector<std::string> heard;
  // The counter in the text pins the order: "after 1" can only appear if the button's own onClick
  // listeners ran before this event.
  events->onButtonClicked.AddListener(
      [&](Button& b) { heard.push_back("click " + b.gameObject().name() + " after " + std::to_string(clicks)); });
  events->onRefused.AddListener([&](Selectable& s) { heard.push_back("refused " + s.gameObject().name()); });

  Tap({500, 500});
  button->interactable = false;
  Tap({500, 500});
  Press({500, 500});
  Release({900, 900});  // dragged off: neither a tap nor a refusal
  Tap({900, 900});      // a panel refuses nothing
  button->interactable = true;
  Press({500, 500});
  button->interactable = false;  // became unusable while held: no click, and no refusal either
  Release({500, 500});
  // The whole list is compared, so the drag, the tap on the panel and the press that became
  // unusable must each have added nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"click b after 1", "refused b"}));
}

TEST_F(UiTest, SmallButtonsGetAFortyEightDpTouchArea) {
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  ButtonAt(*canvas, "small", {500, 500}, {40, 40}, &clicks);  // 40 px; 48 dp at 420 dpi is 126 px
  Image* label = ImageAt(*canvas, "plain image", {800, 500}, {40, 40});
  EventSystem* events = Events();
  // The touch area of 48 * 420 / 160 = 126 px reaches 63 px either side of the centre. A tap 60 px
  // away is inside it and one 66 px away is outside.
  Tap({500 + 60, 500});  // outside the drawn 40 px, inside the 126 px area
  EXPECT_EQ(clicks, 1);
  Tap({500 + 66, 500});
  EXPECT_EQ(clicks, 1);
  KeptVector<RaycastResult> hits;
  // 30 px from the centre is beyond the image's drawn 20 px, yet would lie within 63 px if plain
  // images grew too.
  events->RaycastAll({800 + 30, 500}, hits);
  EXPECT_TRUE(hits.empty()) << "only buttons grow their hit area";
  (void)label;
}

TEST_F(UiTest, TheLastEnabledEventSystemIsCurrent) {
  EXPECT_EQ(EventSystem::current(*scene), nullptr);
  EventSystem* first = Events();
  EventSystem* second = Events();
  // Enabling a second system takes over from the first without turning it off, so disabling the
  // second hands the role back.
  EXPECT_EQ(EventSystem::current(*scene), second);
  second->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(*scene), first);
}

// --------------------------------------------------------- input field -----

TEST_F(UiTest, InputFieldFocusesOnClickAndTakesTypedText) {
  Canvas* canvas = MakeCanvas();
  Image* box = ImageAt(*canvas, "field", {500, 500}, {400, 120});
  auto* field = box->gameObject().AddComponent<InputField>();
  RectTransform& textRect = Element(box->rectTransform(), "text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  field->textComponent = textRect.gameObject().AddComponent<Text>();
  RectTransform& phRect = Element(box->rectTransform(), "placeholder", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  auto* placeholder = phRect.gameObject().AddComponent<Text>();
  placeholder->SetText("Amount");
  field->placeholder = placeholder;
  field->characterLimit = 6;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
  EventSystem* events = Events();

  // Text typed without focus must be dropped and not kept for later. Had it been kept, "12" would
  // also appear once the field is focused below.
  for (unsigned cp : {'1', '2'}) scene->input().QueueText(cp);
  Frames(1);
  EXPECT_EQ(field->text(), "") << "not focused yet";

  Tap({500, 500});
  ASSERT_TRUE(field->isFocused());
  EXPECT_TRUE(events->WantsTextInput());
  // The placeholder goes as soon as the field has focus, although the text is still empty.
  EXPECT_FALSE(placeholder->enabled());
  // Seven characters arrive in one frame. Six are kept, and the listener is told once for the
  // frame and not once per character.
  for (unsigned cp : {'5', '0', '0', '0', '0', '0', '0'}) scene->input().QueueText(cp);
  Frames(1);
  EXPECT_EQ(field->text(), "500000") << "the limit stops at six characters";
  scene->input().QueueKey(Key::Backspace, true);
  Frames(1);
  scene->input().QueueKey(Key::Backspace, false);
  // The limit counts characters, not bytes: five digits and the accented letter make six
  // characters but seven bytes in UTF-8. The next Backspace has to remove both bytes of the letter
  // at once.
  scene->input().QueueText(0xE9);  // é: multi-byte text survives
  Frames(1);
  EXPECT_EQ(field->text(), "50000\xC3\xA9");
  scene->input().QueueKey(Key::Backspace, true);
  Frames(1);
  scene->input().QueueKey(Key::Backspace, false);
  // Enter ends editing: the focus goes and onEndEdit fires with the final text, which itself stays
  // unchanged.
  scene->input().QueueKey(Key::Enter, true);
  Frames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "50000");
  EXPECT_EQ(field->textComponent->text(), "50000");
  EXPECT_EQ(ends, std::vector<std::string>{"50000"});
  EXPECT_EQ(changes.back(), "50000");
  // The values were 500000, 50000, 50000 with the accented letter, and 50000 again. Neither Enter
  // nor the text typed before focus counts as a change.
  EXPECT_EQ(changes.size(), 4u);  // one per frame that changed the text

  // A press elsewhere ends editing too.
  Tap({500, 500});
  ASSERT_TRUE(field->isFocused());
  Tap({100, 1800});
  EXPECT_FALSE(field->isFocused());
  // Leaving the field reports the end of editing even though nothing was typed this time.
  EXPECT_EQ(ends.size(), 2u);
}

// -------------------------------------------------------------- layout -----

// Fixed min/preferred/flexible sizes for layout tests.
RectTransform& Sized(UiTest&, RectTransform& rt, float minW, float prefW, float flexW, float minH = -1,
                     float prefH = -1, float flexH = -1) {
  // A value of -1 means unset: the element then gives no figure for that size and others on the
  // same object show through. The vertical sizes default to that, so horizontal tests can leave
  // them out.
  auto* e = rt.gameObject().AddComponent<LayoutElement>();
  e->m_MinWidth = minW;
  e->m_PreferredWidth = prefW;
  e->m_FlexibleWidth = flexW;
  e->m_MinHeight = minH;
  e->m_PreferredHeight = prefH;
  e->m_FlexibleHeight = flexH;
  return rt;
}

TEST_F(UiTest, HorizontalGroupGivesMinThenPreferredThenFlexibleSpace) {
  struct Case {
    float width;
    float x[3], w[3];  // from the group's left edge
  };
  // Padding and gaps take 20 + 20 + 2 * 10 = 60, so the minimum is 60 + 250 = 310 and the
  // preferred width 60 + 600 = 660. At 1000 the surplus of 340 goes to the last child, 100 + 340 =
  // 440. At 485 every child gets half of its own step from min to preferred.
  const Case cases[] = {
      {1000, {20, 230, 540}, {200, 300, 440}},  // preferred plus all surplus to the flexible child
      {485, {20, 180, 390}, {150, 200, 75}},    // halfway between min (310) and preferred (660)
      {200, {20, 130, 240}, {100, 100, 50}},    // below min: min sizes overflow
  };
  Canvas* canvas = MakeCanvas();
  RectTransform& row = Element(*canvas, "row", {0, 0}, {0, 0}, {0, 0}, {1000, 100}, {0, 500});
  auto* group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  group->m_Padding = {20, 20, 0, 0};
  group->m_Spacing = 10;
  // With forced expansion on, the first two children would share the surplus as well and the
  // flexible size of the third would not stand out.
  group->m_ChildForceExpandWidth = false;
  RectTransform* kids[3] = {
      &Sized(*this, Element(row, "a", {0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}), 100, 200, -1),
      &Sized(*this, Element(row, "b", {0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}), 100, 300, -1),
      &Sized(*this, Element(row, "c", {0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}), 50, 100, 1),
  };
  for (const Case& c : cases) {
    row.SetSizeDelta({c.width, 100});
    Frames(1);
    // The group's own figures come from its children, padding and spacing alone, so they must be
    // the same for every width tried.
    EXPECT_NEAR(group->minWidth(), 310, kEps);
    EXPECT_NEAR(group->preferredWidth(), 660, kEps);
    EXPECT_NEAR(group->flexibleWidth(), 1, kEps);
    for (int i = 0; i < 3; ++i) {
      const Rect r = kids[i]->ScreenRect();
      EXPECT_NEAR(r.x, c.x[i], kEps) << "width " << c.width << " child " << i;
      EXPECT_NEAR(r.width, c.w[i], kEps) << "width " << c.width << " child " << i;
      EXPECT_NEAR(r.height, 100, kEps) << "force-expanded height";
    }
  }
}

TEST_F(UiTest, VerticalGroupAlignsUnexpandedChildrenAndSkipsInactiveOnes) {
  Canvas* canvas = MakeCanvas();
  RectTransform& column = Element(*canvas, "column", {0, 0}, {0, 0}, {0, 0}, {400, 500}, {100, 100});
  auto* group = column.gameObject().AddComponent<VerticalLayoutGroup>();
  group->m_ChildAlignment = TextAnchor::MiddleCenter;
  group->m_ChildForceExpandWidth = group->m_ChildForceExpandHeight = false;
  RectTransform* kids[4];
  for (int i = 0; i < 4; ++i)
    kids[i] = &Sized(*this, Element(column, "k", {0, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}), 0, 200, -1, 0, 100, -1);
  // Its size must leave no gap: with it the content would be 400 tall and start 50 below the top
  // instead of 100.
  kids[1]->gameObject().SetActive(false);
  Frames(1);
  // Three laid-out children, 300 tall, centred in 500: tops at 100, 200, 300 below the top.
  const float top = 100 + 500;
  const RectTransform* shown[3] = {kids[0], kids[2], kids[3]};
  for (int i = 0; i < 3; ++i) {
    const Rect r = shown[i]->ScreenRect();
    EXPECT_NEAR(top - (r.y + r.height), 100.f + 100.f * float(i), kEps) << i;
    // Across, each child keeps its preferred 200 in a column of 400, leaving 100 on either side of
    // it; the column itself starts at 100.
    EXPECT_NEAR(r.x, 100 + 100, kEps) << "centred across";
    EXPECT_NEAR(r.width, 200, kEps);
  }
  EXPECT_EQ(group->rectChildren().size(), 3u);
}

TEST_F(UiTest, HighestPriorityWinsAndEqualPrioritiesTakeTheLargest) {
  Canvas* canvas = MakeCanvas();
  RectTransform& rt = Element(*canvas, "label", {0, 0}, {0, 0}, {0, 0}, {500, 100});
  auto* text = rt.gameObject().AddComponent<Text>();
  text->SetText("A label of some width");
  // Measured with the text's own font size instead of a fixed number, so the test does not depend
  // on the font's metrics.
  const float textWidth = MeasureText(text->text(), text->fontSize).width;
  // The text must be wider than the 50 set below. Otherwise picking the larger value and picking
  // the higher priority could give the same answer.
  ASSERT_GT(textWidth, 100);
  EXPECT_NEAR(LayoutUtility::GetPreferredWidth(rt), textWidth, kEps);

  auto* override = rt.gameObject().AddComponent<LayoutElement>();
  override->m_PreferredWidth = 50;  // priority 1 beats the text's 0
  EXPECT_NEAR(LayoutUtility::GetPreferredWidth(rt), 50, kEps);
  override->m_LayoutPriority = 0;  // same priority: the larger value
  EXPECT_NEAR(LayoutUtility::GetPreferredWidth(rt), textWidth, kEps);
  override->m_LayoutPriority = 1;
  override->m_PreferredWidth = -1;  // unset: lower priorities show through
  EXPECT_NEAR(LayoutUtility::GetPreferredWidth(rt), textWidth, kEps);
  // The minimum comes from one component and the preferred width from another; the result is the
  // larger of the two, here 900.
  override->m_MinWidth = 900;  // preferred is never below min
  EXPECT_NEAR(LayoutUtility::GetPreferredWidth(rt), 900, kEps);
  override->SetEnabled(false);
  // A disabled element no longer counts at all, so its minimum of 900 disappears and only the
  // text's zero remains.
  EXPECT_NEAR(LayoutUtility::GetMinWidth(rt), 0, kEps);
}

// A self-sizing element of the kind the game adds: sets its width to the
// preferred width the other elements on its object report.
class WidthToPreferred : public UIBehaviour, public ILayoutElement {
 public:
  int horizontalCalls = 0, verticalCalls = 0;
  // Asks for a layout of its own object, so that the width is set in the next frame even if
  // nothing else there changes.
  void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }
  void CalculateLayoutInputHorizontal() override {
    ++horizontalCalls;
    // Sets its own width while sizes are still being collected. It reports 0 at priority 0 itself,
    // so it does not distort the query: the LayoutElement's 240 at priority 1 wins.
    rectTransform().SetSizeWithCurrentAnchors(Axis::Horizontal, LayoutUtility::GetPreferredWidth(rectTransform()));
  }
  void CalculateLayoutInputVertical() override { ++verticalCalls; }
  float minWidth() const override { return 0; }
  float preferredWidth() const override { return 0; }
  float flexibleWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override { return 0; }
  float flexibleHeight() const override { return 0; }
  int layoutPriority() const override { return 0; }
};

// A group of the game's own: places its first child by the top-left convention.
class InsetGroup : public LayoutGroup {
 public:
  // Minimum, preferred and flexible height are all 77, a figure unrelated to the child, so the
  // test can tell that the value it reads back came from here.
  void CalculateLayoutInputVertical() override { SetLayoutInputForAxis(77, 77, 77, Axis::Vertical); }
  // Takes the first child without checking, so the group must have an active child by the time it
  // is laid out. The test creates one before running the frame.
  void SetLayoutHorizontal() override { SetChildAlongAxis(*rectChildren()[0], Axis::Horizontal, 10, 144); }
  void SetLayoutVertical() override { SetChildAlongAxis(*rectChildren()[0], Axis::Vertical, 10, 40); }
};

TEST_F(UiTest, CustomElementsAndGroupsPlugIntoTheRebuild) {
  Canvas* canvas = MakeCanvas();
  RectTransform& box = Element(*canvas, "box", {0, 0}, {0, 0}, {0, 0}, {10, 60}, {0, 0});
  auto* sizer = box.gameObject().AddComponent<WidthToPreferred>();
  Sized(*this, box, -1, 240, -1);
  Frames(1);
  EXPECT_NEAR(box.rect().width, 240, kEps);
  EXPECT_NEAR(box.rect().height, 60, kEps) << "height untouched";
  EXPECT_GE(sizer->horizontalCalls, 1);
  EXPECT_EQ(sizer->horizontalCalls, sizer->verticalCalls) << "both axes run in each rebuild";

  RectTransform& form = Element(*canvas, "form", {0, 0}, {0, 0}, {0, 0}, {500, 300}, {100, 100});
  auto* group = form.gameObject().AddComponent<InsetGroup>();
  // Deliberately odd anchors and pivot: the placement below must come out the same whatever the
  // child was set up with.
  RectTransform& child = Element(form, "child", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.7f}, {1, 1});
  Frames(1);
  const Rect r = child.ScreenRect();
  EXPECT_NEAR(r.x, 110, kEps);
  EXPECT_NEAR(r.width, 144, kEps);
  // The form's top edge is at 100 + 300 = 400. The vertical offset counts downwards from there, so
  // the child's top is at 390.
  EXPECT_NEAR(r.y + r.height, 400 - 10, kEps) << "10 below the group's top edge";
  EXPECT_NEAR(r.height, 40, kEps);
  EXPECT_NEAR(group->preferredHeight(), 77, kEps);
  // A group marks the properties it controls on the child, here the width.
  EXPECT_NE(child.drivenProperties() & kDrivenSizeDeltaX, 0u);
}

TEST_F(UiTest, ContentSizeFitterGrowsAGroupToItsChildren) {
  Canvas* canvas = MakeCanvas();
  RectTransform& list = Element(*canvas, "list", {0, 1}, {0, 1}, {0, 1}, {300, 10}, {0, 0});
  auto* group = list.gameObject().AddComponent<VerticalLayoutGroup>();
  group->m_Padding = {0, 0, 5, 5};
  group->m_Spacing = 10;
  list.gameObject().AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i)
    Sized(*this, Element(list, "row", {0, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}), -1, -1, -1, -1, 50);
  Frames(1);
  EXPECT_NEAR(list.rect().height, 5 + 3 * 50 + 2 * 10 + 5, kEps);
  EXPECT_NEAR(list.ScreenRect().y + list.ScreenRect().height, 1920, kEps) << "pivot at the top stays put";
  // Added after the layout has settled and with no request for a rebuild. The new row brings 50
  // plus one more gap of 10, taking the height from 180 to 240.
  Sized(*this, Element(list, "row", {0, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}), -1, -1, -1, -1, 50);
  Frames(1);
  EXPECT_NEAR(list.rect().height, 5 + 4 * 50 + 3 * 10 + 5, kEps) << "a new child re-lays out without a request";
}

// ----------------------------------------------------------- draw data -----

TEST_F(UiTest, FillAmountCutsTheImageGeometry) {
  struct Case {
    const char* what;
    Image::FillMethod method;
    int origin;
    float fill;
    Rect expected;  // screen bounds of the drawn part
    float uvWidth;  // fraction of the sprite's uv width used
  };
  // The image covers 100 to 300 across and 100 to 200 up. A quarter from the right keeps the last
  // 50 px, starting at 250; 40% from the top keeps the last 40 px, starting at 160. Vertical fills
  // cut only v, so the full uv width remains, and an amount above 1 counts as 1.
  const Case cases[] = {
      {"left quarter", Image::FillMethod::Horizontal, Image::OriginLeft, 0.25f, {100, 100, 50, 100}, 0.25f},
      {"right quarter", Image::FillMethod::Horizontal, Image::OriginRight, 0.25f, {250, 100, 50, 100}, 0.25f},
      {"bottom 40%", Image::FillMethod::Vertical, Image::OriginBottom, 0.4f, {100, 100, 200, 40}, 1},
      {"top 40%", Image::FillMethod::Vertical, Image::OriginTop, 0.4f, {100, 160, 200, 40}, 1},
      {"over-full is full", Image::FillMethod::Horizontal, Image::OriginLeft, 3, {100, 100, 200, 100}, 1},
  };
  Canvas* canvas = MakeCanvas();
  Image* image = ImageAt(*canvas, "bar", {200, 150}, {200, 100});
  image->sprite = Sprites::Get("white");
  image->type = Image::Type::Filled;
  const Sprite& s = image->sprite;
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.fill;
    Frames(1);
    const UIDrawList& list = ListOf(canvas);
    ASSERT_EQ(list.quads.size(), 1u) << c.what;
    const UIQuad& q = list.quads[0];
    // Corners 0 and 2 are opposite, lower left and upper right, so their difference is the quad's
    // size.
    ExpectRect({q.pos[0].x, q.pos[0].y, q.pos[2].x - q.pos[0].x, q.pos[2].y - q.pos[0].y}, c.expected, c.what);
    // Divided by the sprite's own uv width, since the sprite fills only part of the atlas. The
    // texture must be cut by the same share as the shape, or the picture would be squeezed instead
    // of cut off.
    EXPECT_NEAR((q.uv[2].x - q.uv[0].x) / (s.uvMax.x - s.uvMin.x), c.uvWidth, 1e-4f) << c.what;
  }
  image->fillAmount = 0;
  Frames(1);
  // An empty fill yields no quad at all, not one of zero width.
  EXPECT_TRUE(ListOf(canvas).quads.empty());
}

TEST_F(UiTest, PreserveAspectAndNineSliceShapeTheQuads) {
  Canvas* canvas = MakeCanvas();
  Image* icon = ImageAt(*canvas, "icon", {200, 150}, {200, 100});
  icon->sprite = Sprites::Get("coin");  // square
  // The square fits the height of 100 and leaves 100 px of width spare. The pivot of 0.5 puts half
  // of that on the left, so drawing starts at 100 + 50 = 150.
  icon->preserveAspect = true;
  Frames(1);
  ASSERT_EQ(ListOf(canvas).quads.size(), 1u);
  // A copy, unlike the reference taken further down, which is read only after the last frame of
  // the test.
  const UIQuad q = ListOf(canvas).quads[0];
  ExpectRect({q.pos[0].x, q.pos[0].y, q.pos[2].x - q.pos[0].x, q.pos[2].y - q.pos[0].y}, {150, 100, 100, 100},
             "square inside, centred by the pivot");

  icon->preserveAspect = false;
  icon->sprite = Sprites::Get("panel");  // 96 px with 32 px borders
  icon->type = Image::Type::Sliced;
  icon->rectTransform().SetSizeDelta({300, 200});
  Frames(1);
  const auto& quads = ListOf(canvas).quads;
  // The nine quads run row by row from the lower left: 0 is a corner, 4 the centre and 8 the top
  // right, whose top edge is at 150 + 100 = 250.
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_NEAR(quads[0].pos[2].x - quads[0].pos[0].x, 32, kEps) << "corner keeps its pixels";
  EXPECT_NEAR(quads[4].pos[2].x - quads[4].pos[0].x, 300 - 64, kEps) << "centre stretches";
  EXPECT_NEAR(quads[8].pos[2].y, 250, kEps);
  // The two side borders of 32 px are the least width a sliced image can take without squeezing
  // its corners.
  EXPECT_NEAR(LayoutUtility::GetMinWidth(icon->rectTransform()), 64, kEps);
}

// The sign tells the winding: positive for counter-clockwise corners with y up. A repeated corner
// adds a term of zero, so triangles need no special case.
float QuadArea(const UIQuad& q) {
  float a = 0;  // shoelace over the four corners (triangles repeat one)
  for (int i = 0; i < 4; ++i) a += q.pos[i].x * q.pos[(i + 1) % 4].y - q.pos[(i + 1) % 4].x * q.pos[i].y;
  return a * 0.5f;
}

TEST_F(UiTest, RadialFillCoversItsShareOfTheSquareFromTheOrigin) {
  Canvas* canvas = MakeCanvas();
  Image* image = ImageAt(*canvas, "pie", {500, 500}, {200, 200});
  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Radial360;
  image->fillOrigin = Image::Origin360Bottom;
  for (float fill : {0.125f, 0.25f, 0.5f, 0.75f, 0.9f}) {
    image->fillAmount = fill;
    Frames(1);
    float area = 0;
    for (const UIQuad& q : ListOf(canvas).quads) {
      EXPECT_GE(QuadArea(q), -kEps) << "counter-clockwise";
      area += QuadArea(q);
    }
    // Share of angle and share of area agree in a square only at multiples of 45 degrees. At 0.9
    // the missing wedge of 36 degrees has an area of 100 * 100 * tan(36°) / 2, about 3633 and not
    // 4000, so only the winding is checked there.
    if (fill != 0.9f) {
      EXPECT_NEAR(area, fill * 200 * 200, 1) << fill;
    }
  }
  // Clockwise from the bottom, a quarter is the bottom-left quadrant.
  image->fillAmount = 0.25f;
  Frames(1);
  for (const UIQuad& q : ListOf(canvas).quads)
    for (const glm::vec3& p : q.pos) {
      EXPECT_LE(p.x, 500 + kEps);
      EXPECT_LE(p.y, 500 + kEps);
    }
  image->fillClockwise = false;
  Frames(1);
  for (const UIQuad& q : ListOf(canvas).quads)
    for (const glm::vec3& p : q.pos) EXPECT_GE(p.x, 500 - kEps) << "counter-clockwise goes right";
}

TEST_F(UiTest, DrawListsFollowSortingOrderSiblingOrderGroupAlphaAndTint) {
  // Created in an order that differs from the sorting order, so lists in creation order would fail
  // the checks below.
  Canvas* top = MakeCanvas(10, "top");
  Canvas* bottom = MakeCanvas(-1, "bottom");
  Canvas* middle = MakeCanvas(0, "middle");
  ImageAt(*top, "t", {100, 100}, {10, 10});
  Image* first = ImageAt(*bottom, "first", {100, 100}, {10, 10});
  Image* second = ImageAt(*bottom, "second", {200, 100}, {10, 10});
  second->color = {1, 0, 0, 1};
  auto* outer = bottom->gameObject().AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  second->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  int clicks = 0;
  Button* disabled = ButtonAt(*middle, "disabled", {300, 300}, {200, 200}, &clicks);
  disabled->interactable = false;
  Frames(1);

  const auto lists = ui.DrawLists();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].canvas, bottom);
  EXPECT_EQ(lists[1].canvas, middle);
  EXPECT_EQ(lists[2].canvas, top);
  ASSERT_EQ(lists[0].quads.size(), 2u);
  EXPECT_NEAR(lists[0].quads[0].pos[0].x, 95, kEps) << "siblings draw in order";
  EXPECT_NEAR(lists[0].quads[0].color.a, 0.5f, 1e-5f);
  // The canvas's group and the image's own group each halve the alpha: 0.5 * 0.5 = 0.25. The first
  // image is under the outer group only and keeps 0.5.
  EXPECT_EQ(lists[0].quads[1].color, glm::vec4(1, 0, 0, 0.25f)) << "alphas multiply down the tree";
  ASSERT_EQ(lists[1].quads.size(), 1u);
  // The tint of a button that is not interactable is applied to its image's quad, although the
  // image's own colour was never touched.
  EXPECT_EQ(lists[1].quads[0].color, disabled->colors.disabledColor);
  (void)first;

  middle->sortingOrder = 10;  // the same order as another canvas: hierarchy order decides
  Frames(1);
  EXPECT_EQ(ui.DrawLists()[2].canvas, middle);
  // The sorting orders stay equal and only the place in the hierarchy changes, which must be
  // enough to swap the two canvases.
  top->transform().SetAsLastSibling();
  Frames(1);
  EXPECT_EQ(ui.DrawLists()[2].canvas, top);
}

TEST_F(UiTest, DrawListStorageIsReusedFrameToFrame) {
  Canvas* canvas = MakeCanvas();
  for (int i = 0; i < 20; ++i) ImageAt(*canvas, "img", {100.f + 10.f * float(i), 100}, {10, 10});
  Frames(2);
  // The address is remembered so that the last check can show the same buffer being refilled; a
  // count of zero alone would not prove which storage is used.
  const UIQuad* storage = ui.DrawLists()[0].quads.data();
  Frames(1);
  const long before = g_allocations.load();
  ui.DrawLists();
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_EQ(ui.DrawLists()[0].quads.data(), storage);
}

TEST_F(UiTest, RectMaskClipsItsChildrenInDrawingAndRaycasts) {
  Canvas* canvas = MakeCanvas();
  RectTransform& view = Element(*canvas, "view", {0, 0}, {0, 0}, {0, 0}, {200, 200}, {100, 100});
  view.gameObject().AddComponent<RectMask2D>();
  // The centre lands at (250, 250), so the image spans 50 to 450 across while the view ends at
  // 300. A point at 320 is on the image yet outside the mask.
  Image* inside = ImageAt(view, "inside", {150, 150}, {400, 50});  // reaches past the view
  EventSystem* events = Events();
  Frames(1);
  const UIDrawList& list = ListOf(canvas);
  ASSERT_EQ(list.quads.size(), 1u);
  // The clip is an index into the list's clipRects, so it must not be negative before it is used
  // as one below.
  ASSERT_GE(list.quads[0].clip, 0);
  ExpectRect(list.clipRects[size_t(list.quads[0].clip)], {100, 100, 200, 200}, "clip");
  KeptVector<RaycastResult> hits;
  events->RaycastAll({120 + 100, 250}, hits);
  EXPECT_EQ(hits.size(), 1u);
  events->RaycastAll({320, 250}, hits);
  EXPECT_TRUE(hits.empty()) << "outside the mask";
  (void)inside;
}

TEST_F(UiTest, SteadyFramesOfAUiAllocateNothing) {
  Canvas* canvas = MakeCanvas();
  canvas->gameObject().AddComponent<CanvasScaler>();
  RectTransform& list = Element(*canvas, "list", {0, 1}, {0, 1}, {0, 1}, {300, 10}, {0, 0});
  list.gameObject().AddComponent<VerticalLayoutGroup>();
  list.gameObject().AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    Button* b = ButtonAt(list, "row", {0, 0}, {100, 100}, &clicks);
    Sized(*this, b->rectTransform(), -1, -1, -1, -1, 100);
    RectTransform& t = Element(b->rectTransform(), "label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    t.gameObject().AddComponent<Text>()->SetText("Row label 12");
  }
  Image* box = ImageAt(*canvas, "field", {500, 500}, {400, 120});
  auto* field = box->gameObject().AddComponent<InputField>();
  field->textComponent =
      Element(box->rectTransform(), "t", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}).gameObject().AddComponent<Text>();
  Events();
  Frames(3);
  ui.DrawLists();
  // Gives the field focus before counting starts, so that whatever focusing sets up is already in
  // place.
  Tap({500, 500});
  Frames(3);
  ui.DrawLists();
  Image* pie = ImageAt(*canvas, "pie", {800, 800}, {100, 100});
  pie->type = Image::Type::Filled;
  pie->fillMethod = Image::FillMethod::Radial360;
  // The pie is new, so one frame and one draw list let its quads claim their storage before the
  // count begins.
  Frames(1);
  ui.DrawLists();
  const long before = g_allocations.load();
  for (int i = 0; i < 60; ++i) {  // a second: the caret blinks, the pie fills, rows get tapped
    pie->fillAmount = float(i) / 60.f;
    // At i = 10, 30 and 50 this taps rows 0, 1 and 2: each is 100 tall below the top edge at 1920,
    // so their centres are at 1870, 1770 and 1670. Each tap runs two more frames inside the
    // counted stretch.
    if (i % 20 == 10) Tap({150, 1920 - 50.f - 100.f * float(i / 20)});
    Frames(1);
    ui.DrawLists();
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Proves that the taps really reached the rows, so that the zero above covers click handling
  // too.
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, ElementsBuiltInASceneBuildOrDestroyedLeaveNoStaleParts) {
  Canvas* canvas = nullptr;
  Image* built = nullptr;
  int clicks = 0;
  Button* button = nullptr;
  scene->Build([&](Scene& s) {
    GameObject* root = s.CreateGameObject("Canvas");
    canvas = root->AddComponent<Canvas>();
    GameObject* go = s.CreateGameObject("image", &root->transform());
    built = go->AddComponent<Image>();  // no RectTransform yet: it comes with the image's Awake
    button = go->AddComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    s.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  });
  Frames(1);
  ASSERT_EQ(ListOf(canvas).quads.size(), 1u);
  // Nothing set a size or position, so the defaults show: 100x100 around the middle of the
  // 1080x1920 screen at (540, 960).
  ExpectRect(built->rectTransform().ScreenRect(), {490, 910, 100, 100}, "default rect in the middle");
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);

  Press({540, 960});
  // Destroyed between press and release, so the event system must let go of the held button; the
  // release may neither click it nor touch it.
  scene->DestroyImmediate(button);  // pressed, then gone
  Release({540, 960});
  scene->DestroyImmediate(built);
  Frames(1);
  // The canvas itself is still there and keeps its draw list; only the destroyed image's quad has
  // gone from it.
  EXPECT_TRUE(ListOf(canvas).quads.empty());
  KeptVector<RaycastResult> hits;
  EventSystem::current(*scene)->RaycastAll({540, 960}, hits);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(clicks, 1);
}

// ------------------------------------------------------------- sprites -----

TEST(SpritesTest, EveryIconExistsAndIsDrawn) {
  const SpriteAtlas& atlas = SpriteAtlas::Shared();
  // Four bytes per pixel. The coverage test below relies on this layout when it steps through the
  // pixels.
  ASSERT_EQ(atlas.pixels().size(), size_t(atlas.width()) * atlas.height() * 4);
  // Finds the sprite's pixels from its uv corner and marks those more than half opaque; the +3
  // picks the alpha byte. The atlas is captured by reference, so a call after registering an icon
  // reads the pixels as they are then.
  const auto coverage = [&](const Sprite& s) {
    std::vector<bool> mask;
    const int x0 = int(s.uvMin.x * atlas.width()), y0 = int(s.uvMin.y * atlas.height());
    for (int y = 0; y < int(s.size.y) - 1; ++y)
      for (int x = 0; x < int(s.size.x) - 1; ++x)
        mask.push_back(atlas.pixels()[(size_t(y0 + y) * atlas.width() + size_t(x0 + x)) * 4 + 3] > 127);
    return mask;
  };
  for (std::string_view name : Sprites::Names()) {
    const Sprite s = Sprites::Get(name);
    ASSERT_TRUE(s.valid()) << name;
    EXPECT_EQ(s.name(), name);
    EXPECT_GE(s.uvMin.x, 0);
    EXPECT_LE(s.uvMax.y, 1);
    const auto mask = coverage(s);
    const size_t covered = size_t(std::count(mask.begin(), mask.end(), true));
    // At least a twentieth of the area must be opaque, which catches an icon that has its place in
    // the atlas but was never painted.
    EXPECT_GT(covered, mask.size() / 20) << name << " is drawn";
  }
  // The engine's icons the game's screens ask for by name (the game registers its ores itself).
  for (const char* name : {"coin", "xp_star", "gear", "lock", "joystick_ring", "joystick_knob"})
    EXPECT_TRUE(Sprites::Get(name).valid()) << name;
  EXPECT_NE(Sprites::Get("panel").border, glm::vec4(0)) << "9-slice";

  // A registered icon joins the atlas; the engine's keep their place.
  const Sprite coin = Sprites::Get("coin");
  // Registered after the atlas has already been used, so this covers adding to an existing atlas
  // and not just filling a new one.
  Sprites::Register("test_square", [](IconPainter& p) {
    p.Fill([](glm::vec2 q) { return IconShapes::RoundedBox(q, {64, 64}, {40, 40}, 4); }, IconShapes::Hex(0x336699));
  });
  const Sprite square = Sprites::Get("test_square");
  ASSERT_TRUE(square.valid());
  EXPECT_EQ(square.name(), "test_square");
  // Sprites are held by value with their uv coordinates, so an icon that moved would leave every
  // copy taken earlier pointing at the wrong pixels.
  EXPECT_EQ(Sprites::Get("coin").uvMin, coin.uvMin);
  const auto mask = coverage(square);
  EXPECT_GT(size_t(std::count(mask.begin(), mask.end(), true)), mask.size() / 4);

  LogCapture log;
  EXPECT_FALSE(Sprites::Get("no such icon").valid());
  Sprites::Get("no such icon");
  // An unknown name gives an invalid sprite and a warning, but two requests log it only once, so a
  // screen asking every frame does not flood the log.
  EXPECT_EQ(log.Count(LogLevel::Warning, "no such icon"), 1);
}

}  // namespace
