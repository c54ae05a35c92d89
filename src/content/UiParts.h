#pragma once
// The building blocks of the game's screens: UI elements on the "UI" layer,
// placed by anchor, with the house palette. Canvas units are those of the
// reference phone (its shorter side 1080); buttons are at least 48 dp.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>

#include "platform/ui.h"

namespace oreworks {

// --- palette ---
inline constexpr glm::vec4 kWhite{1, 1, 1, 1};
inline constexpr glm::vec4 kInk{0.16f, 0.12f, 0.10f, 1};
inline constexpr glm::vec4 kPanelTint{0.13f, 0.16f, 0.22f, 0.72f};
inline constexpr glm::vec4 kCardTint{0.98f, 0.95f, 0.88f, 1};
inline constexpr glm::vec4 kBadge{0.22f, 0.52f, 0.92f, 1};
inline constexpr glm::vec4 kXpFill{1.0f, 0.80f, 0.20f, 1};
inline constexpr glm::vec4 kGo{0.35f, 0.78f, 0.30f, 1};
inline constexpr glm::vec4 kLevelUp{1.0f, 0.55f, 0.12f, 1};
inline constexpr glm::vec4 kClose{0.90f, 0.30f, 0.25f, 1};
inline constexpr glm::vec4 kGrey{0.55f, 0.57f, 0.62f, 1};

// A new element under `parent` (on the "UI" layer).
platform::RectTransform& Element(platform::Scene& s, std::string_view name, platform::Transform& parent);
// Anchored at one point of the parent (anchor = pivot), at `position` from it, `size` units big.
platform::RectTransform& Placed(platform::Scene& s, std::string_view name, platform::Transform& parent,
                                glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
// An image of the named sprite ("panel" and "button" are nine-sliced); not hit by the pointer unless `raycast`.
platform::Image* AddImage(platform::RectTransform& r, std::string_view sprite, glm::vec4 color, bool raycast = false);
// A one-line label, never hit by the pointer.
platform::Text* AddText(platform::RectTransform& r, std::string_view text, float size, glm::vec4 color,
                        platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter, bool bold = true);
platform::Text* Label(platform::Scene& s, std::string_view name, platform::Transform& parent, glm::vec2 anchor,
                      glm::vec2 position, glm::vec2 size, std::string_view text, float fontSize, glm::vec4 color,
                      platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
platform::Button* AddButton(platform::RectTransform& r, glm::vec4 color, std::string_view sprite = "button");
// A button with a caption centred on it.
platform::Button* CaptionButton(platform::Scene& s, std::string_view name, platform::Transform& parent,
                                glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec4 color,
                                std::string_view caption, float fontSize);

}  // namespace oreworks
