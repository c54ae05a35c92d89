// The in-memory side of the preference store: values, change tracking and the
// default file location. The SQLite file lives in prefs_sqlite.cpp.
#include "platform/prefs.h"

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// An environment variable that is set and not empty.
std::optional<std::filesystem::path> Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::filesystem::path(v);
}

// Falls back from HOME to the user database entry, then to the current directory, so the result is
// never empty. The passwd text belongs to the C library and is copied into the path on return.
std::filesystem::path HomeDir() {
  if (auto home = Env("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return ".";
}

}  // namespace

// Calls new directly because the constructor is private, out of reach of std::make_unique. store_
// stays null, which makes Flush skip the write and go straight to ForgetChanges.
std::unique_ptr<Prefs> Prefs::InMemory() { return std::unique_ptr<Prefs>(new Prefs()); }

std::filesystem::path Prefs::DefaultFile(const std::optional<std::filesystem::path>& dataDir) {
  if (dataDir) return *dataDir / "prefs.db";
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (auto xdg = Env("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "oreworks" / "prefs.db";
  return HomeDir() / ".local" / "share" / "oreworks" / "prefs.db";
}

const Prefs::Entry* Prefs::Find(std::string_view key) const {
  auto it = values_.find(key);
  // A tombstone counts as a miss, so the getters, FindString and HasKey need no check of their own
  // for deleted keys.
  if (it == values_.end() || it->second.type == Type::Deleted) return nullptr;
  return &it->second;
}

Prefs::Node& Prefs::Slot(std::string_view key) {
  auto it = values_.find(key);
  // A new entry starts as Type::Deleted, so the "same value" test in a setter cannot match it:
  // even SetInt(key, 0) on a new key is recorded as a change.
  if (it == values_.end()) it = values_.emplace(KeptString(key), Entry{}).first;
  return *it;
}

void Prefs::MarkDirty(Node& node) {
  // The flag keeps a node in dirty_ once: three sets of one key between flushes give one row
  // write, holding the last value.
  if (node.second.dirty) return;
  node.second.dirty = true;
  dirty_.push_back(&node);
}

int Prefs::GetInt(std::string_view key, int def) const {
  const Entry* e = Find(key);
  return e && e->type == Type::Int ? e->i : def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
  const Entry* e = Find(key);
  return e && e->type == Type::Float ? e->f : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
  const KeptString* s = FindString(key);
  return std::string(s ? std::string_view(*s) : def);
}

const KeptString* Prefs::FindString(std::string_view key) const {
  const Entry* e = Find(key);
  return e && e->type == Type::String ? &e->s : nullptr;
}

bool Prefs::HasKey(std::string_view key) const { return Find(key) != nullptr; }

Prefs::Snapshot Prefs::TakeSnapshot() const {
  Snapshot out;
  for (const auto& [key, entry] : values_) {
    Value v;
    switch (entry.type) {
      case Type::Deleted:
        // Continues the for loop, not the switch, so a tombstone never reaches the emplace_back
        // below.
        continue;
      case Type::Int:
        v.type = Value::Type::Int;
        v.i = entry.i;
        break;
      case Type::Float:
        v.type = Value::Type::Float;
        v.f = entry.f;
        break;
      case Type::String:
        v.type = Value::Type::String;
        v.s.assign(entry.s);
        break;
    }
    out.emplace_back(std::string(key), std::move(v));
  }
  // The hash map has no useful order; sorting makes equal stores give equal snapshots.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

void Prefs::Restore(const Snapshot& snapshot) {
  // Sets deletedAll_, so the next flush empties the table and writes the restored rows in the same
  // transaction. An empty snapshot therefore empties the store.
  DeleteAll();
  for (const auto& [key, v] : snapshot) {
    switch (v.type) {
      case Value::Type::Int:
        SetInt(key, v.i);
        break;
      case Value::Type::Float:
        SetFloat(key, v.f);
        break;
      case Value::Type::String:
        SetString(key, v.s);
        break;
    }
  }
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : values_)
    if (entry.type != Type::Deleted) keys.emplace_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

void Prefs::SetInt(std::string_view key, int v) {
  Node& node = Slot(key);
  Entry& e = node.second;
  // After DeleteKey the old number is still in e.i, but the type differs, so setting that same
  // number again brings the key back.
  if (e.type == Type::Int && e.i == v) return;
  if (e.type == Type::String) e.s = KeptString();  // give a large text's memory back
  e.type = Type::Int;
  e.i = v;
  MarkDirty(node);
}

void Prefs::SetFloat(std::string_view key, float v) {
  Node& node = Slot(key);
  Entry& e = node.second;
  // Compared as bits: NaN equals itself here, and -0.0 differs from 0.0.
  if (e.type == Type::Float && std::memcmp(&e.f, &v, sizeof v) == 0) return;
  if (e.type == Type::String) e.s = KeptString();
  e.type = Type::Float;
  e.f = v;
  MarkDirty(node);
}

void Prefs::SetString(std::string_view key, std::string_view v) {
  Node& node = Slot(key);
  Entry& e = node.second;
  if (e.type == Type::String && e.s == v) return;
  e.type = Type::String;
  e.s.assign(v);  // reuses the capacity the text already has
  MarkDirty(node);
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type == Type::Deleted) return;
  // Kept as a tombstone until the deletion is written, so Flush knows to delete the row.
  it->second.type = Type::Deleted;
  it->second.s = KeptString();
  // If the key was already listed it keeps its place; the flush looks at the type it has by then
  // and deletes the row instead of writing it.
  MarkDirty(*it);
}

void Prefs::DeleteAll() {
  // The whole table is cleared first at the next flush, so no tombstones are needed.
  dirty_.clear();
  // Frees the nodes dirty_ pointed to, so both must be emptied together. Keys set afterwards get
  // new nodes and are written after the table is cleared.
  values_.clear();
  deletedAll_ = true;
}

// Flush calls this only once the write has succeeded; after a failure the list, the tombstones and
// deletedAll_ must survive for the next attempt.
void Prefs::ForgetChanges() {
  ++writes_;
  for (Node* node : dirty_) {
    node->second.dirty = false;
    // Erasing frees the node, so its flag is reset first and the pointer left in dirty_ must not
    // be followed again before the clear below.
    if (node->second.type == Type::Deleted) values_.erase(values_.find(node->first));
  }
  dirty_.clear();
  deletedAll_ = false;
}

}  // namespace platform
