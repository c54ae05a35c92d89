// Boxes that size a rect to its content, and the two-column form.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/SceneFixture.h"
#include "ui/FormLayoutGroup.h"
#include "ui/HorizontalBox.h"
#include "ui/VerticalBox.h"

using namespace oreworks;
using namespace platform;
using testing_support::SceneFixture;

namespace {

// Tests build rects under the canvas with Child and give them content with Prefers. Nothing is
// resized until Frames lets a layout pass run.
class LayoutElementsTest : public SceneFixture {
 protected:
  // The reference is taken from the scene of the base fixture, so it is good only as long as that
  // scene lives.
  LayoutElementsTest() : ui(scene->GetSystem<UISystem>()) {
    ui.screen = {1080, 1920, 420};
    GameObject* go = Create("Canvas");
    canvas = go->AddComponent<Canvas>();
  }
  // With the anchors left as created, the size delta is the size itself. The tests rely on this
  // when they expect an axis to keep its 100 or 70.
  RectTransform& Child(Transform& parent, const char* name, glm::vec2 size) {
    GameObject* go = Create(name, &parent);
    RectTransform& r = RectTransform::Of(*go);
    r.SetSizeDelta(size);
    return r;
  }
  // A fixed preferred size, as a text or an image would report.
  LayoutElement* Prefers(RectTransform& r, float width, float height) {
    auto* e = r.gameObject().AddComponent<LayoutElement>();
    e->m_PreferredWidth = width;
    e->m_PreferredHeight = height;
    // The box reports priority 0 as well, so neither of the two hides the other when the layout
    // system asks both.
    e->m_LayoutPriority = 0;
    return e;
  }
  UISystem& ui;
  Canvas* canvas = nullptr;
};

TEST_F(LayoutElementsTest, BoxesTakeThePreferredSizeOfTheOtherElementsOnTheirAxisOnly) {
  RectTransform& h = Child(canvas->transform(), "H", {100, 70});
  Prefers(h, 240, 90);
  auto* hbox = h.gameObject().AddComponent<HorizontalBox>();
  RectTransform& v = Child(canvas->transform(), "V", {100, 70});
  Prefers(v, 240, 90);
  v.gameObject().AddComponent<VerticalBox>();
  Frames(1);
  // Both rects prefer 240 by 90, so the axis a box leaves alone shows up: H takes 240 but keeps
  // its height of 70, V takes 90 but keeps its width of 100.
  EXPECT_EQ(h.size(), glm::vec2(240, 70));
  EXPECT_EQ(v.size(), glm::vec2(100, 90));
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(h), 240) << "the box reports 0 and changes nothing";
  EXPECT_EQ(hbox->preferredWidth(), 0);
  EXPECT_EQ(hbox->minHeight(), 0);
  EXPECT_EQ(hbox->flexibleWidth(), 0);
  EXPECT_EQ(hbox->layoutPriority(), 0);
}

TEST_F(LayoutElementsTest, ABoxFollowsItsContentWhenAskedAndStopsDrivingWhenDisabled) {
  RectTransform& h = Child(canvas->transform(), "H", {100, 70});
  LayoutElement* content = Prefers(h, 240, 90);
  auto* box = h.gameObject().AddComponent<HorizontalBox>();
  Frames(1);
  content->m_PreferredWidth = 300;
  // The field above is written directly, so the test asks for the rebuild itself.
  LayoutRebuilder::MarkLayoutForRebuild(h);
  Frames(1);
  EXPECT_EQ(h.size().x, 300);
  EXPECT_NE(h.drivenProperties(), 0u);
  box->SetEnabled(false);
  content->m_PreferredWidth = 500;
  Frames(2);
  // The width stays at 300, the last value the box wrote. It goes neither to the new 500 nor back
  // to the 100 the rect began with.
  EXPECT_EQ(h.size().x, 300) << "a disabled box drives nothing";
}

// An element whose preferred width always exceeds its own width by 1: a box
// on it may only resize it once per rebuild, never chase it round after round.
class GreedyElement : public UIBehaviour, public ILayoutElement {
 public:
  int reads = 0;
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return -1; }
  float preferredWidth() const override {
    // The interface makes this method const, so the counter is raised through a cast. Counting
    // reads shows a rebuild even if the width came out the same.
    ++const_cast<GreedyElement*>(this)->reads;
    return rectTransform().size().x + 1;
  }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return -1; }
  float preferredHeight() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }
};

TEST_F(LayoutElementsTest, ABoxThatResizesInsideItsOwnPassDoesNotLoop) {
  RectTransform& h = Child(canvas->transform(), "H", {100, 70});
  auto* greedy = h.gameObject().AddComponent<GreedyElement>();
  h.gameObject().AddComponent<HorizontalBox>();
  Frames(1);
  // The exact width after the first pass is left open; what matters is that it stops changing. If
  // the box's own resize asked for a rebuild, the width would grow by 1 each time.
  const float afterFirst = h.size().x;
  greedy->reads = 0;
  Frames(10);
  EXPECT_EQ(h.size().x, afterFirst) << "no rebuild asked by the box's own resize";
  EXPECT_EQ(greedy->reads, 0);
}

// The rows follow from the children, two to a row and rounded up: 3 children need 2 rows.
struct FormCase {
  int children;
  int rows;
};

class FormLayoutTest : public LayoutElementsTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormLayoutTest, LabelsAndValuesFillTwoColumnsRowByRow) {
  const FormCase c = GetParam();
  RectTransform& form = Child(canvas->transform(), "Form", {500, 300});
  // Anchoring to a single point keeps the form at 500 by 300, the width the expected columns are
  // worked out from.
  form.SetAnchors({0, 1}, {0, 1});
  form.SetPivot({0, 1});
  auto* group = form.gameObject().AddComponent<FormLayoutGroup>();
  group->m_Padding = {10, 10, 10, 10};
  group->verticalGap = 8;
  std::vector<RectTransform*> kids;
  for (int i = 0; i < c.children; ++i) {
    RectTransform& kid = Child(form.transform(), "Cell", {50, 40});
    // Only the height of 40 is a real wish; the width is left to the column.
    Prefers(kid, -1, 40);
    kids.push_back(&kid);
  }
  Frames(2);
  for (int k = 0; k < c.children; ++k) {
    const RectTransform& kid = *kids[size_t(k)];
    // Offsets of the child's rect from the form's top-left corner.
    glm::vec3 corners[4], formCorners[4];
    kid.GetWorldCorners(corners);
    form.GetWorldCorners(formCorners);
    const float x = corners[0].x - formCorners[0].x;
    // Corner 0 is bottom left and corner 2 top right, and y grows upwards, so the distance from
    // the top is the form's y minus the child's.
    const float top = formCorners[2].y - corners[2].y;
    const bool label = k % 2 == 0;
    // The padding leaves 500 - 20 = 480. The label takes 144 of it (30%), the value 288 (60%), and
    // the 48 between them puts the value at 10 + 144 + 48 = 202.
    EXPECT_NEAR(x, label ? 10 : 202, 1e-3) << "child " << k;
    EXPECT_NEAR(kid.size().x, label ? 144 : 288, 1e-3) << "child " << k;
    // Integer division gives the row, and rows are 40 + 8 = 48 apart: child 5 is in row 2, at 10 +
    // 96 = 106.
    EXPECT_NEAR(top, 10 + (k / 2) * 48, 1e-3) << "child " << k;
    EXPECT_NEAR(kid.size().y, 40, 1e-3) << "child " << k;
  }
  // Gaps count only between rows: one row gives 20 + 40 = 60, two give 20 + 80 + 8 = 108.
  EXPECT_NEAR(LayoutUtility::GetPreferredHeight(form), 20 + c.rows * 40 + 8 * (c.rows - 1), 1e-3);
  EXPECT_NEAR(LayoutUtility::GetMinHeight(form), LayoutUtility::GetPreferredHeight(form), 1e-3);
}

// 3 and 1 children leave the last row with a label and no value, and that row must still count in
// full.
INSTANTIATE_TEST_SUITE_P(Children, FormLayoutTest,
                         ::testing::Values(FormCase{4, 2}, FormCase{3, 2}, FormCase{1, 1}, FormCase{6, 3}));

}  // namespace
