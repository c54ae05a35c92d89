#pragma once
// The ore icons of the HUD, signs and prices, registered into the sprite
// atlas under the currencies' icon names: "coal", "copper_ore", "iron_ore".
// Each ore has its own outline as well as its own colour, so the three are
// told apart without colour vision: coal is a round lumpy nugget, copper ore
// a triangle, iron ore a diamond.
namespace oreworks {

// Registers the three painters (again is harmless). The island calls it
// before it builds anything that looks an icon up.
void RegisterOreIcons();

}  // namespace oreworks
