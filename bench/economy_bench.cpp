// Frame cost of the idle economy: a scene of 1,000 economy entities that all
// validate and fire onInvalidate every frame, beside the same number of empty
// components (the scene's own dispatch cost). Also FormatCoins, which every
// label calls every frame. Both count heap allocations (the aim is none per
// frame, and none beyond the returned string per FormatCoins).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/Extensions.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "economy/ProductController.h"
#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"
#include "platform/scene.h"

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

using namespace IdleFramework;
using platform::Scene;

constexpr int kEntities = 1000;
constexpr int kGroupSize = 10;  // entities per group below

// One group of 10 entities wired like the game's: a currency; a level and a
// static modifier pricing a product; a base upgrade with two upgrades that
// inherit its level and price; one upgrade modifier per upgrade, the first
// feeding the game speed.
void BuildGroup(Scene& s, IdleManager& manager, int index) {
  const std::string tag = std::to_string(index);
  auto* currency = s.CreateGameObject("currency")->AddComponent<CurrencyController>();
  currency->id = "currency" + tag;
  currency->prefix = currency->id;
  currency->ammount = 1000;
  manager.currencies.emplace_back(currency);

  auto* level = s.CreateGameObject("level")->AddComponent<LevelModifierController>();
  auto* fixed = s.CreateGameObject("fixed")->AddComponent<StaticModifierController>();
  auto* product = s.CreateGameObject("product")->AddComponent<ProductController>();
  product->basePrice = 10;
  product->priceModifiers = {level, fixed};

  UpgradeController* base = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* upgrade = s.CreateGameObject("upgrade")->AddComponent<UpgradeController>();
    upgrade->prefix = "upgrade" + tag + "_" + std::to_string(i);
    upgrade->level = i;
    upgrade->basePrice = 100;
    upgrade->increaseMethod = IncreaseMethod::Percent;
    upgrade->priceIncrease = 0.15f;
    if (base) {
      upgrade->baseUpgrade = base;
      upgrade->inheritLevel = true;
      upgrade->inheritPrice = true;
    }
    auto* modifier = s.CreateGameObject("modifier")->AddComponent<UpgradeModifierController>();
    modifier->upgrade = upgrade;
    modifier->unlocksWithUpgrade = true;
    upgrade->modifiers = {modifier};
    if (!base) {
      base = upgrade;
      manager.speedMultipliers.emplace_back(modifier);
    }
  }
}

void BM_EconomyFrame_Ours(benchmark::State& state) {
  auto prefs = platform::Prefs::InMemory();
  Scene scene(prefs.get());
  scene.Build([](Scene& s) {
    auto* manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
    manager->prefix = "player";
    for (int g = 0; g < kEntities / kGroupSize; ++g) BuildGroup(s, *manager, g);
  });
  for (int i = 0; i < 3; ++i) scene.Step(1.f / 60.f);  // settle the chains, grow buffers
  const long before = g_allocations;
  for (auto _ : state) scene.Step(1.f / 60.f);
  state.counters["allocs/frame"] = benchmark::Counter(double(g_allocations - before) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kEntities);
}

// 1,000 currencies without links: the validation cycle alone, for comparison
// with the linked mix above (where products and upgrades validate again when
// their modifiers fire).
void BM_EconomyFrame_CurrenciesOnly(benchmark::State& state) {
  auto prefs = platform::Prefs::InMemory();
  Scene scene(prefs.get());
  scene.Build([](Scene& s) {
    auto* manager = s.CreateGameObject("manager")->AddComponent<IdleManager>();
    for (int i = 0; i < kEntities; ++i) {
      auto* currency = s.CreateGameObject("currency")->AddComponent<CurrencyController>();
      currency->ammount = float(i);
      manager->currencies.emplace_back(currency);
    }
  });
  scene.Step(1.f / 60.f);
  for (auto _ : state) scene.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

class Empty : public platform::Component {
 public:
  void Update() override { benchmark::DoNotOptimize(this); }
};

// The same number of components doing nothing: what the scene itself costs.
void BM_EconomyFrame_Baseline(benchmark::State& state) {
  auto prefs = platform::Prefs::InMemory();
  Scene scene(prefs.get());
  scene.Build([](Scene& s) {
    for (int i = 0; i < kEntities + 1; ++i) s.CreateGameObject("o")->AddComponent<Empty>();
  });
  scene.Step(1.f / 60.f);
  for (auto _ : state) scene.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FormatCoins(benchmark::State& state) {
  const std::vector<float> numbers = {0,       7,        1234.5f, 9999,         12345,   999999,
                                      1.23e6f, 12345678, 2e9f,    1.239999e12f, 3.3e18f, -20000};
  const long before = g_allocations;
  for (auto _ : state)
    for (float n : numbers) benchmark::DoNotOptimize(FormatCoins(n));
  state.counters["allocs/call"] =
      benchmark::Counter(double(g_allocations - before) / double(state.iterations() * numbers.size()));
  state.SetItemsProcessed(state.iterations() * int64_t(numbers.size()));
}

}  // namespace

BENCHMARK(BM_EconomyFrame_Ours);
BENCHMARK(BM_EconomyFrame_CurrenciesOnly);
BENCHMARK(BM_EconomyFrame_Baseline);
BENCHMARK(BM_FormatCoins);
BENCHMARK_MAIN();
