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
namespace {

// Icons are drawn from signed distance functions in pixel units (negative
// inside), which gives anti-aliased edges for free: coverage = 0.5 - d.
using Vec2 = glm::vec2;
using Color = glm::vec4;  // straight RGBA 0..1

constexpr int kAtlasSize = 512;
constexpr int kCell = 128;

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float RoundedBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - halfWidth;
}

// Signed distance to a simple polygon (any winding).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float sign = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

std::vector<Vec2> RegularPolygon(Vec2 c, float r, int n, float startDegrees) {
  std::vector<Vec2> v;
  for (int i = 0; i < n; ++i) {
    const float a = glm::radians(startDegrees + 360.f * float(i) / float(n));
    v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

std::vector<Vec2> Star(Vec2 c, float outer, float inner, int points) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = glm::radians(90.f + 180.f * float(i) / float(points));
    const float r = i % 2 ? inner : outer;
    v.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// A canvas over one atlas region; layers are composited "over".
class Painter {
 public:
  Painter(std::vector<Color>& image, int x, int y, int w, int h) : image_(image), x0_(x), y0_(y), w_(w), h_(h) {}

  // Paints `color` where `sdf` is negative; `opacity` scales the coverage.
  void Fill(const std::function<float(Vec2)>& sdf, Color color) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
        const float coverage = std::clamp(0.5f - sdf(p), 0.f, 1.f);
        if (coverage <= 0) continue;
        Color& dst = image_[size_t(y0_ + y) * kAtlasSize + size_t(x0_ + x)];
        const float a = color.a * coverage;
        const float outA = a + dst.a * (1 - a);
        if (outA <= 0) continue;
        const glm::vec3 rgb = (glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1 - a)) / outA;
        dst = Color(rgb, outA);
      }
  }

 private:
  std::vector<Color>& image_;
  int x0_, y0_, w_, h_;
};

Color Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f, float(rgb & 0xFF) / 255.f, a};
}

const Vec2 kCenter(kCell * 0.5f, kCell * 0.5f);

void DrawCoin(Painter& p) {
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 56); }, Hex(0xB77A0C));
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 48); }, Hex(0xF2B51F));
  p.Fill([](Vec2 q) { return Circle(q, kCenter + Vec2(-6, 6), 34); }, Hex(0xFFD45A));
  // A raised bar across the face, like a minted mark.
  p.Fill([](Vec2 q) { return RoundedBox(q, kCenter, {8, 26}, 6); }, Hex(0xC98E16));
}

void DrawCoal(Painter& p) {
  // A round, lumpy nugget.
  static const std::vector<Vec2> lump = {{64, 118}, {92, 110}, {114, 86}, {116, 58}, {100, 28},
                                         {70, 12},  {40, 18},  {16, 40},  {12, 70},  {30, 100}};
  static const std::vector<Vec2> facet = {{40, 96}, {64, 108}, {84, 98}, {70, 80}, {46, 78}};
  p.Fill([](Vec2 q) { return Polygon(q, lump) - 4; }, Hex(0x26262B));
  p.Fill([](Vec2 q) { return Polygon(q, facet) - 2; }, Hex(0x55555E));
  p.Fill([](Vec2 q) { return Circle(q, {88, 52}, 7); }, Hex(0x3C3C44));
}

void DrawCopperOre(Painter& p) {
  // A triangle.
  static const std::vector<Vec2> body = RegularPolygon(kCenter + Vec2(0, -8), 62, 3, 90);
  static const std::vector<Vec2> facet = {{64, 104}, {40, 60}, {64, 52}};
  p.Fill([](Vec2 q) { return Polygon(q, body) + 2; }, Hex(0xB0541F));
  p.Fill([](Vec2 q) { return Polygon(q, facet) + 1; }, Hex(0xE8894A));
  p.Fill([](Vec2 q) { return Circle(q, {80, 40}, 8); }, Hex(0xF3A66E));
}

void DrawIronOre(Painter& p) {
  // A diamond (a square on its corner).
  static const std::vector<Vec2> body = RegularPolygon(kCenter, 58, 4, 90);
  static const std::vector<Vec2> facet = {{64, 116}, {38, 90}, {64, 78}, {90, 90}};
  p.Fill([](Vec2 q) { return Polygon(q, body) + 1; }, Hex(0x76808C));
  p.Fill([](Vec2 q) { return Polygon(q, facet); }, Hex(0xB4BEC9));
  p.Fill([](Vec2 q) { return Circle(q, {46, 50}, 7); }, Hex(0x9A5A3A));
  p.Fill([](Vec2 q) { return Circle(q, {82, 40}, 5); }, Hex(0x9A5A3A));
}

void DrawStar(Painter& p) {
  static const std::vector<Vec2> star = Star(kCenter + Vec2(0, -4), 60, 26, 5);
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
      const Vec2 local(glm::dot(d, axis), glm::dot(d, Vec2(-axis.y, axis.x)));
      teeth = std::min(teeth, RoundedBox(local, {46, 0}, {14, 10}, 3));
    }
    const float body = std::min(Circle(q, kCenter, 44), teeth);
    return std::max(body, -Circle(q, kCenter, 16));
  };
  p.Fill(gear, Hex(0xB5BBC3));
}

void DrawLock(Painter& p) {
  const auto shackle = [](Vec2 q) {
    const Vec2 c(64, 74);
    const float ring = std::abs(Circle(q, c, 28)) - 9;
    return std::max(ring, -(q.y - c.y));  // upper half only
  };
  p.Fill(shackle, Hex(0x9AA0A8));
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
  p.Fill([](Vec2 q) { return Circle(q, kCenter, 52); }, Color(1, 1, 1, 0.92f));
}

// 9-slice sources: 96×96 with 32 pixel borders.
void DrawPanel(Painter& p) {
  p.Fill([](Vec2 q) { return RoundedBox(q, {48, 48}, {47, 47}, 24); }, Color(1, 1, 1, 1));
}

void DrawButton(Painter& p) {
  // White face over a grey lip at the bottom, so a tinted button keeps depth.
  p.Fill([](Vec2 q) { return RoundedBox(q, {48, 47}, {47, 46}, 26); }, Color(0.72f, 0.72f, 0.72f, 1));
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

struct IconDef {
  std::string_view name;
  int width, height;
  float border;  // 9-slice border on every side, pixels
  void (*draw)(Painter&);
};

// Order fixes the Sprite ids (id = index + 1).
const IconDef kIcons[] = {
    {"coin", kCell, kCell, 0, DrawCoin},
    {"coal", kCell, kCell, 0, DrawCoal},
    {"copper_ore", kCell, kCell, 0, DrawCopperOre},
    {"iron_ore", kCell, kCell, 0, DrawIronOre},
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

}  // namespace

std::string_view Sprite::name() const {
  const auto& names = Sprites::Names();
  return id == 0 || id > names.size() ? std::string_view{} : names[id - 1];
}

SpriteAtlas::SpriteAtlas() : width_(kAtlasSize), height_(kAtlasSize) {
  std::vector<Color> image(size_t(width_) * height_, Color(0));
  // Cells go left to right, bottom to top, each 128 pixels (smaller icons
  // sit in a cell's corner), leaving a transparent gutter for filtering.
  constexpr int kPerRow = kAtlasSize / kCell;
  for (size_t i = 0; i < std::size(kIcons); ++i) {
    const IconDef& def = kIcons[i];
    const int x = int(i % kPerRow) * kCell, y = int(i / kPerRow) * kCell;
    Painter painter(image, x, y, def.width, def.height);
    def.draw(painter);
    Sprite s;
    s.id = uint16_t(i + 1);
    s.size = {float(def.width), float(def.height)};
    s.border = glm::vec4(def.border);
    // Half a texel inwards so bilinear filtering never reads the gutter.
    s.uvMin = {(float(x) + 0.5f) / width_, (float(y) + 0.5f) / height_};
    s.uvMax = {(float(x + def.width) - 0.5f) / width_, (float(y + def.height) - 0.5f) / height_};
    if (def.name == "white") {
      whiteIndex_ = i;
      s.uvMin = {(float(x) + 4) / width_, (float(y) + 4) / height_};
      s.uvMax = {(float(x + def.width) - 4) / width_, (float(y + def.height) - 4) / height_};
    }
    sprites_.push_back(s);
  }
  pixels_.resize(image.size() * 4);
  for (size_t i = 0; i < image.size(); ++i) {
    const Color& c = image[i];
    const auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    pixels_[i * 4 + 0] = byte(c.r * c.a);
    pixels_[i * 4 + 1] = byte(c.g * c.a);
    pixels_[i * 4 + 2] = byte(c.b * c.a);
    pixels_[i * 4 + 3] = byte(c.a);
  }
  version_ = 1;
}

SpriteAtlas& SpriteAtlas::Shared() {
  static SpriteAtlas atlas;
  return atlas;
}

Sprite SpriteAtlas::Find(std::string_view name) const {
  for (size_t i = 0; i < std::size(kIcons); ++i)
    if (kIcons[i].name == name) return sprites_[i];
  return {};
}

const std::vector<std::string_view>& Sprites::Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const IconDef& def : kIcons) n.push_back(def.name);
    return n;
  }();
  return names;
}

Sprite Sprites::Get(std::string_view name) {
  Sprite s = SpriteAtlas::Shared().Find(name);
  if (s.valid()) return s;
  static std::set<std::string, std::less<>> warned;
  if (warned.insert(std::string(name)).second)
    Log::Warning("[Sprites] no sprite named \"" + std::string(name) + "\"; drawing a plain rectangle");
  return s;
}

}  // namespace platform
