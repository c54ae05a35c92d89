#pragma once
// Event<Args...>: a list of listeners called synchronously in registration order.
//
// Adding or removing listeners while the event is being invoked is safe: a
// listener added during a call is not called by that call; one removed during
// a call is not called afterwards. Invoking does not allocate. To listen for
// as long as an object lives, hold an EventLink (event_link.h).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/kept_heap.h"

namespace platform {

using ListenerId = uint32_t;  // 0 is never handed out

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) {
    ListenerId id = ++nextId_;
    // While invoking, the vector must not reallocate under the running listener.
    (depth_ > 0 ? pending_ : entries_).push_back({id, std::move(listener)});
    return id;
  }

  void RemoveListener(ListenerId id) {
    std::erase_if(pending_, [id](const Entry& e) { return e.id == id; });
    for (auto& e : entries_)
      if (e.id == id) {
        e.id = 0;
        dead_ = true;
      }
    Compact();
  }

  void RemoveAllListeners() {
    pending_.clear();
    for (auto& e : entries_) e.id = 0;
    dead_ = !entries_.empty();
    Compact();
  }

  // Calls every listener registered before this call began, in order.
  void Invoke(Args... args) {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].id == 0) continue;
      // Copy-free call; the entry may be marked dead by the listener itself.
      entries_[i].fn(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  size_t ListenerCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.id != 0;
    return n + pending_.size();
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  void Compact() {
    if (depth_ > 0) return;
    if (dead_) std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    dead_ = false;
    if (pending_.empty()) return;
    for (auto& e : pending_) entries_.push_back(std::move(e));
    pending_.clear();
  }

  KeptVector<Entry> entries_;
  KeptVector<Entry> pending_;  // added during an invocation
  ListenerId nextId_ = 0;
  int depth_ = 0;
  bool dead_ = false;
};

}  // namespace platform
