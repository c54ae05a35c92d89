/*
 * Keeps one table of 32 layer names, built on first use; lookups scan it by slot number, and masks
 * get one bit for each name found.
 */
#include "platform/layers.h"

#include <array>
#include <string>

#include "platform/log.h"

namespace platform {

namespace {
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& names = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return LayerNames()[layer];
}

int Layers::Define(std::string_view name) {
  if (int l = NameToLayer(name); l >= 0) return l;
  auto& names = LayerNames();
  // The search starts at 8, so the unnamed slots 3, 6 and 7 are not given out.
  for (int i = 8; i < 32; ++i)
    if (names[i].empty()) {
      names[i] = name;
      return i;
    }
  // Slots 8 to 31 are all taken, so the caller gets layer 0, "Default".
  Log::Error("No free layer for \"" + std::string(name) + "\"");
  return 0;
}

// {"Water", "UI"} sets bits 4 and 5, giving 0x30.
LayerMask LayerMask::Of(std::initializer_list<std::string_view> names) {
  LayerMask m;
  for (auto n : names)
    if (int l = Layers::NameToLayer(n); l >= 0) m.value |= 1u << l;
  return m;
}

}  // namespace platform
