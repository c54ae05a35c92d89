// The desktop backend of platform::Window: SDL2 with an OpenGL context.
#include <SDL.h>

#include <optional>
#include <string_view>

#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_sdl.h"
#include "platform/window_x11.h"

namespace platform {

// Owns the window, the context and SDL itself, since its destructor calls SDL_Quit. Open therefore
// creates one only after SDL_Init has succeeded, and shuts SDL down by hand on the failures before
// that.
struct Window::Backend {
  ~Backend();
  void OnEvent(const SDL_Event& e, Input& input, WindowEvents& events);
  glm::ivec2 DrawableSize() const;
  glm::ivec2 WindowSize() const;

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlApi api = GlApi::GL33Core;
  std::optional<SDL_FingerID> primaryFinger;
  // SetTextInput skips calls that would change nothing, so this has to match SDL's real state from
  // the start.
  bool textInput = true;   // SDL starts with text input on
  bool watchingX = false;  // the X handlers of window_x11.cpp are ours while the window lives
};

namespace {

// SDL reads these attributes when it creates a window and its context, so they must be set before
// SDL_CreateWindow. That is why Open makes a new window for each api instead of trying a second
// context on the first.
void SetContextAttributes(GlApi api) {
  const bool es = api == GlApi::GLES30;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own framebuffer; the window's only receives the finished frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

std::string NoDisplayMessage(std::string_view why) {
  return "cannot open a window (" + std::string(why) +
         "). Without a display, run the game under a virtual one: xvfb-run -a oreworks [options], "
         "or without a window: oreworks --headless";
}

}  // namespace

Window::Window(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string* error) {
  // We handle SIGINT/SIGTERM ourselves (quit with a preference flush).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A touch is one press: no synthetic mouse events from fingers, nor the reverse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // By default SDL asks the X11 window manager to bypass compositing for its window; 0 leaves
  // compositing on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error) *error = NoDisplayMessage(SDL_GetError());
    SDL_Quit();
    return nullptr;
  }

  // With no display SDL falls back to its offscreen driver: a window nobody
  // sees, running until killed. Only take that driver when asked for by name.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  // An empty SDL_VIDEODRIVER counts as not set.
  if ((driver == "offscreen" || driver == "dummy") && !(requested && *requested)) {
    if (error) *error = NoDisplayMessage("no display found, only SDL's " + std::string(driver) + " video driver");
    SDL_Quit();
    return nullptr;
  }

  // From here on, each early return destroys the Backend and with it whatever was created so far.
  auto w = std::make_unique<Backend>();
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  for (GlApi api : {GlApi::GL33Core, GlApi::GLES30}) {
    SetContextAttributes(api);
    w->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                 config.height, flags);
    if (!w->window) break;
    w->context = SDL_GL_CreateContext(w->window);
    if (w->context) {
      w->api = api;
      break;
    }
    SDL_DestroyWindow(w->window);
    w->window = nullptr;
  }
  if (!w->window || !w->context) {
    if (error)
      *error = w->window ? "no OpenGL 3.3 or OpenGL ES 3.0 context: " + std::string(SDL_GetError())
                         : NoDisplayMessage(SDL_GetError());
    return nullptr;  // the destructor shuts SDL down
  }
  SDL_GL_MakeCurrent(w->window, w->context);
  // Installed only once the context exists, so X errors raised while trying contexts are not taken
  // for a lost window.
  w->watchingX = x11::Watch(w->window);
  // Adaptive vsync where the driver has it, plain vsync otherwise.
  if (config.vsync) {
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    // A nonzero result means adaptive vsync (-1) was refused.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<Window> window(new Window(std::move(w)));
  // textInput is still true here, so this call does reach SDL_StopTextInput, and typed text stays
  // off until a caller asks for it.
  window->SetTextInput(false);
  return window;
}

// Defined here because the unique_ptr needs the complete Backend to delete it, and the header only
// declares it.
Window::~Window() = default;

Window::Backend::~Backend() {
  // Without a server there is nothing to close, and SDL would wait for its
  // answer forever; the process is ending anyway.
  if (watchingX && x11::ConnectionLost()) return;
  if (context) SDL_GL_DeleteContext(context);
  // If the window was already destroyed from outside, this can raise X errors. Our handlers must
  // still be in place to take them, so Unwatch comes afterwards.
  if (window) SDL_DestroyWindow(window);
  if (watchingX) x11::Unwatch();
  SDL_Quit();
}

glm::ivec2 Window::Backend::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  return {w, h};
}

glm::ivec2 Window::Backend::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {w, h};
}

GlApi Window::api() const { return backend_->api; }
glm::ivec2 Window::DrawableSize() const { return backend_->DrawableSize(); }
glm::ivec2 Window::WindowSize() const { return backend_->WindowSize(); }

float Window::Dpi() const {
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(backend_->window);
  // Uses the diagonal DPI of the display the window is on now, so the value can change when the
  // window moves. The test !(ddpi > 0) also turns away NaN.
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 160;
  return ddpi;
}

Screen::Insets Window::SafeInsets() const { return {}; }

bool Window::minimised() const {
  // A lost window counts as not minimised, and SDL is not asked about it.
  return !x11::WindowLost() && (SDL_GetWindowFlags(backend_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

// The loss can show up in the middle of the drain, so it is checked before each event and once
// more after the loop. Flags in `events` are only set here, never cleared: the caller passes a
// fresh struct or resets it.
void Window::PollEvents(Input& input, WindowEvents& events) {
  SDL_Event e;
  while (!x11::WindowLost() && SDL_PollEvent(&e)) backend_->OnEvent(e, input, events);
  if (x11::WindowLost()) events.quit = true;
}

void Window::WaitForEvent(int ms) {
  // Given a null event, SDL leaves what arrived in its queue, so the next PollEvents still gets
  // it.
  if (!x11::WindowLost()) SDL_WaitEventTimeout(nullptr, ms);
}

void Window::SetTextInput(bool on) {
  if (on == backend_->textInput) return;
  backend_->textInput = on;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void Window::Swap() {
  if (!x11::WindowLost()) SDL_GL_SwapWindow(backend_->window);
}

// Translates one event. The window and drawable sizes are read anew for each position, so a resize
// takes effect at once.
void Window::Backend::OnEvent(const SDL_Event& e, Input& input, WindowEvents& events) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      events.enteredBackground = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      events.enteredForeground = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL_TOUCH_MOUSEID marks mouse events made from fingers. The hint in Open turns them off;
      // should one still arrive, it is dropped, or a touch would press twice.
      if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
      const glm::vec2 p = PointsToPixels(float(e.button.x), float(e.button.y), WindowSize(), DrawableSize());
      if (e.type == SDL_MOUSEBUTTONDOWN)
        input.QueuePointerPress(p);
      else
        input.QueuePointerRelease(p);
      break;
    }
    case SDL_MOUSEMOTION:
      // Moves are queued whether or not the button is held.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.QueuePointerMove(PointsToPixels(float(e.motion.x), float(e.motion.y), WindowSize(), DrawableSize()));
      break;
    case SDL_FINGERDOWN:
      if (primaryFinger) break;
      primaryFinger = e.tfinger.fingerId;
      input.QueuePointerPress(TouchToPixels(e.tfinger.x, e.tfinger.y, DrawableSize()));
      break;
    case SDL_FINGERMOTION:
      // An empty optional equals no finger id, so motion without a primary finger is dropped too.
      if (primaryFinger != e.tfinger.fingerId) break;
      input.QueuePointerMove(TouchToPixels(e.tfinger.x, e.tfinger.y, DrawableSize()));
      break;
    case SDL_FINGERUP:
      if (primaryFinger != e.tfinger.fingerId) break;
      // Fingers still down do not take over: only a new SDL_FINGERDOWN sets the next primary.
      primaryFinger.reset();
      input.QueuePointerRelease(TouchToPixels(e.tfinger.x, e.tfinger.y, DrawableSize()));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) break;
      if (auto key = KeyFromSdl(e.key.keysym.sym)) input.QueueKey(*key, e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT: {
      const std::string_view text(e.text.text);
      // The loop has no step of its own and relies on DecodeUtf8 to move pos forward; if it did
      // not, the loop would never end.
      for (size_t pos = 0; pos < text.size();) input.QueueText(DecodeUtf8(text, pos));
      break;
    }
    default:
      break;
  }
}

glm::vec2 PointsToPixels(float x, float y, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // An empty window would divide by zero below.
  if (windowSize.x <= 0 || windowSize.y <= 0) return {0, 0};
  const float sx = float(drawableSize.x) / float(windowSize.x);
  const float sy = float(drawableSize.y) / float(windowSize.y);
  // The half point aims at the centre, and y is flipped. With a 540x960 window and a 1080x1920
  // drawable the scale is 2: point (0, 0) becomes (1, 1919), and y = 959 becomes 1.
  return {(x + 0.5f) * sx, (float(windowSize.y) - y - 0.5f) * sy};
}

glm::vec2 TouchToPixels(float x, float y, glm::ivec2 drawableSize) {
  // Touch positions are fractions, not whole points, so no half is added. On 1080x1920, (0.25,
  // 0.25) becomes (270, 1440).
  return {x * float(drawableSize.x), (1.f - y) * float(drawableSize.y)};
}

// Works on keycodes, not scancodes, so the letters follow the user's keyboard layout.
std::optional<Key> KeyFromSdl(SDL_Keycode key) {
  switch (key) {
    case SDLK_s:
      return Key::S;
    case SDLK_p:
      return Key::P;
    case SDLK_b:
      return Key::B;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return std::nullopt;
  }
}

}  // namespace platform
