#pragma once
// Named layers and layer masks: which objects a raycast, a collision or a
// camera sees. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------- layers --
// 32 named layers. Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water", 5 "UI"; the game defines more ("Tile", "Rock", "Player", ...).
namespace Layers {
// clang-format off
int NameToLayer(std::string_view name);  // -1 when unknown
std::string_view LayerToName(int layer); // "" when unnamed
int Define(std::string_view name);       // the layer of that name, defining it in the first free slot
// clang-format on
}  // namespace Layers

struct LayerMask {
  uint32_t value = 0;
  static LayerMask Of(std::initializer_list<std::string_view> names);  // unknown names ignored
  static LayerMask Everything() { return {0xFFFFFFFFu}; }
  static LayerMask Layer(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  LayerMask operator|(LayerMask o) const { return {value | o.value}; }
  LayerMask operator~() const { return {~value}; }
};

}  // namespace platform
