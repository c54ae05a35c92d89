#pragma once
// SavedEntityData: one saved world object's record in the save document, a
// small map from text keys to scalar values ("unlocked", "build_paid",
// "storage_coal", ...). The keys are chosen by the listeners of the object
// (ISavedEntityListener); several listeners of one object share its record,
// so the one that writes a key last wins.
//
// Value kinds. The game puts in bool, 32-bit int and 32-bit float with
// SetValue. The text reader puts in bool, 64-bit int (a JSON number without
// fraction or exponent) and 64-bit float (every other number); a loaded value
// keeps that wide kind until a listener writes the key again. GetValue
// converts to the kind asked for:
// | stored \ asked | int32                             | float                          | bool  |
// |----------------|-----------------------------------|--------------------------------|-------|
// | bool           | 1 / 0                             | 1 / 0                          | as is |
// | int32, int64   | as is (beyond int32: the default) | nearest float                  | != 0  |
// | float, double  | nearest, halves to even           | nearest float (beyond the      | != 0  |
// |                | (beyond int32 or NaN: the default)| float range: the default)      |       |
// The two that occur in play (an int read back as int64, a float read back
// as double) give exactly the value that was written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "persistence/OrderedMap.h"

namespace oreworks {

// One value of a record. The order of alternatives is part of nothing; test
// the kind with std::holds_alternative.
using SaveValue = std::variant<bool, int32_t, float, int64_t, double>;

struct SavedEntityData {
  std::optional<std::string> id;  // spare id: null for every record the game creates; kept through the text
  OrderedMap<SaveValue> data;     // the saved values, in the order their keys were first added

  // Replaces the value of `key` (keeping its place) or appends `key`.
  // A float that is not finite cannot be written as JSON: it is not stored
  // and the key keeps its previous value (or stays missing).
  void SetValue(std::string_view key, bool value);
  void SetValue(std::string_view key, int32_t value);
  void SetValue(std::string_view key, float value);

  // The value of `key` converted to the asked kind (table above); `def`
  // unchanged when the key is missing or the value does not fit.
  bool GetValue(std::string_view key, bool def) const;
  int32_t GetValue(std::string_view key, int32_t def) const;
  float GetValue(std::string_view key, float def) const;
};

}  // namespace oreworks
