#pragma once
// The desktop window on X11: handlers that turn a window destroyed under the
// game, or a lost connection to the X server, into a quit instead of the end
// of the process (window_x11.cpp keeps Xlib's macros away from other code).
struct SDL_Window;

namespace platform::x11 {

// Installs the handlers for this window's display; false (and nothing done)
// when the window is not on X11.
bool Watch(SDL_Window* window);
// Whether an X error or a lost connection was seen since Watch.
bool WindowLost();
// Whether the connection itself is gone: then nothing may be asked of X any
// more (destroying the window would wait for the server forever).
bool ConnectionLost();
// Answers the errors still on their way while the handlers are in place;
// call after destroying the window and before SDL_Quit, which hands X back
// to handlers that end the process.
void Unwatch();

}  // namespace platform::x11
