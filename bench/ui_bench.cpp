// Cost of the UI per element: the frame's layout pass plus draw lists for a
// HUD-like canvas, and the "is the pointer over the UI" query that the
// joystick and the tap detector ask twice a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using namespace platform;

// A canvas with a fitted vertical list of `rows` buttons, each an image with
// a label, and as many loose icons. Returns the number of elements.
int BuildHud(Scene& scene, int rows) {
  int elements = 0;
  GameObject* canvasObject = scene.CreateGameObject("Canvas");
  canvasObject->SetLayer(Layers::NameToLayer("UI"));
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<CanvasScaler>();
  scene.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* list = scene.CreateGameObject("List", &canvasObject->transform());
  RectTransform& listRect = RectTransform::Of(*list);
  listRect.SetAnchors({0, 1}, {0, 1});
  listRect.SetPivot({0, 1});
  listRect.SetSizeDelta({600, 10});
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  group->m_Spacing = 8;
  list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < rows; ++i) {
    GameObject* row = scene.CreateGameObject("Row", &list->transform());
    row->AddComponent<Image>()->sprite = Sprites::Get("button");
    row->AddComponent<Button>();
    row->AddComponent<LayoutElement>()->m_PreferredHeight = 80;
    GameObject* label = scene.CreateGameObject("Label", &row->transform());
    RectTransform::Of(*label).Stretch(10, 0, 10, 0);
    auto* text = label->AddComponent<Text>();
    text->SetText("Row " + std::to_string(i) + " 1.5K");
    text->alignment = TextAnchor::MiddleLeft;
    GameObject* icon = scene.CreateGameObject("Icon", &canvasObject->transform());
    RectTransform& iconRect = RectTransform::Of(*icon);
    iconRect.SetAnchoredPosition({float(i % 10) * 90.f - 450.f, float(i / 10) * 90.f});
    iconRect.SetSizeDelta({80, 80});
    icon->AddComponent<Image>()->sprite = Sprites::Get(i % 2 ? "coin" : "coal");
    elements += 3;
  }
  return elements;
}

void BM_UiFrame(benchmark::State& state) {
  auto prefs = Prefs::InMemory();
  Scene scene(prefs.get());
  int elements = 0;
  scene.Build([&](Scene& s) { elements = BuildHud(s, int(state.range(0))); });
  UISystem& ui = scene.GetSystem<UISystem>();
  for (int i = 0; i < 3; ++i) {
    scene.Step(1.f / 60.f);
    ui.DrawLists();
  }
  for (auto _ : state) {
    scene.Step(1.f / 60.f);
    benchmark::DoNotOptimize(ui.DrawLists().data());
  }
  state.SetItemsProcessed(state.iterations() * elements);
}

// The layout pass alone (a headless frame builds no draw lists) over the
// same HUD: unchanged (mode 0), one row's label changing every frame (1),
// and everything laid out every frame as the engine used to (2).
void BM_UiLayout(benchmark::State& state) {
  auto prefs = Prefs::InMemory();
  Scene scene(prefs.get());
  int elements = 0;
  scene.Build([&](Scene& s) { elements = BuildHud(s, int(state.range(0))); });
  const int mode = int(state.range(1));
  UISystem& ui = scene.GetSystem<UISystem>();
  ui.layoutEverything = mode == 2;
  Text* label = scene.FindObjectsOfType<Text>().front();
  for (int i = 0; i < 3; ++i) scene.Step(1.f / 60.f);
  const UISystem::LayoutWork before = ui.layoutWork();
  bool odd = false;
  for (auto _ : state) {
    if (mode == 1) label->SetText((odd = !odd) ? "Row 0 1.6K" : "Row 0 1.5K");
    scene.Step(1.f / 60.f);
  }
  state.counters["rects/frame"] = double(ui.layoutWork().rects - before.rects) / double(state.iterations());
  state.counters["rebuilds/frame"] = double(ui.layoutWork().rebuilds - before.rebuilds) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * elements);
}

void BM_PointOverUI(benchmark::State& state) {
  auto prefs = Prefs::InMemory();
  Scene scene(prefs.get());
  int elements = 0;
  scene.Build([&](Scene& s) { elements = BuildHud(s, int(state.range(0))); });
  scene.Step(1.f / 60.f);
  EventSystem* events = EventSystem::current(scene);
  const LayerMask ui = LayerMask::Of({"UI"});
  for (auto _ : state) benchmark::DoNotOptimize(events->IsPointOverUI({300, 1800}, ui));
  state.SetItemsProcessed(state.iterations() * elements);
}

}  // namespace

BENCHMARK(BM_UiFrame)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_UiLayout)->ArgsProduct({{10, 50, 200}, {0, 1, 2}});
BENCHMARK(BM_PointOverUI)->Arg(10)->Arg(50)->Arg(200);
BENCHMARK_MAIN();
