/*
 * Folds the queued events, in order, into one frame's pointer, key and text state. BeginFrame
 * first clears the previous frame's edges and text but leaves held flags and position, shows the
 * queue to the observer, then applies and empties it.
 */
#include "platform/input.h"

namespace platform {

void Input::BeginFrame() {
  pointerDown_ = pointerUp_ = false;
  for (auto& k : keys_) k.down = k.up = false;
  text_.clear();
  if (observer_) observer_(std::span<const InputEvent>(queue_.data(), queue_.size()));
  for (const InputEvent& e : queue_) {
    switch (e.kind) {
      case InputEvent::Kind::Press:
        pointerPos_ = e.pos;
        if (!pointerHeld_) pointerDown_ = true;
        pointerHeld_ = true;
        break;
      case InputEvent::Kind::Move:
        pointerPos_ = e.pos;
        break;
      case InputEvent::Kind::Release:
        pointerPos_ = e.pos;
        if (pointerHeld_) pointerUp_ = true;
        pointerHeld_ = false;
        break;
      case InputEvent::Kind::KeyDown: {
        KeyState& k = keys_[int(e.key)];
        // A key-down for a key already held, such as a keyboard repeat, makes no new edge.
        if (!k.held) k.down = true;
        k.held = true;
        break;
      }
      case InputEvent::Kind::KeyUp: {
        KeyState& k = keys_[int(e.key)];
        if (k.held) k.up = true;
        k.held = false;
        break;
      }
      case InputEvent::Kind::Text:
        text_.push_back(e.codepoint);
        break;
    }
  }
  // A press released within the same frame still reads as held this frame.
  if (pointerDown_ && pointerUp_) pointerHeld_ = false;
  queue_.clear();
}

// Also discards events still queued; the pointer position and the live-input block stay as they
// were.
void Input::Reset() {
  queue_.clear();
  text_.clear();
  keys_ = {};
  pointerDown_ = pointerHeld_ = pointerUp_ = false;
}

}  // namespace platform
