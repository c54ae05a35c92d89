// The browser backend of platform::Window: the page's <canvas id="canvas">
// with a WebGL 2 context. The page's events are queued by
// web/library_window.js and read here by PollEvents; Swap and WaitForEvent hand control back to the browser
// (the build runs the game loop under Asyncify, so RunWindowed stays one loop).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/window.h"

extern "C" {
// library_window.js
void oreworks_window_init(void);
void oreworks_canvas_size(int* out);    // drawable width, height; css width, height; dpi
void oreworks_safe_insets(float* out);  // left, right, top, bottom in drawable pixels
int oreworks_next_event(float* out);    // type or 0; out: x, y (drawable pixels, origin bottom left) or key/code point
void oreworks_text_input(int on);
void oreworks_wait_frame(int vsync);
void oreworks_wait_event(int ms);
int oreworks_hidden(void);
}

namespace platform {

namespace {
// The event types of library_window.js.
enum EventType {
  kNone = 0,
  kPress = 1,
  kMove = 2,
  kRelease = 3,
  kBackground = 4,
  kForeground = 5,
  kKeyDown = 6,
  kKeyUp = 7,
  kText = 8,
  kQuit = 9,
};
}  // namespace

struct Window::Backend {
  ~Backend() {
    if (context > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context));
  }
  int context = 0;  // the WebGL context handle
  bool vsync = true;
};

Window::Window(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string* error) {
  oreworks_window_init();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;  // the renderer draws into its own framebuffer and blits the finished frame
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.preserveDrawingBuffer = false;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0) {
    if (error) *error = "this browser cannot draw the game: it has no WebGL 2";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  auto backend = std::make_unique<Backend>();
  backend->context = int(context);
  backend->vsync = config.vsync;
  return std::unique_ptr<Window>(new Window(std::move(backend)));
}

Window::~Window() = default;

GlApi Window::api() const { return GlApi::GLES30; }

glm::ivec2 Window::DrawableSize() const {
  int s[5];
  oreworks_canvas_size(s);
  return {s[0], s[1]};
}

glm::ivec2 Window::WindowSize() const {
  int s[5];
  oreworks_canvas_size(s);
  return {s[2], s[3]};
}

float Window::Dpi() const {
  int s[5];
  oreworks_canvas_size(s);
  return float(s[4]);
}

Screen::Insets Window::SafeInsets() const {
  float s[4];
  oreworks_safe_insets(s);
  return {s[0], s[1], s[2], s[3]};
}

bool Window::minimised() const { return oreworks_hidden() != 0; }

void Window::PollEvents(Input& input, WindowEvents& events) {
  float e[3];
  for (int type; (type = oreworks_next_event(e)) != kNone;) {
    const glm::vec2 p(e[0], e[1]);
    switch (type) {
      case kPress:
        input.QueuePointerPress(p);
        break;
      case kMove:
        input.QueuePointerMove(p);
        break;
      case kRelease:
        input.QueuePointerRelease(p);
        break;
      case kBackground:
        events.enteredBackground = true;
        break;
      case kForeground:
        events.enteredForeground = true;
        break;
      case kKeyDown:
      case kKeyUp:
        if (e[0] >= 0 && e[0] < float(Key::Count)) input.QueueKey(Key(int(e[0])), type == kKeyDown);
        break;
      case kText:
        input.QueueText(unsigned(e[0]));
        break;
      case kQuit:
        events.quit = true;
        break;
      default:
        break;
    }
  }
}

void Window::WaitForEvent(int ms) { oreworks_wait_event(ms); }

void Window::SetTextInput(bool on) { oreworks_text_input(on ? 1 : 0); }

// The browser shows the canvas when control returns to it: wait for the next
// animation frame (with vsync), or just yield (benchmarks).
void Window::Swap() { oreworks_wait_frame(backend_->vsync ? 1 : 0); }

}  // namespace platform
