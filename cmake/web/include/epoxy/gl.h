// The browser build's OpenGL: WebGL 2 through Emscripten's OpenGL ES 3.0
// headers, under the name the renderer includes on the desktop (libepoxy).
#pragma once
#include <GLES3/gl3.h>
