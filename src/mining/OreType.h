#pragma once
// OreType: the three ores a mine can give. The names double as the names of
// the template children that show each ore (a mine's templates, an ore
// piece's visuals), so keep OreTypeName in step with the enumeration.
#include <cstdint>
#include <string_view>

namespace oreworks {

enum class OreType : int32_t {
  Coal = 1000,
  Copper = 2000,
  Iron = 3000,
};

// "Coal", "Copper" or "Iron"; "" for a value outside the enumeration.
constexpr std::string_view OreTypeName(OreType type) {
  switch (type) {
    case OreType::Coal:
      return "Coal";
    case OreType::Copper:
      return "Copper";
    case OreType::Iron:
      return "Iron";
  }
  return "";
}

}  // namespace oreworks
