#pragma once
// Named data assets from the assets/ folder (the game's built-in resources).
//
// The folder is, in order: SetAssetDir(), $OREWORKS_ASSETS, `assets/` beside
// the executable, `../share/oreworks/assets`, then the source tree's assets/.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;

namespace Resources {
void SetAssetDir(const std::filesystem::path& dir);
std::filesystem::path AssetDir();
// Loads "<dir>/<name>.json". On failure returns nullopt and fills `error`
// with the file, the place (line:column when the text is malformed) and the reason.
std::optional<Json> LoadJson(std::string_view name, std::string* error = nullptr);
// Parses text; on failure `error` names `sourceName`, the line and column and the reason.
std::optional<Json> ParseJson(std::string_view text, std::string_view sourceName, std::string* error);
}  // namespace Resources

}  // namespace platform
