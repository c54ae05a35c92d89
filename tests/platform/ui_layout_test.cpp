// The frame's layout pass visits only what changed. The same HUD-like tree is
// built in two scenes, one laying out only the rects marked dirty and one
// laying out everything every frame; each change is made to both, and every
// element must end up at the same place with the same size, after which
// the pass does nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// One scene with a small HUD in it, laid out in the mode passed to the constructor. Members are
// initialised in declaration order before the constructor body runs, so the pointers are already
// null and the vectors empty when Make fills them in.
struct Hud {
  explicit Hud(bool everything) {
    scene.SetRealtimeFollowsFrames(true);
    // Set before Build, so that the very first layout already runs in the chosen mode.
    ui.layoutEverything = everything;
    scene.Build([&](Scene&) { Make(); });
    // Lets the first layout settle. The tests read the work counters right after construction and
    // expect idle frames to add nothing, so no work may be left over from building.
    Frames(2);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Step(1.f / 60.f);
  }

  RectTransform& Element(Transform& parent, const char* name) {
    GameObject* go = scene.CreateGameObject(name, &parent);
    return RectTransform::Of(*go);
  }

  // A row of the list: an icon sized by a layout element, an icon sized by
  // its sprite and a label, laid out by its own horizontal group.
  GameObject* AddRow(const std::string& label) {
    // Each call appends one entry to rowSizes, rowGroups, freeIcons and labels, so one index means
    // the same row in all four. Rows 0 to 2 are visible, 3 is the hidden one, and a row added by a
    // change gets 4.
    RectTransform& row = Element(list->transform(), "Row");
    auto* size = row.gameObject().AddComponent<LayoutElement>();
    size->m_PreferredHeight = 80;
    rowSizes.push_back(size);
    auto* group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
    group->m_Spacing = 6;
    // Spare width is not shared out among the children, so a wider label or another sprite shows
    // up as changed sizes and positions in the row.
    group->m_ChildForceExpandWidth = false;
    rowGroups.push_back(group);
    RectTransform& icon = Element(row.transform(), "Icon");
    icon.gameObject().AddComponent<Image>()->sprite = Sprites::Get("coin");
    icon.gameObject().AddComponent<LayoutElement>()->m_PreferredWidth = 64;
    Image* free = Element(row.transform(), "Free").gameObject().AddComponent<Image>();
    free->sprite = Sprites::Get("button");
    freeIcons.push_back(free);
    Text* text = Element(row.transform(), "Label").gameObject().AddComponent<Text>();
    // Without wrapping a longer text asks for more width, not more lines, which exercises the
    // horizontal axis. The note and the caption cover the wrapping case.
    text->wrap = false;
    text->SetText(label);
    labels.push_back(text);
    return &row.gameObject();
  }

  void Make() {
    GameObject* c = scene.CreateGameObject("Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<CanvasScaler>();
    canvas = &c->transform();
    panel = &Element(*canvas, "Panel");
    panel->Stretch(20, 20, 20, 200);
    list = &Element(panel->transform(), "List");
    // Hung from the panel's top edge with the pivot at the top left, so the list grows downwards
    // when the fitter changes its height. The height of 10 set below is only a start value that
    // the fitter replaces.
    list->SetAnchors({0, 1}, {1, 1});
    list->SetPivot({0, 1});
    list->SetSizeDelta({-40, 10});
    listGroup = list->gameObject().AddComponent<VerticalLayoutGroup>();
    listGroup->m_Padding = {10, 10, 10, 10};
    listGroup->m_Spacing = 8;
    listGroup->m_ChildForceExpandHeight = false;
    list->gameObject().AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) AddRow("Row " + std::to_string(i) + " 1.5K");
    hidden = AddRow("Hidden");
    // The row stays in the tree but out of the layout until the "a child shown" change activates
    // it.
    hidden->SetActive(false);
    note = Element(list->transform(), "Note").gameObject().AddComponent<Text>();
    note->SetText("A note that wraps at the width of the list it sits in");
    badge = Element(panel->transform(), "Badge").gameObject().AddComponent<Text>();
    badge->rectTransform().SetAnchors({1, 1}, {1, 1});
    badge->rectTransform().SetPivot({1, 1});
    badge->SetText("x3");
    badgeFitter = badge->gameObject().AddComponent<ContentSizeFitter>();
    // Only the width is fitted here; the "a fitter's mode" change switches the vertical fit on
    // later.
    badgeFitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // Not in a group: a wrapping text across the panel, its height fitted.
    caption = Element(panel->transform(), "Caption").gameObject().AddComponent<Text>();
    caption->rectTransform().SetAnchors({0, 0}, {1, 0});
    caption->rectTransform().SetPivot({0.5f, 0});
    caption->SetText("A caption long enough to wrap onto a second line on a narrow screen");
    caption->gameObject().AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The corner belongs to no layout group and has no fitter. The cost test relies on that:
    // resizing it must sync the corner and its fill without rebuilding any group.
    corner = &Element(panel->transform(), "Corner");
    corner->SetAnchors({0, 0}, {0, 0});
    corner->SetSizeDelta({120, 60});
    corner->SetAnchoredPosition({100, 50});
    Element(corner->transform(), "Fill").Stretch(4, 4, 4, 4);
  }

  // The order of these three matters. The scene takes a raw pointer to the prefs and `ui` refers
  // into the scene, so each must be declared after what it uses; destruction in reverse order then
  // ends the scene before its prefs.
  std::unique_ptr<Prefs> prefs = Prefs::InMemory();
  Scene scene{prefs.get()};
  UISystem& ui = scene.GetSystem<UISystem>();
  Transform* canvas = nullptr;
  RectTransform* panel = nullptr;
  RectTransform* list = nullptr;
  RectTransform* corner = nullptr;
  VerticalLayoutGroup* listGroup = nullptr;
  std::vector<LayoutElement*> rowSizes;
  std::vector<HorizontalLayoutGroup*> rowGroups;
  std::vector<Image*> freeIcons;
  std::vector<Text*> labels;
  GameObject* hidden = nullptr;
  Text* note = nullptr;
  Text* badge = nullptr;
  ContentSizeFitter* badgeFitter = nullptr;
  Text* caption = nullptr;
};

// Every element's pivot on screen and size, read without syncing anything.
struct Placement {
  std::string name;
  glm::vec3 position;
  glm::vec2 size;
};

// Both scenes are built by the same code, so index i names the same element in both lists and the
// test can compare them pairwise. The values are copied, so a list taken before a change stays as
// it was.
std::vector<Placement> Placements(Hud& hud) {
  std::vector<Placement> out;
  for (RectTransform* rt : hud.canvas->gameObject().GetComponentsInChildren<RectTransform>(true))
    out.push_back({rt->gameObject().name(), rt->transform().position(), rt->rect().size()});
  return out;
}

// `apply` runs once on each of the two scenes, so it must reach everything through its argument
// and hold no pointer into either of them.
struct Change {
  const char* what;
  std::function<void(Hud&)> apply;
  bool visible = true;  // false: the layout puts it back
};

// Each change goes through the same steps: build both scenes, record the places, apply, run two
// frames, compare the scenes with each other, then with the state before, and finally check that
// further idle frames add no layout work.
TEST(DirtyLayout, EachChangeEndsWhereAFullLayoutDoesAndThenSettles) {
  const Change changes[] = {
      {"a label's text", [](Hud& h) { h.labels[0]->SetText("A much longer label than before 12.5M"); }},
      {"a wrapping text", [](Hud& h) { h.note->SetText("Short"); }},
      {"a font size", [](Hud& h) { h.labels[1]->fontSize = 64; }},
      {"a text's wrapping", [](Hud& h) { h.note->wrap = false; }},
      {"a preferred height", [](Hud& h) { h.rowSizes[2]->m_PreferredHeight = 130; }},
      {"a group's spacing", [](Hud& h) { h.listGroup->m_Spacing = 24; }},
      {"a group's padding",
       [](Hud& h) {
         // The order is left, right, top, bottom: the row's content moves in by 30 from the left
         // and 12 from the top.
         h.rowGroups[0]->m_Padding = {30, 0, 12, 0};
       }},
      {"a group's alignment", [](Hud& h) { h.rowGroups[1]->m_ChildAlignment = TextAnchor::MiddleRight; }},
      {"a sprite", [](Hud& h) { h.freeIcons[0]->sprite = Sprites::Get("white"); }},
      {"a size",
       [](Hud& h) {
         // The list becomes 300 narrower than the panel instead of 40, so rows lose 260 units and
         // the note may wrap differently. The height is set back to the start value, which the
         // fitter has to replace again.
         h.list->SetSizeDelta({-300, 10});
       }},
      {"anchors",
       [](Hud& h) {
         h.panel->SetAnchors({0, 0}, {0.6f, 1});
       }},
      {"a pivot",
       [](Hud& h) {
         // No size changes here, so the effect has to show in a pivot's position: the corner's own
         // or that of the fill stretched inside it.
         h.corner->SetPivot({1, 1});
       }},
      {"a laid-out child's position",
       [](Hud& h) {
         // The list's group decides where this row goes, so the layout must undo the move. That
         // makes it the one change expected to leave every element where it was.
         h.rowSizes[0]->rectTransform().SetAnchoredPosition({500, -700});
       },
       false},
      {"a child added", [](Hud& h) { h.AddRow("A new row"); }},
      {"a child removed", [](Hud& h) { h.scene.Destroy(&h.rowSizes[1]->gameObject()); }},
      {"a child hidden", [](Hud& h) { h.rowSizes[0]->gameObject().SetActive(false); }},
      {"a child shown", [](Hud& h) { h.hidden->SetActive(true); }},
      {"the order of children", [](Hud& h) { h.note->transform().SetSiblingIndex(0); }},
      {"a child moved to another parent", [](Hud& h) { h.labels[0]->transform().SetParent(&h.corner->transform()); }},
      {"a layout element disabled", [](Hud& h) { h.rowSizes[0]->SetEnabled(false); }},
      {"a child ignoring layout", [](Hud& h) { h.rowSizes[1]->m_IgnoreLayout = true; }},
      {"a fitter's mode", [](Hud& h) { h.badgeFitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize; }},
      {"a fitted text", [](Hud& h) { h.badge->SetText("x1234"); }},
      {"the screen resized",
       [](Hud& h) {
         // Plain fields are written and no call announces it, so the layout has to notice the new
         // screen by itself.
         h.ui.screen.width = 1920;
         h.ui.screen.height = 1080;
       }},
      {"the safe area", [](Hud& h) { h.ui.screen.safeInsets.top = 90; }},
  };
  for (const Change& change : changes) {
    // A fresh pair for every change keeps the changes from piling up, and no later change can meet
    // the pointer to a row that an earlier one destroyed.
    Hud dirty(false), full(true);
    ASSERT_EQ(Placements(dirty).size(), Placements(full).size());
    const auto before = Placements(dirty);
    change.apply(dirty);
    change.apply(full);
    dirty.Frames(2);  // a removed child goes at the end of the first
    full.Frames(2);
    const auto got = Placements(dirty), want = Placements(full);
    // Fatal, because the loop below indexes `want` with the size of `got`.
    ASSERT_EQ(got.size(), want.size()) << change.what;
    bool moved = false;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].position.x, want[i].position.x, 1e-3f) << change.what << ": " << got[i].name << " " << i;
      EXPECT_NEAR(got[i].position.y, want[i].position.y, 1e-3f) << change.what << ": " << got[i].name << " " << i;
      EXPECT_NEAR(got[i].size.x, want[i].size.x, 1e-3f) << change.what << ": " << got[i].name << " " << i;
      EXPECT_NEAR(got[i].size.y, want[i].size.y, 1e-3f) << change.what << ": " << got[i].name << " " << i;
      // Compared exactly, not within the tolerance, so the undone move must return to the very
      // same floats. The bound is needed when a row was added and `got` is longer than `before`;
      // the difference in count then already proves a visible change.
      if (i < before.size() && (before[i].position != got[i].position || before[i].size != got[i].size)) moved = true;
    }
    EXPECT_EQ(moved || got.size() != before.size(), change.visible) << change.what;
    // A copy, so it keeps the totals of this moment while the system's own counters run on.
    const UISystem::LayoutWork settled = dirty.ui.layoutWork();
    dirty.Frames(3);
    EXPECT_EQ(dirty.ui.layoutWork().rebuilds, settled.rebuilds) << change.what << ": laid out again unchanged";
    EXPECT_EQ(dirty.ui.layoutWork().rects, settled.rects) << change.what << ": laid out again unchanged";
  }
}

TEST(DirtyLayout, AnUnchangedTreeCostsTheLayoutNothingAndAChangeOnlyItsOwnLayout) {
  Hud hud(false);
  const UISystem::LayoutWork idle = hud.ui.layoutWork();
  hud.Frames(5);
  EXPECT_EQ(hud.ui.layoutWork().rebuilds, idle.rebuilds);
  EXPECT_EQ(hud.ui.layoutWork().rects, idle.rects);

  // The corner's size: its own subtree is synced, no layout group is rebuilt.
  hud.corner->SetSizeDelta({200, 80});
  hud.Frames(1);
  EXPECT_EQ(hud.ui.layoutWork().rebuilds, idle.rebuilds);
  EXPECT_GT(hud.ui.layoutWork().rects, idle.rects);
  // The tree has 24 rects: canvas, panel, list, four rows of four, note, badge, caption, corner
  // and fill. A limit of 10 leaves room above the two expected and still fails if the whole tree
  // is synced.
  EXPECT_LT(hud.ui.layoutWork().rects - idle.rects, 10u) << "the corner and its fill, not the whole canvas";
}

}  // namespace
