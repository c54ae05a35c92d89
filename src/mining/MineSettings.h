#pragma once
// MineSettings: the numbers a mine is configured with. MineController holds
// them as its own members; the authored world carries one set per ore, so
// these initialisers are the one home of each default (a world file that
// leaves a value out gets the value written here).
namespace oreworks {

struct MineSettings {
  int hits = 3;                 // hits a fresh mine takes
  int quantityPerHit = 1;       // ore pieces per hit, before the hitter's modifier
  float ammountPerRock = 1.0f;  // currency amount carried by each ore piece
  float xpPerHit = 10.0f;       // experience for each mining action by the player
  float respawnTime = 0;        // seconds: wait after exhaustion, and idle time before a 1-hit mine regrows
};

}  // namespace oreworks
