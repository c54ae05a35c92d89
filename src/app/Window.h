#pragma once
// The game's window: SDL2 with an OpenGL context, and the translation of
// SDL's events into the scene's input. In the browser build the same class is
// the page's canvas with a WebGL 2 context (web/Window_web.cpp): the page's
// touch, resize and visibility events become the same input and events.
//
// Context: OpenGL 3.3 core when the driver has it, else OpenGL ES 3.0 (the
// renderer's shaders compile for both; api() says which one was made).
// High-DPI aware: the drawable size (pixels) can exceed the window size
// (points); viewport, screen and pointer positions all use drawable pixels.
//
// Input rules
// - The primary pointer is the left mouse button or the first finger down;
//   further fingers are ignored until the first lifts. SDL's touch-to-mouse
//   and mouse-to-touch emulation are switched off, so a touch is one press.
// - Positions are drawable pixels with the origin at the bottom left.
// - Keys S, P, B, Escape, Space, Enter, Backspace and the arrows reach the
//   scene (auto-repeat ignored); typed text arrives as code points while
//   text input is on (SetTextInput).
//
// Main thread only. Creating a second Window in one process is not supported.
#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif
#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>

#include "platform/input.h"
#include "platform/ui_rect.h"
#include "render/shaders.h"

namespace oreworks::app {

struct WindowConfig {
  int width = 540;  // window size in points
  int height = 960;
  bool vsync = true;
  std::string title = "Oreworks";
};

// What PollEvents saw besides input.
struct WindowEvents {
  bool quit = false;               // window closed or the OS asked the app to end
  bool enteredBackground = false;  // the app went to the background (phones)
  bool enteredForeground = false;  // and came back
};

class Window {
 public:
  // Opens SDL video, the window and a GL context. Null with `error` telling
  // why (no display: the message names xvfb-run and --headless).
  static std::unique_ptr<Window> Open(const WindowConfig& config, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  platform::GlApi api() const { return api_; }
  glm::ivec2 DrawableSize() const;  // pixels
  glm::ivec2 WindowSize() const;    // points
  float Dpi() const;                // drawable pixels per inch (160 when the display does not say)
  // Drawable pixels a notch or rounded corners cover at each edge (the page's
  // safe-area insets in the browser; none on the desktop).
  platform::Screen::Insets SafeInsets() const;
  bool minimised() const;

  // Drains SDL's queue: input goes to `input`, the rest into `events`.
  void PollEvents(platform::Input& input, WindowEvents& events);
  // Blocks up to `ms` milliseconds for the next event (used while minimised).
  void WaitForEvent(int ms);
  void SetTextInput(bool on);
  void Swap();

 private:
  Window() = default;
#if defined(__EMSCRIPTEN__)
  int context_ = 0;  // the WebGL context handle
  platform::GlApi api_ = platform::GlApi::GLES30;
  bool vsync_ = true;
#else
  void OnEvent(const SDL_Event& e, platform::Input& input, WindowEvents& events);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  platform::GlApi api_ = platform::GlApi::GL33Core;
  std::optional<SDL_FingerID> primaryFinger_;
  bool textInput_ = true;  // SDL starts with text input on
#endif
};

// Window points (origin top left) to drawable pixels (origin bottom left),
// at the centre of the point.
glm::vec2 PointsToPixels(float x, float y, glm::ivec2 windowSize, glm::ivec2 drawableSize);
// A finger's normalised window position (0..1, origin top left) to drawable pixels.
glm::vec2 TouchToPixels(float x, float y, glm::ivec2 drawableSize);
#if !defined(__EMSCRIPTEN__)
// The scene key for an SDL key, if the game uses it.
std::optional<platform::Key> KeyFromSdl(SDL_Keycode key);
#endif

}  // namespace oreworks::app
