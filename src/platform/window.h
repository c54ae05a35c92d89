#pragma once
// The game's window and its GL context, and the translation of the host's
// events into the scene's input. Two backends, one linked per build:
// - window_sdl.cpp (desktop): SDL2 with an OpenGL context;
// - window_web.cpp (browser): the page's <canvas id="canvas"> with a WebGL 2
//   context; the page's touch, resize and visibility events (queued by
//   web/library_window.js) become the same input and events.
//
// Context: OpenGL 3.3 core when the driver has it, else OpenGL ES 3.0 (WebGL 2
// in the browser); api() says which one was made.
// High-DPI aware: the drawable size (pixels) can exceed the window size
// (points); viewport, screen and pointer positions all use drawable pixels.
//
// Input rules
// - The primary pointer is the left mouse button or the first finger down;
//   further fingers are ignored until the first lifts. A touch is one press
//   (no mouse events made from fingers, nor the reverse).
// - Positions are drawable pixels with the origin at the bottom left.
// - Keys S, P, B, Escape, Space, Enter, Backspace and the arrows reach the
//   scene (auto-repeat ignored); typed text arrives as code points while
//   text input is on (SetTextInput).
//
// A window that goes away under the game (a window manager or `xdotool
// windowclose` destroying it, the X server closing the connection) is a quit:
// PollEvents reports it, and the caller's orderly quit still saves.
//
// Main thread only. Creating a second Window in one process is not supported.
#include <glm/vec2.hpp>

#include <memory>
#include <string>

#include "platform/gl_api.h"
#include "platform/input.h"
#include "platform/ui_rect.h"

namespace platform {

struct WindowConfig {
  int width = 540;  // window size in points
  int height = 960;
  bool vsync = true;
  std::string title = "Oreworks";
};

// What PollEvents saw besides input.
struct WindowEvents {
  bool quit = false;               // window closed or lost, or the OS asked the app to end
  bool enteredBackground = false;  // the app went to the background (phones, a hidden page)
  bool enteredForeground = false;  // and came back
};

class Window {
 public:
  // Opens the window and a GL context and makes it current. Null with
  // `error` telling why (no display: the message names xvfb-run and --headless).
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GlApi api() const;
  glm::ivec2 DrawableSize() const;  // pixels
  glm::ivec2 WindowSize() const;    // points
  float Dpi() const;                // drawable pixels per inch (160 when the display does not say)
  // Drawable pixels a notch or rounded corners cover at each edge (the page's
  // safe-area insets in the browser; none on the desktop).
  Screen::Insets SafeInsets() const;
  bool minimised() const;  // minimised, or the page hidden

  // Drains the host's queue: input goes to `input`, the rest into `events`.
  void PollEvents(Input& input, WindowEvents& events);
  // Blocks up to `ms` milliseconds for the next event (used while minimised).
  void WaitForEvent(int ms);
  void SetTextInput(bool on);
  void Swap();  // shows the frame drawn into the window's framebuffer

  struct Backend;  // the linked backend's state

 private:
  explicit Window(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
};

}  // namespace platform
