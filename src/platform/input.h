#pragma once
// Pointer and keyboard state for one frame.
//
// Sources (SDL, scripted tests, the autoplay bot) queue raw events at any time;
// at the start of each frame the scene folds the queue into this frame's
// state. A press and a release queued for the same frame both show
// (Down and Up are true together). Positions are pixels, origin bottom left.
#include <array>
#include <glm/vec2.hpp>
#include <vector>

namespace platform {

enum class Key : int { S, P, B, Escape, Space, Enter, Backspace, Left, Right, Up, Down, Count };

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

  // --- fed by sources ---
  void QueuePointerPress(glm::vec2 pos) { queue_.push_back({EventKind::Press, pos, Key::Count, 0}); }
  void QueuePointerMove(glm::vec2 pos) { queue_.push_back({EventKind::Move, pos, Key::Count, 0}); }
  void QueuePointerRelease(glm::vec2 pos) { queue_.push_back({EventKind::Release, pos, Key::Count, 0}); }
  void QueueKey(Key k, bool down) { queue_.push_back({down ? EventKind::KeyDown : EventKind::KeyUp, {}, k, 0}); }
  void QueueText(unsigned codepoint) { queue_.push_back({EventKind::Text, {}, Key::Count, codepoint}); }

  // Called by the scene at the start of a frame.
  void BeginFrame();
  // Forget everything (pointer released without an Up event).
  void Reset();

 private:
  enum class EventKind { Press, Move, Release, KeyDown, KeyUp, Text };
  struct RawEvent {
    EventKind kind;
    glm::vec2 pos;
    Key key;
    unsigned codepoint;
  };
  struct KeyState {
    bool down = false, held = false, up = false;
  };
  std::vector<RawEvent> queue_;
  std::vector<unsigned> text_;
  std::array<KeyState, int(Key::Count)> keys_{};
  glm::vec2 pointerPos_{0, 0};
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
};

}  // namespace platform
