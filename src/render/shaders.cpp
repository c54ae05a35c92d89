/*
 * Holds the GLSL bodies for meshes, shadow depth, particles and quads, and puts the right header
 * in front of a body before it is compiled. The bodies carry no #version line, so they have to go
 * through ShaderSource first. Within a vertex and fragment pair, values are matched by name and
 * type, so an out variable and its in variable must change together. The bodies that write a
 * colour write it with alpha already multiplied in.
 */
#include "render/shaders.h"

namespace platform {

std::string ShaderSource(GlApi api, ShaderStage stage, std::string_view body) {
  std::string s;
  // GLSL wants #version ahead of everything but blanks and comments, so the header goes in before
  // the body.
  if (api == GlApi::GL33Core) {
    s = "#version 330 core\n";
  } else {
    s = "#version 300 es\n";
    // ES gives fragment shaders no default precision for float, and none for sampler2DShadow in
    // either stage, so without this line the mesh fragment body would not compile there.
    if (stage == ShaderStage::Fragment) s += "precision highp float;\nprecision highp sampler2DShadow;\n";
  }
  s += body;
  return s;
}

namespace shaders {

// The four iModel attributes are the columns of the model matrix, in that order. The world
// position is passed on because the fragment stage derives both the face normal and the fog
// distance from it.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;  // x emission, y unlit (0 or 1)
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
flat out vec2 vParams;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vColor = aColor * iColor;
  vParams = iParams.xy;
  gl_Position = uViewProjection * world;
}
)";

// SunVisibility uses two matrices: uLightViewProjection decides whether the point lies in the
// shaded box, and uShadowLookup finds it in whichever map is bound. Outside the box the point
// counts as fully lit. Four depth comparisons half a texel off centre are averaged: if two pass,
// visibility is 0.5, and a strength of 0.6 turns that into 0.7. The normal is flipped toward the
// eye because the sign of the derivatives' cross product is not relied on. Ambient is scaled by
// 1.0 on tops, 0.8 on walls and 0.6 on undersides. Unlit surfaces skip the lighting but still take
// fog.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
flat in vec2 vParams;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;      // the way the light travels
uniform vec3 uSunColor;          // colour x intensity; black without a sun
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec2 uFog;               // start, end in world units; end <= start: no fog
uniform mat4 uLightViewProjection;  // the frame's shadow box (what is shaded at all)
uniform float uShadowFar;          // map depth past which nothing is shaded
uniform mat4 uShadowLookup;        // world -> the bound map's clip space (the box's or the settled map's)
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;   // 0: no shadows this frame
uniform vec2 uShadowTexel;       // x: 1 / the bound map's size, y: world units per texel
layout(location = 0) out vec4 fragColor;

float SunVisibility(vec3 world, vec3 n) {
  // Pushing the lookup off the surface along its normal keeps a face from shadowing itself.
  vec4 w = vec4(world + n * (uShadowTexel.y * 1.5), 1.0);
  vec3 s = (uLightViewProjection * w).xyz * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= uShadowFar) return 1.0;
  s = (uShadowLookup * w).xyz * 0.5 + 0.5;
  float t = uShadowTexel.x;
  float sum = texture(uShadowMap, vec3(s.xy + vec2(-0.5, -0.5) * t, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.5, -0.5) * t, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.5, 0.5) * t, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.5, 0.5) * t, s.z));
  return sum * 0.25;
}

void main() {
  // One normal per triangle, whatever the mesh's own normals: the low-poly look.
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  vec3 toEye = uCameraPosition - vWorld;
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 albedo = vColor.rgb;
  vec3 color = albedo;
  if (vParams.y < 0.5) {
    float facing = max(dot(n, -uSunDirection), 0.0);
    float visible = 1.0;
    if (uShadowStrength > 0.0 && facing > 0.0) visible = mix(1.0, SunVisibility(vWorld, n), uShadowStrength);
    // Sky light from above, a little less on walls: side faces read apart from tops.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * facing * visible;
    color = mix(albedo * light, albedo, vParams.x);
  }
  if (uFog.y > uFog.x) color = mix(color, uSky, clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(color * vColor.a, vColor.a);
}
)";

// Multiplies in the same order as the mesh vertex body and reads the same locations, leaving out
// the colours and parameters that depth does not need.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any shader output, but an ES program still needs a fragment stage to
// link.
const char* const kDepthFragment = R"(
void main() {}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;        // -0.5 .. 0.5
layout(location = 1) in vec4 iPositionSize;  // world position, edge length
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
out vec4 vColor;
out float vDistance;
void main() {
  vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iPositionSize.w;
  vColor = iColor;
  vDistance = length(world - uCameraPosition);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Fog is mixed in before the multiplication by alpha, so it changes the colour but not the
// coverage. With fog from 20 to 60, a distance of 30 gives a quarter sky colour.
const char* const kParticleFragment = R"(
in vec4 vColor;
in float vDistance;
uniform vec3 uSky;
uniform vec2 uFog;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 color = vColor.rgb;
  if (uFog.y > uFog.x) color = mix(color, uSky, clamp((vDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(color * vColor.a, vColor.a);
}
)";

// Premultiplies here, so a straight (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5).
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;  // straight alpha
layout(location = 3) in float aGlyph; // 0 sprite atlas, 1 glyph atlas
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
flat out float vGlyph;
void main() {
  vUv = aUv;
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  vGlyph = aGlyph;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// For glyphs, w is how much the distance changes across one pixel, which keeps the edge about
// equally soft at any scale. With w at 0.1, coverage runs from 0 at 0.4 to 1 at 0.6. The floor of
// 1/255 keeps the two smoothstep edges apart where the field is flat, since equal edges give an
// undefined result.
const char* const kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vGlyph;
uniform sampler2D uSprites;  // premultiplied RGBA
uniform sampler2D uGlyphs;   // distance field in red, 0.5 on the outline
layout(location = 0) out vec4 fragColor;
void main() {
  if (vGlyph < 0.5) {
    fragColor = texture(uSprites, vUv) * vColor;
    return;
  }
  float d = texture(uGlyphs, vUv).r;
  float w = max(fwidth(d), 1.0 / 255.0);
  fragColor = vColor * smoothstep(0.5 - w, 0.5 + w, d);
}
)";

}  // namespace shaders
}  // namespace platform
