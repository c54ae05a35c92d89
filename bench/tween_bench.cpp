// Cost of advancing running tweens: one scene frame with N endless tweens,
// reported per tween per frame (items = tweens advanced).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/scene.h"
#include "platform/tween.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Plain values: the library's own cost plus one callback that stores the value.
void BM_FloatTweens(benchmark::State& state) {
  const int n = int(state.range(0));
  Scene scene;
  std::vector<float> values(size_t(n), 0.f);
  for (int i = 0; i < n; ++i)
    Tweens::Float(0, 1, 0.5f + 0.0001f * float(i), [&out = values[size_t(i)]](float v) {
      out = v;
    }).SetLoops(kInfiniteLoops, LoopType::Yoyo);
  scene.Step(kFrame);
  for (auto _ : state) scene.Step(kFrame);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloatTweens)->Arg(1000)->Arg(10000);

// Local positions of root objects: the common case of moving things.
void BM_LocalMoveTweens(benchmark::State& state) {
  const int n = int(state.range(0));
  Scene scene;
  for (int i = 0; i < n; ++i) {
    GameObject* go = scene.CreateGameObject("t");
    Tweens::LocalMove(go->transform(), {1, 2, 3}, 0.5f + 0.0001f * float(i))
        .SetEase(Ease::InOutQuad)
        .SetLoops(kInfiniteLoops, LoopType::Yoyo);
  }
  scene.Step(kFrame);
  for (auto _ : state) scene.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LocalMoveTweens)->Arg(10000);

// Sequences of two scale tweens each: items count the sequences.
void BM_Sequences(benchmark::State& state) {
  const int n = int(state.range(0));
  Scene scene;
  for (int i = 0; i < n; ++i) {
    Transform& t = scene.CreateGameObject("s")->transform();
    Tweens::Sequence()
        .Append(Tweens::Scale(t, 1.3f, 0.6f))
        .Append(Tweens::Scale(t, 1.f, 0.3f))
        .SetLoops(kInfiniteLoops);
  }
  scene.Step(kFrame);
  for (auto _ : state) scene.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Sequences)->Arg(10000);

// An empty scene's frame, to subtract from the above.
void BM_EmptyFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Step(kFrame);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
BENCHMARK_MAIN();
