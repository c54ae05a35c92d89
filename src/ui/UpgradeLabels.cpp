/*
 * Formats numbers on the stack and hands them to labels as string views. SetRounded and SetInteger
 * share Write, while SetPrice builds one string for both of its labels.
 */
#include "ui/UpgradeLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "economy/Extensions.h"
#include "platform/ui.h"

namespace oreworks::UpgradeLabels {

float RoundHalfEven(float value) {
  const float nearest = std::round(value);  // halves away from zero
  if (std::fabs(value - std::trunc(value)) != 0.5f) return nearest;
  // A tie is halved, rounded and doubled, which always lands on an even number: 12.5 gives 6.25, 6
  // and 12; 13.5 gives 6.75, 7 and 14.
  return 2.f * std::round(value * 0.5f);
}

namespace {
// Writes the formatted text (truncated to the buffer) to the label.
template <class... Args>
void Write(platform::Text& label, const char* format, Args... args) {
  char text[96];
  const int length = std::snprintf(text, sizeof text, format, args...);
  if (length < 0) return;
  // snprintf returns the length the full text would need, so it is capped at 95, the most the
  // buffer holds beside the terminator.
  label.SetText(std::string_view(text, std::min<size_t>(size_t(length), sizeof text - 1)));
}
}  // namespace

void SetRounded(platform::Text* label, std::string_view prefix, float value, std::string_view suffix) {
  if (!label) return;
  // Adding 0 turns -0 into 0, so -0.4 shows as "0" and not "-0".
  const double integer = double(RoundHalfEven(value)) + 0.0;
  Write(*label, "%.*s%.0f%.*s", int(prefix.size()), prefix.data(), integer, int(suffix.size()), suffix.data());
}

void SetInteger(platform::Text* label, std::string_view prefix, long long value, std::string_view suffix) {
  if (!label) return;
  Write(*label, "%.*s%lld%.*s", int(prefix.size()), prefix.data(), value, int(suffix.size()), suffix.data());
}

void SetPrice(platform::Text* locked, platform::Text* unlocked, float price) {
  if (!locked && !unlocked) return;
  const std::string text = IdleFramework::FormatCoins(price);
  if (locked) locked->SetText(text);
  if (unlocked) unlocked->SetText(text);
}

}  // namespace oreworks::UpgradeLabels
