#include "app/StateDigest.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "app/PrintedNumber.h"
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

struct FormattedNumber {
  double value = 0;
  bool set = false;  // the entry's text is this number's
};

// Which of the kinds the digest reads a component is, by its most derived
// type: a dynamic_cast per kind once per type, then one table look-up per
// component (a walk meets thousands of components of a few dozen types).
enum Kind : uint8_t { kUpgrade = 1, kTile = 2, kSite = 4, kStorage = 8 };

class KindTable {
 public:
  uint8_t Of(platform::Component& c) {
    const std::type_info* type = &typeid(c);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kBits);
    for (size_t probes = 0; probes < kSize; ++probes, i = (i + 1) & (kSize - 1)) {
      if (types_[i] == type) return kinds_[i];
      if (!types_[i]) {
        types_[i] = type;
        return kinds_[i] = Compute(c);
      }
    }
    return Compute(c);  // full (hundreds of types): answered without the table
  }

 private:
  static uint8_t Compute(platform::Component& c) {
    return uint8_t((dynamic_cast<IdleFramework::UpgradeController*>(&c) ? kUpgrade : 0) |
                   (dynamic_cast<TileController*>(&c) ? kTile : 0) | (dynamic_cast<BuildController*>(&c) ? kSite : 0) |
                   (dynamic_cast<StorageController*>(&c) ? kStorage : 0));
  }
  static constexpr int kBits = 9;
  static constexpr size_t kSize = size_t(1) << kBits;
  std::array<const std::type_info*, kSize> types_{};
  std::array<uint8_t, kSize> kinds_{};
};

}  // namespace

// What a digester keeps between digests: the components it reads, in
// hierarchy order, with the part of them each root of the scene and each
// child of a root gave (so that only what lies under a changed child is
// walked again), and the number each value was last formatted from.
struct StateDigester::Kept {
  struct Site {
    platform::Ref<BuildController> site;
    platform::Ref<BuildableController> building;  // null: a site of no building
  };
  using Sizes = std::array<size_t, 4>;
  struct Lists {
    std::vector<platform::Ref<IdleFramework::UpgradeController>> upgrades;
    std::vector<platform::Ref<TileController>> tiles;
    std::vector<Site> sites;
    std::vector<platform::Ref<StorageController>> storages;
    void Clear() {
      upgrades.clear();
      tiles.clear();
      sites.clear();
      storages.clear();
    }
    Sizes Count() const { return {upgrades.size(), tiles.size(), sites.size(), storages.size()}; }
    // Entries [from, to) of each list of `other`, appended.
    void Append(const Lists& other, const Sizes& from, const Sizes& to) {
      upgrades.insert(upgrades.end(), other.upgrades.begin() + long(from[0]), other.upgrades.begin() + long(to[0]));
      tiles.insert(tiles.end(), other.tiles.begin() + long(from[1]), other.tiles.begin() + long(to[1]));
      sites.insert(sites.end(), other.sites.begin() + long(from[2]), other.sites.begin() + long(to[2]));
      storages.insert(storages.end(), other.storages.begin() + long(from[3]), other.storages.begin() + long(to[3]));
    }
  };
  // What the subtree of one transform gave: entries [from, to) of each list.
  // A root's child counts them from where its root's start, so the parts of
  // the children of a root taken over are copied as they are.
  struct Part {
    const platform::Transform* node = nullptr;
    uint64_t version = 0;  // its subtreeVersion then
    Sizes from{}, to{};
    size_t childFrom = 0, childTo = 0;  // of a root: its children's parts in `children`
  };
  static Sizes Plus(const Sizes& a, const Sizes& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }
  static Sizes Minus(const Sizes& a, const Sizes& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]}; }
  const platform::Scene* scene = nullptr;
  uint64_t version = 0;  // the scene's HierarchyVersion when the lists were made
  Lists lists, next;
  std::vector<Part> roots, nextRoots, children, nextChildren;
  std::vector<FormattedNumber> numbers;  // by entry
  KindTable kinds;
  // The tiles' entries, read again only when the list of tiles or any tile
  // changed (TileController::Version counts every change of every tile).
  std::string tilesText;
  int tilesUnlocked = 0;
  uint64_t tilesSeen = 0;  // the Version they were read at; 0: to read

  // The part of `node` among parts[*cursor, end) (they keep the order of the
  // hierarchy, so it is never before the cursor), moving the cursor past it.
  static const Part* Find(const std::vector<Part>& parts, size_t* cursor, size_t end, const platform::Transform* node) {
    for (size_t i = *cursor; i < end; ++i)
      if (parts[i].node == node) {
        *cursor = i + 1;
        return &parts[i];
      }
    return nullptr;
  }
  void Own(const platform::GameObject& object, Lists& into) {
    for (const auto& owned : object.components()) {
      platform::Component* c = owned.get();
      if (c->IsDestroying()) continue;
      const uint8_t kind = kinds.Of(*c);
      if (!kind) continue;
      if (kind & kUpgrade) into.upgrades.emplace_back(dynamic_cast<IdleFramework::UpgradeController*>(c));
      if (kind & kTile) into.tiles.emplace_back(dynamic_cast<TileController*>(c));
      if (kind & kSite) {
        auto* site = dynamic_cast<BuildController*>(c);
        into.sites.push_back({site, site->GetComponentInParent<BuildableController>(true)});
      }
      if (kind & kStorage) into.storages.emplace_back(dynamic_cast<StorageController*>(c));
    }
  }
  void Walk(const platform::Transform& node, Lists& into) {
    Own(node.gameObject(), into);
    for (const platform::Transform* child : node.children()) Walk(*child, into);
  }
};

namespace {

// Sets entry after entry of the digest, keeping the storage each entry has;
// a number equal (bit for bit) to the one the entry was last written from
// is not formatted again.
class Writer {
 public:
  Writer(StateDigest& d, std::vector<FormattedNumber>& numbers) : d_(d), numbers_(numbers) {}
  std::string& Name() {
    if (n_ == d_.values.size()) d_.values.emplace_back();
    if (n_ == numbers_.size()) numbers_.emplace_back();
    return d_.values[n_].first;
  }
  void Text(std::string_view value) {
    numbers_[n_].set = false;
    d_.values[n_++].second.assign(value);
  }
  void Number(double v) {
    FormattedNumber& was = numbers_[n_];
    if (!was.set || std::memcmp(&was.value, &v, sizeof v) != 0) {
      char buffer[40];
      d_.values[n_].second.assign(buffer, PutNumber(buffer, buffer + sizeof buffer, v, 9));
      was.value = v;
      was.set = true;
    }
    ++n_;
  }
  template <class... Parts>
  void Number(double v, const Parts&... name) {
    std::string& text = Name();
    text.clear();
    (text.append(name), ...);
    Number(v);
  }
  void Finish() {
    d_.values.resize(n_);
    numbers_.resize(n_);
  }

 private:
  StateDigest& d_;
  std::vector<FormattedNumber>& numbers_;
  size_t n_ = 0;
};

template <class T>
bool AllLive(const std::vector<platform::Ref<T>>& refs) {
  for (const platform::Ref<T>& ref : refs)
    if (!ref.Get()) return false;
  return true;
}

}  // namespace

StateDigester::StateDigester() : kept_(std::make_unique<Kept>()) {}
StateDigester::~StateDigester() = default;

// The kept lists are this scene's as it stands: nothing in its hierarchy
// changed since they were made (and, to be sure, every one is still there).
bool StateDigester::Current(const platform::Scene& scene) const {
  const Kept& k = *kept_;
  if (k.scene != &scene || k.version != scene.HierarchyVersion()) return false;
  if (!AllLive(k.lists.upgrades) || !AllLive(k.lists.tiles) || !AllLive(k.lists.storages)) return false;
  for (const Kept::Site& s : k.lists.sites)
    if (!s.site.Get() || (!s.building.Id().IsNull() && !s.building.Get())) return false;
  return true;
}

// The lists again, in hierarchy order (inactive objects included). With
// `takeOver`, the part of a root or of a root's child whose subtree did not
// change since is taken over; everything else is walked, once for all the
// kinds the digest reads.
void StateDigester::Collect(platform::Scene& scene, bool takeOver) {
  Kept& k = *kept_;
  if (!takeOver) {
    k.roots.clear();
    k.children.clear();
  }
  k.scene = &scene;
  k.version = scene.HierarchyVersion();
  k.next.Clear();
  k.nextRoots.clear();
  k.nextChildren.clear();
  size_t cursor = 0;
  for (const platform::Transform* root : scene.roots()) {
    const Kept::Part* was = Kept::Find(k.roots, &cursor, k.roots.size(), root);
    Kept::Part part{root, root->subtreeVersion(), k.next.Count()};
    part.childFrom = k.nextChildren.size();
    if (was && was->version == part.version) {
      k.next.Append(k.lists, was->from, was->to);
      k.nextChildren.insert(k.nextChildren.end(), k.children.begin() + long(was->childFrom),
                            k.children.begin() + long(was->childTo));
    } else {
      k.Own(root->gameObject(), k.next);
      size_t childCursor = was ? was->childFrom : 0;
      const size_t childEnd = was ? was->childTo : 0;
      for (const platform::Transform* node : root->children()) {
        const Kept::Part* old = Kept::Find(k.children, &childCursor, childEnd, node);
        Kept::Part child{node, node->subtreeVersion(), Kept::Minus(k.next.Count(), part.from)};
        if (old && old->version == child.version) {
          k.next.Append(k.lists, Kept::Plus(was->from, old->from), Kept::Plus(was->from, old->to));
        } else {
          k.Walk(*node, k.next);
          ++walks_;
        }
        child.to = Kept::Minus(k.next.Count(), part.from);
        k.nextChildren.push_back(child);
      }
    }
    part.to = k.next.Count();
    part.childTo = k.nextChildren.size();
    k.nextRoots.push_back(part);
  }
  if (!takeOver || k.next.tiles != k.lists.tiles) k.tilesSeen = 0;
  std::swap(k.lists, k.next);
  std::swap(k.roots, k.nextRoots);
  std::swap(k.children, k.nextChildren);
}

const StateDigest& StateDigester::Take(platform::Scene& scene) {
  if (!Current(scene)) {
    Collect(scene, kept_->scene == &scene && kept_->version != scene.HierarchyVersion());
    // A part taken over that holds a component gone since: a transform made
    // where an earlier scene's stood. Everything walked again.
    if (!Current(scene)) Collect(scene, false);
  }
  Kept& k = *kept_;
  const Kept::Lists& lists = k.lists;
  Writer w(digest_, k.numbers);
  if (IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance()) {
    w.Number(levels->CurrentLevel() + 1, "level");  // as the HUD and the bot's report show it
    w.Number(levels->CurrentXp(), "xp");
    w.Name().assign("level_up_waiting");
    w.Text(levels->levelLocked ? "1" : "0");
    for (const auto& ref : levels->Currencies())
      if (const IdleFramework::CurrencyController* c = ref.Get()) w.Number(c->Ammount(), "currency.", c->Id());
  }
  for (const auto& u : lists.upgrades) w.Number(u.Get()->Level(), "upgrade.", u.Get()->Prefix());
  if (k.tilesSeen != TileController::Version()) {
    k.tilesText.clear();
    k.tilesUnlocked = 0;
    for (const auto& ref : lists.tiles) {
      const bool unlocked = ref.Get()->Unlocked();
      k.tilesText += unlocked ? '1' : '0';
      k.tilesUnlocked += unlocked;
    }
    k.tilesSeen = TileController::Version();
  }
  w.Number(k.tilesUnlocked, "tiles_unlocked");
  w.Name().assign("tiles");
  w.Text(k.tilesText);
  // Construction sites in hierarchy order: what each has been paid, and whether it stands.
  for (const Kept::Site& s : lists.sites) {
    const BuildController* site = s.site.Get();
    const BuildableController* building = s.building.Get();
    const bool ready = building && building->CurrentState() == BuildableController::State::Ready;
    const std::string& name = site->gameObject().name();
    w.Number(site->paid, "site.", name);
    w.Name().assign("site_ready.").append(name);
    w.Text(ready ? "1" : "0");
  }
  // Storages in hierarchy order: what each holds of every ore, and where each
  // of its workers is in its round and what it carries (hired or not is its upgrade's level).
  for (const auto& ref : lists.storages) {
    const StorageController* storage = ref.Get();
    const std::string& name = storage->gameObject().name();
    for (const std::string& ore : storage->currencies) w.Number(storage->Held(ore), "storage.", name, ".", ore);
    const WorkerController* workers[] = {storage->worker1.Get(), storage->worker2.Get(), storage->worker3.Get()};
    static constexpr std::string_view kDigits[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
      if (!workers[i]) continue;
      w.Number(int(workers[i]->CurrentState()), "worker.", name, ".", kDigits[i]);
      w.Number(workers[i]->ammount, "worker_ore.", name, ".", kDigits[i]);
    }
  }
  w.Finish();
  Rehash(digest_);
  return digest_;
}

StateDigest DigestOf(platform::Scene& scene) {
  StateDigester digester;
  return digester.Take(scene);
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
