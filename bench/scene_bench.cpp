// Frame cost of the scene runtime per component, beside a plain loop of
// virtual calls over the same objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

class Empty : public platform::Component {
 public:
  void Update() override { benchmark::DoNotOptimize(this); }
};

// A scene of n objects with one component each; Step runs input, fixed
// steps, Update, routines, systems and the end of frame.
void BM_SceneStep_Ours(benchmark::State& state) {
  const int n = int(state.range(0));
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  scene.Build([n](platform::Scene& s) {
    for (int i = 0; i < n; ++i) s.CreateGameObject("o")->AddComponent<Empty>();
  });
  scene.Step(1.f / 60.f);
  for (auto _ : state) scene.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
}

// The same components, called through a plain loop of virtual calls.
void BM_SceneStep_Baseline(benchmark::State& state) {
  const int n = int(state.range(0));
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  scene.Build([n](platform::Scene& s) {
    for (int i = 0; i < n; ++i) s.CreateGameObject("o")->AddComponent<Empty>();
  });
  std::vector<platform::Component*> list;
  for (Empty* e : scene.FindObjectsOfType<Empty>()) list.push_back(e);
  for (auto _ : state)
    for (platform::Component* c : list) c->Update();
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_SceneStep_Ours)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SceneStep_Baseline)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_MAIN();
