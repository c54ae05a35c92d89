#pragma once
// OrderedMap<V>: a map from text to V that keeps its keys in the order they
// were first added. Replacing a value keeps its key's place; keys are never
// removed (the save document only grows).
//
// Small maps (a record's few keys) are searched linearly; once a map holds
// more than kIndexThreshold keys (the document's thousands of records) a hash
// index is built and kept up to date, so look-ups stay O(1).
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
#include <unordered_map>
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
    if (count > kIndexThreshold) index_.reserve(count);
  }

 private:
  static constexpr size_t kMissing = ~size_t{0};
  struct Hash {
    using is_transparent = void;  // look-ups by string_view build no std::string
    size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
  };

  size_t IndexOf(std::string_view key) const {
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? kMissing : it->second;
    }
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return i;
    return kMissing;
  }

  V& Append(std::string_view key, V value) {
    entries_.emplace_back(std::string(key), std::move(value));
    if (!index_.empty()) {
      index_.emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() > kIndexThreshold) {
      for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }
    return entries_.back().second;
  }

  std::vector<Entry> entries_;
  // Key → position in entries_; empty while the map is small. Owns copies of
  // the keys, since an entry's own string moves when the vector grows.
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace oreworks
