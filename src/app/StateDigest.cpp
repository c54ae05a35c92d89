#include "app/StateDigest.h"

#include <cstdio>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "platform/scene.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"

namespace oreworks::app {

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void Mix(uint64_t& h, std::string_view text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= kFnvPrime;
  }
}

// Short enough for the small-string buffer: no allocation.
std::string Number(double v) {
  char buffer[40];
  const int n = std::snprintf(buffer, sizeof buffer, "%.9g", v);
  return std::string(buffer, size_t(n));
}

void Rehash(StateDigest& d) {
  d.hash = kFnvOffset;
  for (const auto& [name, value] : d.values) {
    Mix(d.hash, name);
    Mix(d.hash, "=");
    Mix(d.hash, value);
    Mix(d.hash, ";");
  }
}

void EscapeInto(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
}

}  // namespace

// Sets entry `i` of the digest, growing the list when needed, without
// giving up the storage the entry already has.
class Writer {
 public:
  explicit Writer(StateDigest& d) : d_(d) {}
  std::string& Name() {
    if (n_ == d_.values.size()) d_.values.emplace_back();
    return d_.values[n_].first;
  }
  void Value(std::string_view value) { d_.values[n_++].second.assign(value); }
  void Set(std::string_view name, std::string_view value) {
    Name().assign(name);
    Value(value);
  }
  void Set(std::string_view prefix, std::string_view name, std::string_view value) {
    Name().assign(prefix).append(name);
    Value(value);
  }
  void Finish() { d_.values.resize(n_); }

 private:
  StateDigest& d_;
  size_t n_ = 0;
};

struct Scratch {
  std::vector<IdleFramework::UpgradeController*> upgrades;
  std::vector<TileController*> tiles;
  std::vector<BuildController*> sites;
  std::vector<StorageController*> storages;
  std::string text;
};

void DigestInto(platform::Scene& scene, StateDigest& d) {
  static Scratch scratch;  // main thread only
  Writer w(d);
  if (IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance()) {
    w.Set("level", Number(levels->CurrentLevel() + 1));  // as the HUD and the bot's report show it
    w.Set("xp", Number(levels->CurrentXp()));
    w.Set("level_up_waiting", levels->levelLocked ? "1" : "0");
    for (const auto& ref : levels->Currencies())
      if (const IdleFramework::CurrencyController* c = ref.Get()) w.Set("currency.", c->Id(), Number(c->Ammount()));
  }
  scratch.upgrades.clear();
  scene.FindObjectsOfType(scratch.upgrades, true);
  for (const IdleFramework::UpgradeController* u : scratch.upgrades) w.Set("upgrade.", u->Prefix(), Number(u->Level()));
  scratch.tiles.clear();
  scene.FindObjectsOfType(scratch.tiles, true);
  scratch.text.clear();
  int count = 0;
  for (const TileController* t : scratch.tiles) {
    scratch.text += t->Unlocked() ? '1' : '0';
    count += t->Unlocked();
  }
  w.Set("tiles_unlocked", Number(count));
  w.Set("tiles", scratch.text);
  // Construction sites in hierarchy order: what each has been paid, and whether it stands.
  scratch.sites.clear();
  scene.FindObjectsOfType(scratch.sites, true);
  for (const BuildController* site : scratch.sites) {
    const BuildableController* building = site->GetComponentInParent<BuildableController>(true);
    const bool ready = building && building->CurrentState() == BuildableController::State::Ready;
    w.Set("site.", site->gameObject().name(), Number(site->paid));
    w.Set("site_ready.", site->gameObject().name(), ready ? "1" : "0");
  }
  // Storages in hierarchy order: what each holds of every ore, and where each
  // of its workers is in its round and what it carries (hired or not is its upgrade's level).
  scratch.storages.clear();
  scene.FindObjectsOfType(scratch.storages, true);
  for (const StorageController* storage : scratch.storages) {
    const std::string& name = storage->gameObject().name();
    for (const std::string& ore : storage->currencies) {
      w.Name().assign("storage.").append(name).append(".").append(ore);
      w.Value(Number(storage->Held(ore)));
    }
    const WorkerController* workers[] = {storage->worker1.Get(), storage->worker2.Get(), storage->worker3.Get()};
    for (int k = 0; k < 3; ++k) {
      if (!workers[k]) continue;
      const char digit[2] = {char('1' + k), 0};
      w.Name().assign("worker.").append(name).append(".").append(digit);
      w.Value(Number(int(workers[k]->CurrentState())));
      w.Name().assign("worker_ore.").append(name).append(".").append(digit);
      w.Value(Number(workers[k]->ammount));
    }
  }
  w.Finish();
  Rehash(d);
}

StateDigest DigestOf(platform::Scene& scene) {
  StateDigest d;
  DigestInto(scene, d);
  return d;
}

StateDigest DigestFrom(std::vector<std::pair<std::string, std::string>> values) {
  StateDigest d;
  d.values = std::move(values);
  Rehash(d);
  return d;
}

std::string StateDigest::FirstDifference(const StateDigest& recorded) const {
  for (const auto& [name, was] : recorded.values) {
    const std::string* now = nullptr;
    for (const auto& [n, v] : values)
      if (n == name) now = &v;
    if (!now) return name + ": recorded " + was + ", missing in the replay";
    if (*now != was) return name + ": recorded " + was + ", replayed " + *now;
  }
  for (const auto& [name, value] : values) {
    bool found = false;
    for (const auto& [n, v] : recorded.values) found = found || n == name;
    if (!found) return name + ": not recorded, replayed " + value;
  }
  return {};
}

std::string StateDigest::ToJson() const {
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string out = "{\"hash\":\"";
  out += hex;
  out += "\",\"values\":{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += '"';
    EscapeInto(out, values[i].first);
    out += "\":\"";
    EscapeInto(out, values[i].second);
    out += '"';
  }
  out += "}}";
  return out;
}

}  // namespace oreworks::app
