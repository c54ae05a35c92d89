#pragma once
// The sprite atlas: the game's icons, drawn procedurally at start-up into one
// RGBA image that the renderer uploads once.
//
// The engine's icons (names for Sprites::Get): "coin", "xp_star", "gear",
// "lock", "joystick_ring", "joystick_knob", "panel", "button", "white",
// "check", "arrow". "panel" and "button" are rounded rectangles with 9-slice
// borders; "white" is a plain white square for bars, backgrounds and fades;
// "arrow" points up. The game adds its own (the ores) with Sprites::Register
// before the first look-up; an IconPainter draws them from signed-distance
// shapes (IconShapes).
//
// Pixels are premultiplied RGBA8, row 0 first; row 0 is v = 0 and is the
// bottom of every icon (upload as-is with glTexImage2D and draw with
// GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
// Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A region of the sprite atlas. A default Sprite is "none": an Image without
// a sprite draws as a plain white rectangle tinted by its colour.
struct Sprite {
  uint16_t id = 0;               // 0 = none; otherwise 1 + index into Sprites::Names()
  glm::vec2 uvMin{0, 0};         // bottom-left uv
  glm::vec2 uvMax{0, 0};         // top-right uv
  glm::vec2 size{0, 0};          // pixels
  glm::vec4 border{0, 0, 0, 0};  // 9-slice borders in pixels: left, bottom, right, top

  bool valid() const { return id != 0; }
  std::string_view name() const;  // "" for none
  bool operator==(const Sprite& o) const { return id == o.id; }
};

// Draws one icon into its atlas cell: shapes are signed distance functions
// in the cell's pixels (negative inside; origin bottom left, x right, y up),
// composited "over" one another with anti-aliased edges.
class IconPainter {
 public:
  using Shape = std::function<float(glm::vec2)>;
  IconPainter(std::vector<glm::vec4>& image, int stride, int x, int y, int width, int height)
      : image_(image), stride_(stride), x0_(x), y0_(y), w_(width), h_(height) {}
  // Paints `color` (straight RGBA 0..1) where `sdf` is negative.
  void Fill(const Shape& sdf, glm::vec4 color);

 private:
  std::vector<glm::vec4>& image_;
  int stride_, x0_, y0_, w_, h_;
};

inline constexpr int kIconCell = 128;  // pixels across a registered icon

// Signed distances in pixels for icon painters.
namespace IconShapes {
float Circle(glm::vec2 p, glm::vec2 centre, float radius);
float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius);
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth);
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& vertices);  // any winding
std::vector<glm::vec2> RegularPolygon(glm::vec2 centre, float radius, int sides, float startDegrees);
std::vector<glm::vec2> Star(glm::vec2 centre, float outer, float inner, int points);
glm::vec4 Hex(uint32_t rgb, float alpha = 1);  // 0xRRGGBB
}  // namespace IconShapes

class SpriteAtlas {
 public:
  // The process-wide atlas, drawn on first use (a few milliseconds).
  static SpriteAtlas& Shared();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // width × height × 4
  uint64_t version() const { return version_; }                   // 1 once drawn

  // The sprite of that name; a default (none) Sprite when unknown.
  Sprite Find(std::string_view name) const;
  const Sprite& white() const { return sprites_[whiteIndex_]; }
  const std::vector<Sprite>& sprites() const { return sprites_; }
  // Paints every icon again (after one was registered); version() grows.
  void Draw();

 private:
  SpriteAtlas();
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Sprite> sprites_;
  size_t whiteIndex_ = 0;
  uint64_t version_ = 0;
};

namespace Sprites {
using IconPaint = void (*)(IconPainter&);
// Adds the icon `name`, a kIconCell-square cell drawn by `paint`, after the
// engine's icons; registering a name again replaces its painter. Register
// before the first look-up: the atlas is drawn on first use, and a later
// registration draws it again (sprites looked up before keep their place
// while the atlas keeps its size, 16 cells).
void Register(std::string_view name, IconPaint paint);
// The icon of that name. An unknown name logs a warning (once per name) and
// gives none, which draws as a white rectangle.
Sprite Get(std::string_view name);
// Every icon name, in atlas order (Sprite::id - 1 indexes it).
const std::vector<std::string_view>& Names();
}  // namespace Sprites

}  // namespace platform
