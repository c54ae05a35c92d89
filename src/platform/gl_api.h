#pragma once
// Which OpenGL the window's context speaks; the renderer's shaders compile
// for both (render/shaders.h).

namespace platform {

enum class GlApi { GL33Core, GLES30 };

}  // namespace platform
