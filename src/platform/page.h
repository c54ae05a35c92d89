#pragma once
// The page around the browser build, as the game sees it: what the page may
// ask of the running game. On the desktop there is no page and nothing asks.
#include <functional>
#include <string>

namespace platform {

// Sets what Module.oreworksState() hands the page (web/pre.js): one line of
// JSON made by `source` when asked; an empty function clears it (the page
// then reads "{}").
void SetPageState(std::function<std::string()> source);

// The text the page reads now ("{}" without a source).
const std::string& PageStateNow();

}  // namespace platform
