#pragma once
// The desktop window's translations of SDL's coordinates and keys
// (window_sdl.cpp), here so the tests can check them.
#include <SDL.h>
#include <glm/vec2.hpp>

#include <optional>

#include "platform/input.h"

namespace platform {

// Window points (origin top left) to drawable pixels (origin bottom left),
// at the centre of the point.
glm::vec2 PointsToPixels(float x, float y, glm::ivec2 windowSize, glm::ivec2 drawableSize);
// A finger's normalised window position (0..1, origin top left) to drawable pixels.
glm::vec2 TouchToPixels(float x, float y, glm::ivec2 drawableSize);
// The scene key for an SDL key, if the game uses it.
std::optional<Key> KeyFromSdl(SDL_Keycode key);

}  // namespace platform
