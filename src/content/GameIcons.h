#pragma once
// The game's own icons, registered into the sprite atlas: the ores of the
// HUD, signs and prices under the currencies' icon names ("coal",
// "copper_ore", "iron_ore"), and "house", the workers' home in the storage
// popup.
// Each ore has its own outline as well as its own colour, so the three are
// told apart without colour vision: coal is a round lumpy nugget, copper ore
// a triangle, iron ore a diamond.
namespace oreworks {

// Registers the painters (again is harmless). The island calls it
// before it builds anything that looks an icon up.
void RegisterGameIcons();

}  // namespace oreworks
