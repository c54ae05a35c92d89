/*
 * Paints icons on the CPU from distance functions, packs them into one atlas and hands out sprites
 * with their size, border and texture coordinates. The list in Icons() is the shared state: id,
 * name and cell all follow from an entry's index, so entries are appended or repainted in place,
 * not moved. Register changes that list and redraws an atlas that already exists; otherwise the
 * first use of Shared draws it. Draw runs each painter on a float image, then converts the result
 * to bytes and raises the version.
 */
#include "platform/sprites.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "platform/log.h"

namespace platform {

// ---------------------------------------------------------------- shapes --
namespace IconShapes {

// Distances are in pixels and negative inside, which Fill relies on. Shapes therefore combine by
// arithmetic: min joins two, max keeps their overlap, negation inverts, and subtracting a number
// grows the outline by that much.
float Circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }

float RoundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
  // The box is shrunk by r and the result grown by r, so `half` includes the rounding. With half
  // (8, 26) and r 6, a point 8 right of the centre has q = (6, -20) and distance 6 - 6 = 0, on the
  // edge.
  const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth) {
  const glm::vec2 pa = p - a, ba = b - a;
  // Clamping to the ends gives the stroke round caps. The ends must differ, or this divides by
  // zero.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - halfWidth;
}

// Signed distance to a simple polygon (any winding).
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
  // Squared distances are compared throughout and the root is taken once at the end. The polygon
  // needs at least one vertex.
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i], w = p - v[i];
    const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    // Each edge crossed by a horizontal ray from p flips the sign, so an odd number of crossings
    // means inside. Pairing >= with < makes a vertex shared by two edges count once.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

std::vector<glm::vec2> RegularPolygon(glm::vec2 c, float r, int n, float startDegrees) {
  std::vector<glm::vec2> v;
  for (int i = 0; i < n; ++i) {
    const float a = glm::radians(startDegrees + 360.f * float(i) / float(n));
    v.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

std::vector<glm::vec2> Star(glm::vec2 c, float outer, float inner, int points) {
  std::vector<glm::vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner corners alternate, starting straight up; five points put a corner every 36
    // degrees.
    const float a = glm::radians(90.f + 180.f * float(i) / float(points));
    const float r = i % 2 ? inner : outer;
    v.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

glm::vec4 Hex(uint32_t rgb, float a) {
  return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f, float(rgb & 0xFF) / 255.f, a};
}

}  // namespace IconShapes

// --------------------------------------------------------------- painter --
void IconPainter::Fill(const Shape& sdf, glm::vec4 color) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
      // The edge fades over one pixel: a pixel centre on the outline gets half coverage, one half
      // a pixel inside gets all of it, one half a pixel outside none.
      const float coverage = std::clamp(0.5f - sdf(p), 0.f, 1.f);
      if (coverage <= 0) continue;
      // Shapes work in the icon's own coordinates; the cell origin is added only here. Pixels
      // beyond the icon's width and height are not visited, which clips the shape.
      glm::vec4& dst = image_[size_t(y0_ + y) * size_t(stride_) + size_t(x0_ + x)];
      const float a = color.a * coverage;
      const float outA = a + dst.a * (1 - a);
      if (outA <= 0) continue;
      // Colours are stored without alpha multiplied in, so the blend is divided by the resulting
      // alpha. On an empty pixel this keeps the pure colour, and soft edges don't darken.
      const glm::vec3 rgb = (glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1 - a)) / outA;
      dst = glm::vec4(rgb, outA);
    }
}

namespace {

using namespace IconShapes;
using Vec2 = glm::vec2;
using Color = glm::vec4;  // straight RGBA 0..1
using Painter = IconPainter;

constexpr int kAtlasWidth = 512;
constexpr int kCell = kIconCell;

const Vec2 kCenter(kCell * 0.5f, kCell * 0.5f);

void DrawCoin(Painter& p) {
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 56); }, Hex(0xB77A0C));
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 48); }, Hex(0xF2B51F));
  p.Fill([](Vec2 q) { return Circle(q, kCenter + Vec2(-6, 6), 34); }, Hex(0xFFD45A));
  // A raised bar across the face, like a minted mark.
  p.Fill([](Vec2 q) { return RoundedBox(q, kCenter, {8, 26}, 6); }, Hex(0xC98E16));
}

void DrawStar(Painter& p) {
  static const std::vector<Vec2> star = Star(kCenter + Vec2(0, -4), 60, 26, 5);
  // The outline is grown by 3 here and shrunk by 4 in the next fill, leaving a rim 7 pixels wide.
  p.Fill([](Vec2 q) { return Polygon(q, star) - 3; }, Hex(0x1F6FB8));
  p.Fill([](Vec2 q) { return Polygon(q, star) + 4; }, Hex(0x49B6FF));
}

void DrawGear(Painter& p) {
  const auto gear = [](Vec2 q) {
    const Vec2 d = q - kCenter;
    float teeth = 1e9f;
    for (int i = 0; i < 8; ++i) {
      const float a = glm::radians(22.5f + 45.f * float(i));
      const Vec2 axis(std::cos(a), std::sin(a));
      // Turns the pixel into the tooth's own frame, where the tooth is an upright box from 32 to
      // 60 along its axis. It starts inside the body's radius of 44, so no gap shows.
      const Vec2 local(glm::dot(d, axis), glm::dot(d, Vec2(-axis.y, axis.x)));
      teeth = std::min(teeth, RoundedBox(local, {46, 0}, {14, 10}, 3));
    }
    const float body = std::min(Circle(q, kCenter, 44), teeth);
    // Intersecting with the inverted circle cuts the hole.
    return std::max(body, -Circle(q, kCenter, 16));
  };
  p.Fill(gear, Hex(0xB5BBC3));
}

void DrawLock(Painter& p) {
  const auto shackle = [](Vec2 q) {
    const Vec2 c(64, 74);
    // The absolute value turns the circle into a band 9 pixels to each side of radius 28, so from
    // 19 to 37.
    const float ring = std::abs(Circle(q, c, 28)) - 9;
    return std::max(ring, -(q.y - c.y));  // upper half only
  };
  p.Fill(shackle, Hex(0x9AA0A8));
  // The legs stand at 64 - 28 and 64 + 28 with the band's half width, so they continue the ring's
  // ends. The body is painted after them and covers their lower ends.
  p.Fill([](Vec2 q) { return Segment(q, {36, 74}, {36, 60}, 9); }, Hex(0x9AA0A8));
  p.Fill([](Vec2 q) { return Segment(q, {92, 74}, {92, 60}, 9); }, Hex(0x9AA0A8));
  p.Fill([](Vec2 q) { return RoundedBox(q, {64, 40}, {46, 34}, 10); }, Hex(0xE2A92A));
  p.Fill([](Vec2 q) { return std::min(Circle(q, {64, 46}, 9), RoundedBox(q, {64, 30}, {4, 12}, 2)); }, Hex(0x5A4010));
}

void DrawJoystickRing(Painter& p) {
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 60); }, Color(1, 1, 1, 0.18f));
  p.Fill([](Vec2 q) { return std::abs(Circle(q, kCenter, 58)) - 4; }, Color(1, 1, 1, 0.9f));
}

void DrawJoystickKnob(Painter& p) {
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 60); }, Color(1, 1, 1, 0.35f));
  // Blends over the first disc, so the inner alpha is 0.92 + 0.35 * 0.08 = 0.948.
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 52); }, Color(1, 1, 1, 0.92f));
}

// 9-slice sources: 96×96 with 32 pixel borders.
void DrawPanel(Painter& p) {
  // The corner radius of 24 stays within the 32 pixel border, so stretching the middle leaves the
  // corners round.
  p.Fill([](Vec2 q) { return RoundedBox(q, {48, 48}, {47, 47}, 24); }, Color(1, 1, 1, 1));
}

void DrawButton(Painter& p) {
  // White face over a grey lip at the bottom, so a tinted button keeps depth.
  p.Fill([](Vec2 q) { return RoundedBox(q, {48, 47}, {47, 46}, 26); }, Color(0.72f, 0.72f, 0.72f, 1));
  // The face starts at y = 9 and the grey box at y = 1, which leaves 8 pixels of lip showing.
  p.Fill([](Vec2 q) { return RoundedBox(q, {48, 52}, {47, 43}, 26); }, Color(1, 1, 1, 1));
}

void DrawWhite(Painter& p) {
  p.Fill([](Vec2) { return -10.f; }, Color(1, 1, 1, 1));
}

void DrawCheck(Painter& p) {
  const auto check = [](Vec2 q) {
    return std::min(Segment(q, {22, 66}, {52, 34}, 11), Segment(q, {52, 34}, {106, 96}, 11));
  };
  p.Fill(check, Color(1, 1, 1, 1));
}

void DrawArrow(Painter& p) {
  static const std::vector<Vec2> head = {{64, 120}, {112, 66}, {16, 66}};
  p.Fill(
      [](Vec2 q) {
        return std::min(Polygon(q, head) - 2, RoundedBox(q, {64, 40}, {18, 34}, 4));
      },
      Color(1, 1, 1, 1));
}

// Width and height must not exceed kCell, or the icon would paint into its neighbours' cells.
struct IconDef {
  std::string name;
  int width, height;
  float border;  // 9-slice border on every side, pixels
  Sprites::IconPaint draw;
};

// The engine's own icons first; the game's registered ones follow in the
// order they were registered. The order fixes the Sprite ids (id = index + 1).
std::vector<IconDef>& Icons() {
  static std::vector<IconDef> icons = {
      {"coin", kCell, kCell, 0, DrawCoin},
      {"xp_star", kCell, kCell, 0, DrawStar},
      {"gear", kCell, kCell, 0, DrawGear},
      {"lock", kCell, kCell, 0, DrawLock},
      {"joystick_ring", kCell, kCell, 0, DrawJoystickRing},
      {"joystick_knob", kCell, kCell, 0, DrawJoystickKnob},
      {"panel", 96, 96, 32, DrawPanel},
      {"button", 96, 96, 32, DrawButton},
      {"white", 16, 16, 0, DrawWhite},
      {"check", kCell, kCell, 0, DrawCheck},
      {"arrow", kCell, kCell, 0, DrawArrow},
  };
  return icons;
}

std::vector<std::string_view>& NameList() {
  static std::vector<std::string_view> names;
  return names;
}

// The views point into the strings held by Icons(). Appending can move those strings, so the list
// is rebuilt after each new entry.
void RefreshNames() {
  auto& names = NameList();
  names.clear();
  for (const IconDef& def : Icons()) names.push_back(def.name);
}

// Lets Register ask whether an atlas exists without creating one through Shared().
bool g_atlasMade = false;

}  // namespace

std::string_view Sprite::name() const {
  const auto& names = Sprites::Names();
  return id == 0 || id > names.size() ? std::string_view{} : names[id - 1];
}

SpriteAtlas::SpriteAtlas() {
  g_atlasMade = true;
  Draw();
}

void SpriteAtlas::Draw() {
  const std::vector<IconDef>& icons = Icons();
  // Cells go left to right, bottom to top, each 128 pixels (smaller icons
  // sit in a cell's corner), leaving a transparent gutter for filtering.
  // The atlas is 512 wide and as tall as its rows need (a power of two).
  constexpr int kPerRow = kAtlasWidth / kCell;
  // Rounds up: 11 icons at 4 per row need 3 rows. 17 icons need 5 rows, or 640 pixels, so the
  // height doubles to 1024 and every v coordinate halves.
  const int rows = int((icons.size() + kPerRow - 1) / kPerRow);
  int height = kAtlasWidth;
  while (height < rows * kCell) height *= 2;
  width_ = kAtlasWidth;
  height_ = height;
  std::vector<Color> image(size_t(width_) * size_t(height_), Color(0));
  sprites_.clear();
  for (size_t i = 0; i < icons.size(); ++i) {
    const IconDef& def = icons[i];
    const int x = int(i % kPerRow) * kCell, y = int(i / kPerRow) * kCell;
    Painter painter(image, width_, x, y, def.width, def.height);
    def.draw(painter);
    Sprite s;
    s.id = uint16_t(i + 1);
    s.size = {float(def.width), float(def.height)};
    s.border = glm::vec4(def.border);
    // Half a texel inwards so bilinear filtering never reads the gutter.
    s.uvMin = {(float(x) + 0.5f) / float(width_), (float(y) + 0.5f) / float(height_)};
    s.uvMax = {(float(x + def.width) - 0.5f) / float(width_), (float(y + def.height) - 0.5f) / float(height_)};
    if (def.name == "white") {
      whiteIndex_ = i;
      // Four pixels inwards rather than half a texel, well inside the white square.
      s.uvMin = {(float(x) + 4) / float(width_), (float(y) + 4) / float(height_)};
      s.uvMax = {(float(x + def.width) - 4) / float(width_), (float(y + def.height) - 4) / float(height_)};
    }
    sprites_.push_back(s);
  }
  pixels_.resize(image.size() * 4);
  for (size_t i = 0; i < image.size(); ++i) {
    const Color& c = image[i];
    const auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    // Painting used straight alpha; the stored bytes have it multiplied in. White at alpha 0.5
    // becomes 128 in all four channels.
    pixels_[i * 4 + 0] = byte(c.r * c.a);
    pixels_[i * 4 + 1] = byte(c.g * c.a);
    pixels_[i * 4 + 2] = byte(c.b * c.a);
    pixels_[i * 4 + 3] = byte(c.a);
  }
  ++version_;
}

SpriteAtlas& SpriteAtlas::Shared() {
  static SpriteAtlas atlas;
  return atlas;
}

Sprite SpriteAtlas::Find(std::string_view name) const {
  const std::vector<IconDef>& icons = Icons();
  // Register appends to the icon list before it redraws, so the list can be longer than sprites_
  // and both bounds are needed.
  for (size_t i = 0; i < icons.size() && i < sprites_.size(); ++i)
    if (icons[i].name == name) return sprites_[i];
  return {};
}

void Sprites::Register(std::string_view name, IconPaint paint) {
  std::vector<IconDef>& icons = Icons();
  auto it = std::find_if(icons.begin(), icons.end(), [&](const IconDef& d) { return d.name == name; });
  if (it != icons.end()) {
    if (it->draw == paint) return;
    // A known name keeps its index, and with it its id, size and border; only the picture changes.
    it->draw = paint;
  } else {
    icons.push_back({std::string(name), kCell, kCell, 0, paint});
    RefreshNames();
  }
  // Before the atlas exists there is nothing to redraw: its constructor will paint everything
  // registered by then.
  if (g_atlasMade) SpriteAtlas::Shared().Draw();
}

const std::vector<std::string_view>& Sprites::Names() {
  if (NameList().empty()) RefreshNames();
  return NameList();
}

Sprite Sprites::Get(std::string_view name) {
  Sprite s = SpriteAtlas::Shared().Find(name);
  if (s.valid()) return s;
  static std::set<std::string, std::less<>> warned;
  // insert reports true only for a new name, so a sprite asked for every frame is logged once.
  if (warned.insert(std::string(name)).second)
    Log::Warning("[Sprites] no sprite named \"" + std::string(name) + "\"; drawing a plain rectangle");
  return s;
}

}  // namespace platform
