#pragma once
// GLSL programs of the renderer, written once for desktop GL 3.3 core and
// OpenGL ES 3.0: the body avoids everything the two disagree on, and the
// header picked by ShaderSource adds the #version line (and, for ES, the
// default precisions a fragment shader must declare).
//
// Attribute locations are fixed here so vertex arrays can be set up without
// asking the program.
#include <string>
#include <string_view>

#include "platform/gl_api.h"

namespace platform {

enum class ShaderStage { Vertex, Fragment };

// The full source of a stage for `api`: version header + body.
std::string ShaderSource(GlApi api, ShaderStage stage, std::string_view body);

namespace shaders {

// Lit meshes: instanced, flat normals from screen-space derivatives, sun +
// shadow map + ambient, emission, fog toward the sky.
enum MeshAttrib { kMeshPosition = 0, kMeshColor = 1, kMeshModel0 = 2, kMeshInstanceColor = 6, kMeshParams = 7 };
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, into the sun's shadow map (same attributes as meshes).
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;

// Camera-facing particle squares, instanced.
enum ParticleAttrib { kParticleCorner = 0, kParticlePositionSize = 1, kParticleColor = 2 };
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

// Textured quads of the UI and of world labels (sprite or glyph per vertex).
enum QuadAttrib { kQuadPosition = 0, kQuadUv = 1, kQuadColor = 2, kQuadGlyph = 3 };
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

}  // namespace shaders
}  // namespace platform
