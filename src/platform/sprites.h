#pragma once
// The sprite atlas: the game's icons, drawn procedurally at start-up into one
// RGBA image that the renderer uploads once.
//
// Icons (names for Sprites::Get): "coin", "coal", "copper_ore", "iron_ore",
// "xp_star", "gear", "lock", "joystick_ring", "joystick_knob", "panel",
// "button", "white", "check", "arrow". Each ore has its own outline as well as
// its own colour, so the three are told apart without colour vision: coal is
// a round lumpy nugget, copper ore a triangle, iron ore a diamond.
// "panel" and "button" are rounded rectangles with 9-slice borders; "white"
// is a plain white square for bars, backgrounds and fades; "arrow" points up.
//
// Pixels are premultiplied RGBA8, row 0 first; row 0 is v = 0 and is the
// bottom of every icon (upload as-is with glTexImage2D and draw with
// GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
// Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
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
// The icon of that name. An unknown name logs a warning (once per name) and
// gives none, which draws as a white rectangle.
Sprite Get(std::string_view name);
// Every icon name, in atlas order (Sprite::id - 1 indexes it).
const std::vector<std::string_view>& Names();
}  // namespace Sprites

}  // namespace platform
