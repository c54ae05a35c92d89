#pragma once
// Label helpers shared by the upgrade buttons: displayed integers are rounded
// to the nearest value with halves going to the even neighbour.
#include <string_view>

namespace platform {
class Text;
}

namespace oreworks::UpgradeLabels {

// Nearest integer, halves to the even neighbour: 12.5 → 12, 13.5 → 14,
// -2.5 → -2. Independent of the floating-point rounding mode.
float RoundHalfEven(float value);

// Writes prefix + the decimal integer RoundHalfEven(value) + suffix to
// `label` ("" 125.3 "%" → "125%"); nothing when `label` is null. Allocates
// nothing; an unchanged text is not rewritten.
void SetRounded(platform::Text* label, std::string_view prefix, float value, std::string_view suffix);
// The same for a whole number ("Lv." 3 → "Lv.3").
void SetInteger(platform::Text* label, std::string_view prefix, long long value, std::string_view suffix);

// FormatCoins(price) into both labels (either may be null): the price shown
// in a button's locked and in its unlocked look.
void SetPrice(platform::Text* locked, platform::Text* unlocked, float price);

}  // namespace oreworks::UpgradeLabels
