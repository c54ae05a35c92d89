// One save of a world with 10,000 saved entities, each with a listener that
// writes 4 values (a float, an int, a bool and a float, like a construction
// site's record): the main-thread part (gather: fix the document, every
// listener writes its values) and the background part (the document to JSON
// text), beside nlohmann::json::dump of the same document.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "persistence/Guid.h"
#include "persistence/SaveData.h"
#include "persistence/SaveImplementation.h"
#include "persistence/SaveManager.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/prefs.h"
#include "platform/scene.h"

#include "support/AllocationCounter.h"
using testing_support::g_allocations;

namespace {

constexpr int kEntities = 10000;

class SiteListener : public platform::Component, public oreworks::ISavedEntityListener {
 public:
  // Signs up with the manager for SaveData, the same document type that BenchSave gathers, so the
  // save object needs no list of sites.
  void Awake() override { oreworks::SaveManager<oreworks::SaveData>::AddListener(this); }
  void GetSaveState(oreworks::SavedEntityData& record) override {
    record.SetValue("build_currency_money_ammount", paid);
    record.SetValue("current_state", state);
    record.SetValue("unlocked", unlocked);
    record.SetValue("build_paid", progress);
  }
  // Left empty so that loading keeps the fields. World assigns them before it calls Load, and they
  // have to survive until Gather writes them.
  void SetSaveState(oreworks::SavedEntityData&) override {}
  float paid = 0;
  int state = 0;
  bool unlocked = false;
  float progress = 0;
};

// Runs the gather steps of a save on a document of its own (the manager's
// own document is private to it).
class BenchSave : public oreworks::SaveImplementation {
 public:
  void Gather() {
    auto& document = SavedDocument();
    // The document pointer starts out null, so FixData has to run before the dereference on the
    // next line. Load follows the same order.
    FixData(document);
    OnSaveData(*document);
  }
  // Returns the pointer itself by reference, so Gather and the serialising benchmarks all work on
  // the one document held here.
  std::shared_ptr<oreworks::SaveData>& SavedDocument() { return document_; }
  void Load() {
    FixData(document_);
    OnLoadData(*document_);
  }

 private:
  std::shared_ptr<oreworks::SaveData> document_;
};

struct World {
  // The member order matters: the scene is built from prefs.get(), and since members are destroyed
  // in reverse, the preferences outlive it.
  std::unique_ptr<platform::Prefs> prefs = platform::Prefs::InMemory();
  std::unique_ptr<platform::Scene> scene = std::make_unique<platform::Scene>(prefs.get());
  BenchSave* save = nullptr;

  World() {
    scene->Build([&](platform::Scene& s) {
      save = s.CreateGameObject("Save")->AddComponent<BenchSave>();
      for (int i = 0; i < kEntities; ++i) {
        platform::GameObject* site = s.CreateGameObject("site");
        // A fresh id per site keeps the records apart, giving one record for each entity.
        site->AddComponent<oreworks::SavedEntityImplementation>(oreworks::NewGuid());
        auto* l = site->AddComponent<SiteListener>();
        // Varies the values from site to site: site 7 gets paid 9.59, state 1, unlocked false and
        // progress 1.
        l->paid = float(i) * 1.37f;
        l->state = i % 2;
        l->unlocked = i % 3 == 0;
        l->progress = float(i) / 7.f;
      }
    });
    // Load comes first so that the document exists, then one gather fills it. The serialising
    // benchmarks therefore have data even when BM_SaveGather is filtered out, and BM_SaveGather
    // times a repeated save, not the first one.
    save->Load();
    save->Gather();
  }
};

// Built on the first call and shared by the benchmarks that call it. They call it before their
// timed loops, so the set-up is not measured.
World& TheWorld() {
  static World world;
  return world;
}

nlohmann::json ToNlohmann(const oreworks::SaveData& document) {
  nlohmann::json entities = nlohmann::json::object();
  for (const auto& [id, record] : document.entities) {
    // Starts as an object so that a record without values becomes {} and not null.
    nlohmann::json data = nlohmann::json::object();
    // The visitor is called with the value's actual type, so a bool becomes a JSON bool and a
    // number a JSON number.
    for (const auto& [key, value] : record->data) std::visit([&](auto v) { data[key] = v; }, value);
    entities[id] = {{"id", nullptr}, {"data", std::move(data)}};
  }
  return {{"entities", std::move(entities)}};
}

void BM_SaveGather(benchmark::State& state) {
  World& world = TheWorld();
  const long before = g_allocations.load();
  for (auto _ : state) {
    world.save->Gather();
    // Gather returns nothing to hold on to, so this makes the compiler treat its writes to memory
    // as needed.
    benchmark::ClobberMemory();
  }
  state.counters["allocs/iter"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SaveGather)->Unit(benchmark::kMicrosecond);

void BM_SaveSerialise_Ours(benchmark::State& state) {
  World& world = TheWorld();
  const oreworks::SaveData& document = *world.save->SavedDocument();
  size_t bytes = 0;
  for (auto _ : state) {
    // Passes the length of the previous text, which is 0 on the first iteration.
    std::string text = oreworks::SaveManager<oreworks::SaveData>::ToJson(&document, bytes);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SaveSerialise_Ours)->Unit(benchmark::kMicrosecond);

void BM_SaveSerialise_Baseline(benchmark::State& state) {
  World& world = TheWorld();
  // The conversion happens once, outside the loop, so only dump is timed.
  const nlohmann::json json = ToNlohmann(*world.save->SavedDocument());
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = json.dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SaveSerialise_Baseline)->Unit(benchmark::kMicrosecond);

// Reading a stored document of 13,000 / 65,000 / 130,000 records at start:
// time per record must stay flat as the count grows.
void BM_SaveRead(benchmark::State& state) {
  oreworks::SaveData document;
  for (long i = 0; i < state.range(0); ++i) {
    auto record = std::make_unique<oreworks::SavedEntityData>();
    record->SetValue("unlocked", true);
    record->SetValue("build_paid", float(i));
    // Every record gets a new id, so the document holds as many records as the argument says.
    document.entities.InsertOrAssign(oreworks::NewGuid(), std::move(record));
  }
  const std::string text = oreworks::SaveManager<oreworks::SaveData>::ToJson(&document);
  for (auto _ : state) {
    // The result is destroyed at the end of each iteration, so the time covers freeing the
    // document as well as parsing it.
    auto read = oreworks::SaveManager<oreworks::SaveData>::FromJson(text);
    benchmark::DoNotOptimize(read.get());
  }
  state.counters["bytes"] = double(text.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The counts stand at 1, 5 and 10 times the first. With a flat cost per record the items per
// second stay level; a quadratic cost would cut them to about a tenth at 130,000.
BENCHMARK(BM_SaveRead)->Arg(13000)->Arg(65000)->Arg(130000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
