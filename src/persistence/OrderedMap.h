#pragma once
// OrderedMap<V>: a map from text to V that keeps its keys in the order they
// were first added. Replacing a value keeps its key's place; keys are never
// removed (the save document only grows).
//
// Small maps (a record's few keys) are searched linearly; once a map holds
// more than kIndexThreshold keys (the document's thousands of records) a flat
// hash index is built and kept up to date, so look-ups stay O(1) at about
// two cache misses each.
//
// Entries live in a vector: a pointer or reference to a value is valid until
// the next insertion of a new key. Hold values that must stay put (records)
// by unique_ptr. Not thread-safe; readers on other threads need the owner to
// guarantee that nobody writes meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oreworks {

template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;
  static constexpr size_t kIndexThreshold = 16;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }

  V* Find(std::string_view key) {
    const size_t at = IndexOf(key);
    return at == kMissing ? nullptr : &entries_[at].second;
  }
  const V* Find(std::string_view key) const { return const_cast<OrderedMap*>(this)->Find(key); }
  bool Contains(std::string_view key) const { return IndexOf(key) != kMissing; }

  // The value under `key`, added at the end (value-initialised) when missing.
  V& operator[](std::string_view key) {
    const size_t at = IndexOf(key);
    if (at != kMissing) return entries_[at].second;
    return Append(key, V{});
  }

  // Replaces the value under `key` in place, or appends the key with `value`.
  V& InsertOrAssign(std::string_view key, V value) {
    const size_t at = IndexOf(key);
    if (at != kMissing) return entries_[at].second = std::move(value);
    return Append(key, std::move(value));
  }

  void Reserve(size_t count) {
    entries_.reserve(count);
    if (count > kIndexThreshold) {
      for (size_t i = hashes_.size(); i < entries_.size(); ++i) hashes_.push_back(HashOf(entries_[i].first));
      hashes_.reserve(count);
      if (slots_.size() < SlotsFor(count)) Rehash(SlotsFor(count));
    }
  }

 private:
  static constexpr size_t kMissing = ~size_t{0};

  static size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
  // Open addressing at a load of at most one half.
  static size_t SlotsFor(size_t count) {
    size_t n = 64;
    while (n < 2 * count) n *= 2;
    return n;
  }

  size_t IndexOf(std::string_view key) const {
    if (slots_.empty()) {
      for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
      return kMissing;
    }
    const size_t hash = HashOf(key);
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
      const uint32_t slot = slots_[s];
      if (slot == 0) return kMissing;
      if (hashes_[slot - 1] == hash && entries_[slot - 1].first == key) return slot - 1;
    }
  }

  V& Append(std::string_view key, V value) {
    entries_.emplace_back(std::string(key), std::move(value));
    if (!slots_.empty()) {
      hashes_.push_back(HashOf(key));
      if (2 * entries_.size() > slots_.size())
        Rehash(slots_.size() * 2);
      else
        Place(entries_.size() - 1);
    } else if (entries_.size() > kIndexThreshold) {
      for (size_t i = hashes_.size(); i < entries_.size(); ++i) hashes_.push_back(HashOf(entries_[i].first));
      Rehash(SlotsFor(entries_.size()));
    }
    return entries_.back().second;
  }

  void Rehash(size_t slotCount) {
    slots_.assign(slotCount, 0);
    for (size_t i = 0; i < hashes_.size(); ++i) Place(i);
  }

  void Place(size_t entry) {
    const size_t mask = slots_.size() - 1;
    size_t s = hashes_[entry] & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = uint32_t(entry + 1);
  }

  std::vector<Entry> entries_;
  // The index, empty while the map is small: slots hold an entry's position
  // + 1 (0 is free); hashes_[i] is the hash of entries_[i]'s key.
  std::vector<uint32_t> slots_;
  std::vector<size_t> hashes_;
};

}  // namespace oreworks
