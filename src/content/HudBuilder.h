#pragma once
// Builds the screen-space UI: the HUD (level badge with XP bar, the level-up
// button, the settings button, money and the three ores), the level-up popup
// with the three player upgrades, the settings popup with the sound and
// vibration switches, the flying currency icon and the floating joystick.
//
// Canvas units: the screen's shorter side is 1080 (TopBand scales by it), so
// a portrait phone's canvas is 1080 wide and a landscape one's 1080 tall.
// The HUD is a band along the top; popups shrink to fit a short canvas.
// Every element sits on the "UI" layer; buttons are at
// least 48 dp. The joystick's images are no raycast targets, so a press on
// the drawn ring still steers.
//
//   EventSystem
//   HUD Canvas        Canvas, CanvasScaler, TopBand, InterfaceManager, TapToFastForward
//     Joystick        ring and knob (drawn below everything else)
//     Guide Arrow     the onboarding pointer, placed in screen pixels by the guide; Bob (the
//                     part that bobs) > Rim, Shape: an arrow drawn along +X, its tip at the
//                     root. No raycast target: a press on it still steers the joystick
//     Top             level area (LevelInfo: badge, bar, XP text; LevelUp button), settings button
//     Currencies      one row of pills: money, then the ores and houses (shown while above 0);
//                     below the level area (portrait) or beside it (landscape)
//     LevelUpPopup    overlay; Content (active only while shown): dim backdrop, panel,
//                     three upgrade rows, close button
//     SettingsPopup   overlay; Content: dim backdrop, panel, sound and vibration switches, close button
//     FastForward     Tint (a light wash) and Badge (">>"), shown while fast-forward runs
//     (bursts)        the FeedbackBurst's stars and floating texts, made and removed as they play
//     StoragePopup    overlay; Content: an AdaptivePanel (no backdrop: the joystick still works
//                     around it) with three worker slots, the capacity row and a close button
#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace platform {
class Button;
class RectTransform;
}  // namespace platform

namespace IdleFramework {
class InterfaceManager;
}

namespace oreworks {

class FeedbackBurst;

struct Hud {
  IdleFramework::InterfaceManager* interfaceManager = nullptr;
  platform::RectTransform* joystick = nullptr;  // the joystick's root element
  platform::RectTransform* ring = nullptr;
  platform::RectTransform* thumbstick = nullptr;
  platform::GameObject* guideArrow = nullptr;  // the onboarding guide's screen arrow (hidden until it has a step)
  FeedbackBurst* feedback = nullptr;           // bursts and floating texts (level-up, upgrades, tiles)
};

// Names of the elements the autoplay bot and the screenshot test look up.
namespace hud {
inline constexpr const char* kMoneyLabel = "Money Label";
inline constexpr const char* kLevelUpButton = "LevelUp Button";
inline constexpr const char* kSettingsButton = "Settings Button";
inline constexpr const char* kLevelUpClose = "LevelUp Close";
inline constexpr const char* kSettingsClose = "Settings Close";
inline constexpr const char* kSoundToggle = "Sound Toggle";  // the switches of the settings popup
inline constexpr const char* kHapticsToggle = "Haptics Toggle";
inline constexpr const char* kUpgradeWalking = "Upgrade Walking";  // the buy buttons of the level-up popup
inline constexpr const char* kUpgradeMining = "Upgrade Mining";
inline constexpr const char* kUpgradeProwess = "Upgrade Prowess";
inline constexpr const char* kGuideArrow = "Guide Arrow";
inline constexpr const char* kStorageClose = "Storage Close";
inline constexpr const char* kStorageWorkerPrefix = "Storage Worker ";  // + 1, 2, 3: the slots' buy buttons
inline constexpr const char* kStorageCapacity = "Storage Capacity";     // the capacity row's buy button
inline constexpr float kReferenceWidth = 1080;
// How far the band reaches down from the top on a landscape screen (one row:
// the level area and its margin), in the canvas units of the shorter side.
inline constexpr float kLandscapeBandDepth = 160;
}  // namespace hud

Hud BuildHud(platform::Scene& scene, const WorldData& world, const Economy& economy);

}  // namespace oreworks
