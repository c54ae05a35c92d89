#pragma once
// Changes to the world document before it is checked: `--set PATH=VALUE`
// of the balance runs, so two variants of the game can be played side by
// side without editing assets/world.json.
//
// PATH names a value the file already holds, member names and list
// indices joined by dots: `upgrades.walkingSpeed.basePrice`,
// `mines.3.tile.0`. A part in square brackets is taken as it stands, for
// keys holding a dot or `=`: `tiles.legend[=].price`; `mines[3]` is the
// same as `mines.3`. VALUE is read as JSON when it is JSON (`40`, `true`,
// `[2, 3]`, `"text"`), else as text (`Percent`).
//
// | problem                                 | the reason given                            |
// |-----------------------------------------|---------------------------------------------|
// | no `=`, or nothing before it            | how an override is written                  |
// | a member the file does not have         | the place, and the members that are there   |
// | an index past the end of a list         | the place and the list's length             |
// | a part below a number, text or switch   | the place and what it holds                 |
// A value of the wrong kind or out of range is left to the world's own
// checker, which names the place and the reason as for the file itself.
#include <string>
#include <vector>

#include "platform/resources.h"

namespace oreworks::app {

// Applies `overrides` in order (a later one on the same path wins). On a
// problem returns false with `error` naming the override and the reason;
// `document` may then hold the overrides before the bad one.
bool ApplyWorldOverrides(platform::Json& document, const std::vector<std::string>& overrides, std::string* error);

}  // namespace oreworks::app
