#pragma once
// Pointer and keyboard state for one frame.
//
// Sources (SDL, scripted tests, the autoplay bot) queue raw events at any time;
// at the start of each frame the scene folds the queue into this frame's
// state. A press and a release queued for the same frame both show
// (Down and Up are true together). Positions are pixels, origin bottom left.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace platform {

enum class Key : int { S, P, B, Escape, Space, Enter, Backspace, Left, Right, Up, Down, Count };

// One raw event as a source queued it.
struct InputEvent {
  enum class Kind : uint8_t { Press, Move, Release, KeyDown, KeyUp, Text };
  Kind kind = Kind::Move;
  glm::vec2 pos{0, 0};     // pointer events: pixels, origin bottom left
  Key key = Key::Count;    // key events
  unsigned codepoint = 0;  // text events
};

class Input {
 public:
  // --- queried by the game ---
  bool GetPointerDown() const { return pointerDown_; }  // pressed this frame
  bool GetPointer() const { return pointerHeld_; }      // held (includes the press frame)
  bool GetPointerUp() const { return pointerUp_; }      // released this frame
  glm::vec2 PointerPosition() const { return pointerPos_; }
  bool GetKeyDown(Key k) const { return keys_[int(k)].down; }
  bool GetKey(Key k) const { return keys_[int(k)].held; }
  bool GetKeyUp(Key k) const { return keys_[int(k)].up; }
  const std::vector<unsigned>& TextTyped() const { return text_; }  // code points typed this frame

  // --- fed by sources (ignored while live input is blocked) ---
  void QueuePointerPress(glm::vec2 pos) { QueueLive({InputEvent::Kind::Press, pos, Key::Count, 0}); }
  void QueuePointerMove(glm::vec2 pos) { QueueLive({InputEvent::Kind::Move, pos, Key::Count, 0}); }
  void QueuePointerRelease(glm::vec2 pos) { QueueLive({InputEvent::Kind::Release, pos, Key::Count, 0}); }
  void QueueKey(Key k, bool down) { QueueLive({down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, {}, k, 0}); }
  void QueueText(unsigned codepoint) { QueueLive({InputEvent::Kind::Text, {}, Key::Count, codepoint}); }

  // --- recording and replay ---
  // Called at the start of every frame with the events about to be folded
  // in, in the order they were queued (a recording keeps them). No allocation.
  using FrameObserver = std::function<void(std::span<const InputEvent>)>;
  void SetFrameObserver(FrameObserver observer) { observer_ = std::move(observer); }
  // While blocked, the live sources' events are dropped: a replay feeds the
  // recorded ones through QueueReplayed alone.
  void SetLiveInputBlocked(bool blocked) { liveBlocked_ = blocked; }
  void QueueReplayed(const InputEvent& event) { queue_.push_back(event); }

  // Called by the scene at the start of a frame.
  void BeginFrame();
  // Forget everything (pointer released without an Up event).
  void Reset();

 private:
  struct KeyState {
    bool down = false, held = false, up = false;
  };
  void QueueLive(const InputEvent& event) {
    if (!liveBlocked_) queue_.push_back(event);
  }
  std::vector<InputEvent> queue_;
  std::vector<unsigned> text_;
  std::array<KeyState, int(Key::Count)> keys_{};
  glm::vec2 pointerPos_{0, 0};
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
  bool liveBlocked_ = false;
  FrameObserver observer_;
};

}  // namespace platform
