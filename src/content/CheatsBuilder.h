#pragma once
// Builds the designer's cheat panel: its own overlay canvas above the HUD
// with a small "CHEATS" button under the settings gear and, when opened, a
// card laid out as a form (label, controls) with the money field, the level
// and reset buttons, the unlock buttons, the interface toggle and one button
// per region of the world file.
//
//   Cheats            Canvas (above the HUD), CanvasScaler, CheatsManager, CheatsSaveImplementation
//     Open Button     "CHEATS", top right under the settings button
//     Panel           the card (inactive until opened): title, close button, Form
//       Form          FormLayoutGroup + VerticalBox (as tall as its rows)
//
// The panel is built into every island; CheatsManager removes the whole
// object at creation unless the settings asset (or --cheats) enables cheats.
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class CheatsManager;

namespace cheats {
inline constexpr const char* kOpenButton = "Cheats Open";
inline constexpr const char* kMoneyField = "Cheats Money Field";
inline constexpr const char* kAddMoney = "Cheats Add Money";
}  // namespace cheats

// `hudCanvas` is the HUD's canvas object: its level area, currencies and
// settings button are what the interface toggle hides.
CheatsManager* BuildCheats(platform::Scene& scene, const WorldData& world, platform::GameObject& hudCanvas);

}  // namespace oreworks
