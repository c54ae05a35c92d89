#pragma once
// EventLink: one listener on an event that another scene component owns.
//
// platform::Connection needs its event to outlive it. Economy entities link
// to each other across objects that the scene may destroy in any order (a
// product on its base product, an upgrade modifier on its upgrade), so the
// link also remembers the event's owner as a weak handle: it removes its
// listener only while that owner is alive, and does nothing once the owner
// (and with it the event) is gone. The listener usually captures the
// component holding the link; destroying the link removes the listener, so
// it never runs on a dead component. Main thread only.
#include <utility>

#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {

template <class... Args>
class EventLink {
 public:
  using Listener = typename platform::Event<Args...>::Listener;

  EventLink() = default;
  EventLink(const EventLink&) = delete;
  EventLink& operator=(const EventLink&) = delete;
  EventLink(EventLink&& other) noexcept
      : owner_(other.owner_), event_(std::exchange(other.event_, nullptr)), id_(std::exchange(other.id_, 0)) {
    other.owner_.Reset();
  }
  EventLink& operator=(EventLink&& other) noexcept {
    if (this == &other) return *this;
    Disconnect();
    owner_ = other.owner_;
    event_ = std::exchange(other.event_, nullptr);
    id_ = std::exchange(other.id_, 0);
    other.owner_.Reset();
    return *this;
  }
  ~EventLink() { Disconnect(); }

  // Adds `listener` to `event`, which must be a member of `owner`. A link
  // already connected is disconnected first, so a link holds one listener.
  void Connect(platform::Component& owner, platform::Event<Args...>& event, Listener listener) {
    Disconnect();
    owner_ = &owner;
    event_ = &event;
    id_ = event.AddListener(std::move(listener));
  }

  // Removes the listener while its event still exists; safe to call twice.
  void Disconnect() {
    if (event_ && owner_) event_->RemoveListener(id_);
    owner_.Reset();
    event_ = nullptr;
    id_ = 0;
  }

  bool Connected() const { return event_ && owner_; }
  platform::Component* Owner() const { return owner_.Get(); }  // null when unlinked or the owner is gone

 private:
  platform::Ref<platform::Component> owner_;
  platform::Event<Args...>* event_ = nullptr;
  platform::ListenerId id_ = 0;
};

}  // namespace IdleFramework
