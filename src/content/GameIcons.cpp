/*
 * Paints five icons by stacking filled shapes, described by functions that give a point's distance
 * from an outline, with later fills covering earlier ones. RegisterGameIcons ties the painters to
 * the names by which sprites are looked up, so the painters themselves stay private to this code.
 */
#include "content/GameIcons.h"

#include <algorithm>
#include <vector>

#include "platform/sprites.h"

namespace oreworks {
namespace {

using namespace platform::IconShapes;
using Painter = platform::IconPainter;
using Vec2 = glm::vec2;

// The regular polygons hang on this centre while facets and spots use fixed coordinates, so a
// change of the cell size would part them.
const Vec2 kCenter(platform::kIconCell * 0.5f, platform::kIconCell * 0.5f);

void DrawCoal(Painter& p) {
  // A round, lumpy nugget.
  static const std::vector<Vec2> lump = {{64, 118}, {92, 110}, {114, 86}, {116, 58}, {100, 28},
                                         {70, 12},  {40, 18},  {16, 40},  {12, 70},  {30, 100}};
  static const std::vector<Vec2> facet = {{40, 96}, {64, 108}, {84, 98}, {70, 80}, {46, 78}};
  // Taking 4 off the distance moves the edge 4 units outwards and rounds the corners; adding, as
  // DrawCopperOre does, pulls the edge in.
  p.Fill([](Vec2 q) { return Polygon(q, lump) - 4; }, Hex(0x26262B));
  p.Fill([](Vec2 q) { return Polygon(q, facet) - 2; }, Hex(0x55555E));
  p.Fill([](Vec2 q) { return Circle(q, {88, 52}, 7); }, Hex(0x3C3C44));
}

// With a corner on top, a triangle of radius 62 reaches 62 above its centre but 31 below, so
// lowering the centre by 8 balances it better in the cell.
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

void DrawHouse(Painter& p) {
  // A white house with a red roof and a door (y up).
  static const std::vector<Vec2> roof = {{64, 118}, {122, 66}, {6, 66}};
  p.Fill([](Vec2 q) { return RoundedBox(q, {64, 40}, {42, 32}, 4); }, Hex(0xF2E8D5));
  p.Fill([](Vec2 q) { return Polygon(q, roof) - 2; }, Hex(0xC94A36));
  p.Fill([](Vec2 q) { return RoundedBox(q, {64, 28}, {11, 20}, 3); }, Hex(0x7A4E2A));
  p.Fill([](Vec2 q) { return RoundedBox(q, {92, 50}, {9, 9}, 2); }, Hex(0x8EC8F0));
}

void DrawCross(Painter& p) {
  // Two white strokes crossing: the "off" mark of a switch.
  p.Fill(
      [](Vec2 q) {
        // The smaller of two distances joins the shapes: a point within either stroke counts as
        // inside.
        return std::min(Segment(q, {30, 30}, {98, 98}, 12), Segment(q, {30, 98}, {98, 30}, 12));
      },
      Hex(0xFFFFFF));
}

}  // namespace

void RegisterGameIcons() {
  platform::Sprites::Register("cross", DrawCross);
  platform::Sprites::Register("coal", DrawCoal);
  platform::Sprites::Register("copper_ore", DrawCopperOre);
  platform::Sprites::Register("iron_ore", DrawIronOre);
  platform::Sprites::Register("house", DrawHouse);
}

}  // namespace oreworks
