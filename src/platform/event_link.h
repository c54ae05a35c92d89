#pragma once
// EventLink: the one RAII subscription to an Event (event.h).
//
// A link holds one listener on an event that a scene component owns (the
// event is a member of that component). Components link to each other
// across objects that the scene may destroy in any order (a product on its
// base product, a button on a currency), so the link remembers the event's
// owner as a weak handle: it removes its listener only while that owner is
// alive, and does nothing once the owner (and with it the event) is gone.
// Destroying the link first removes the listener, so a listener that
// captures the component holding the link never runs on a dead component.
// Both destruction orders are therefore safe. Main thread only.
#include <utility>

#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace platform {

template <class... Args>
class EventLink {
 public:
  using Listener = typename Event<Args...>::Listener;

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
  void Connect(Component& owner, Event<Args...>& event, Listener listener) {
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
  Component* Owner() const { return owner_.Get(); }  // null when unlinked or the owner is gone

 private:
  Ref<Component> owner_;
  Event<Args...>* event_ = nullptr;
  ListenerId id_ = 0;
};

}  // namespace platform
