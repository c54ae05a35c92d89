/*
 * Stores a record's values under text keys and converts them when they are read. A write hands the
 * value to the ordered map in the kind it was given; a read finds the key and visits the variant
 * with one of three converters, one per asked kind. The two numeric converters answer with an
 * optional, so a value that does not fit falls back to the caller's default in GetValue, just as a
 * missing key does.
 */
#include "persistence/SavedEntityData.h"

#include <cmath>
#include <limits>

namespace oreworks {
namespace {

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Nearest integer with halves to the even neighbour (the default rounding
// mode of std::nearbyint); nullopt for NaN and values outside int32.
std::optional<int32_t> RoundToInt32(double v) {
  const double r = std::nearbyint(v);
  // The range test is negated so that NaN, which fails both comparisons, is refused before the
  // cast, where it would be undefined. Rounding comes first: 2147483647.4 becomes 2147483647 and
  // still fits, while 2147483647.5 becomes 2147483648 and does not.
  if (!(r >= double(std::numeric_limits<int32_t>::min()) && r <= double(std::numeric_limits<int32_t>::max())))
    return std::nullopt;
  return int32_t(r);
}

struct ToInt32 {
  std::optional<int32_t> operator()(bool v) const { return v ? 1 : 0; }
  std::optional<int32_t> operator()(int32_t v) const { return v; }
  std::optional<int32_t> operator()(int64_t v) const {
    return FitsInt32(v) ? std::optional<int32_t>(int32_t(v)) : std::nullopt;
  }
  std::optional<int32_t> operator()(float v) const { return RoundToInt32(v); }
  std::optional<int32_t> operator()(double v) const { return RoundToInt32(v); }
};

struct ToFloat {
  std::optional<float> operator()(bool v) const { return v ? 1.f : 0.f; }
  std::optional<float> operator()(int32_t v) const { return float(v); }
  std::optional<float> operator()(int64_t v) const { return float(v); }
  std::optional<float> operator()(float v) const { return v; }
  std::optional<float> operator()(double v) const {
    // Beyond FLT_MAX plus half its step a double rounds to infinity (and
    // converting it is undefined behaviour); just below it rounds to FLT_MAX.
    constexpr double kFloatOverflow = 0x1.ffffffp+127;
    // Negated for the same reason as in RoundToInt32: NaN fails the comparison and is refused
    // along with the infinities.
    if (!(std::fabs(v) < kFloatOverflow)) return std::nullopt;
    return float(v);
  }
};

struct ToBool {
  bool operator()(bool v) const { return v; }
  template <class N>
  bool operator()(N v) const {
    // No rounding happens here: 0.25 is true, although the same value read as int32 gives 0.
    return v != 0;
  }
};

}  // namespace

void SavedEntityData::SetValue(std::string_view key, bool value) { data.InsertOrAssign(key, value); }
void SavedEntityData::SetValue(std::string_view key, int32_t value) { data.InsertOrAssign(key, value); }

void SavedEntityData::SetValue(std::string_view key, float value) {
  if (!std::isfinite(value)) return;
  data.InsertOrAssign(key, value);
}

bool SavedEntityData::GetValue(std::string_view key, bool def) const {
  const SaveValue* v = data.Find(key);
  return v ? std::visit(ToBool{}, *v) : def;
}

int32_t SavedEntityData::GetValue(std::string_view key, int32_t def) const {
  const SaveValue* v = data.Find(key);
  return v ? std::visit(ToInt32{}, *v).value_or(def) : def;
}

float SavedEntityData::GetValue(std::string_view key, float def) const {
  const SaveValue* v = data.Find(key);
  return v ? std::visit(ToFloat{}, *v).value_or(def) : def;
}

}  // namespace oreworks
