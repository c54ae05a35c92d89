#include "platform/window_x11.h"

#include <string>

#include "platform/log.h"

// After every other header: Xlib defines macros such as None and Status.
#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::x11 {

namespace {

// Xlib's default handlers (and SDL's, which end in them) end the process on
// any X error or a lost connection, before the game can save. Ours log the
// first one and make the window report a quit, so the orderly quit runs; a
// window destroyed from outside (a window manager, `xdotool windowclose`)
// shows up as such errors about it.
bool g_lost = false;
bool g_connectionLost = false;
Display* g_display = nullptr;

int OnError(Display* display, XErrorEvent* e) {
  if (!g_lost) {
    char text[256] = "";
    XGetErrorText(display, e->error_code, text, sizeof(text));
    Log::Warning(std::string("[Window] X error (") + text + "): the window is gone; quitting");
  }
  g_lost = true;
  return 0;
}

// The connection is gone: nothing more can be drawn, but the game can still
// quit in order (Xlib leaves the display dead instead of exiting).
void OnConnectionLost(Display*, void*) {
  if (!g_lost) Log::Warning("[Window] the connection to the X server is lost; quitting");
  g_lost = g_connectionLost = true;
}
int OnIoError(Display*) { return 0; }

}  // namespace

bool Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  g_lost = g_connectionLost = false;
  g_display = info.info.x11.display;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(g_display, OnConnectionLost, nullptr);
  return true;
}

bool WindowLost() { return g_lost; }
bool ConnectionLost() { return g_connectionLost; }

void Unwatch() {
  if (g_display && !g_connectionLost) XSync(g_display, False);
  g_display = nullptr;
}

}  // namespace platform::x11
