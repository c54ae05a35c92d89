/*
 * Keeps the parsed settings in one static and a forced cheat value in another. Instance fills the
 * first on demand and lays the second over it; changing the override drops the held settings, so
 * the next read combines both afresh.
 */
#include "services/GameSettings.h"

#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/resources.h"

namespace oreworks {
namespace {
constexpr const char* kAssetName = "GameSettings";

std::optional<GameSettings>& Held() {
  static std::optional<GameSettings> held;
  return held;
}

std::optional<bool>& CheatsOverride() {
  static std::optional<bool> value;
  return value;
}

std::optional<GameSettings> Load() {
  std::string error;
  std::optional<platform::Json> json = platform::Resources::LoadJson(kAssetName, &error);
  if (!json) {
    platform::Log::Error("[GameSettings] " + error);
    return std::nullopt;
  }
  if (!json->is_object()) {
    platform::Log::Error(std::string("[GameSettings] ") + kAssetName + ".json: the settings must be an object");
    return std::nullopt;
  }
  GameSettings settings;
  if (auto it = json->find("enableCheats"); it != json->end()) {
    // A wrong type rejects the whole asset instead of falling back to the default: 1 or "true" in
    // quotes ends here.
    if (!it->is_boolean()) {
      platform::Log::Error(std::string("[GameSettings] ") + kAssetName +
                           ".json: \"enableCheats\" must be true or false");
      return std::nullopt;
    }
    settings.enableCheats = it->get<bool>();
  }
  return settings;
}
}  // namespace

const GameSettings* GameSettings::Instance() {
  if (!Held()) {
    Held() = Load();
    if (const std::optional<bool> cheats = CheatsOverride()) {
      if (!Held()) Held() = GameSettings{};
      Held()->enableCheats = *cheats;
    }
  }
  // The pointer leads into the held optional, so Forget or OverrideEnableCheats invalidates it.
  // Read through it at once and do not keep it.
  return Held() ? &*Held() : nullptr;
}

void GameSettings::Forget() { Held().reset(); }

void GameSettings::OverrideEnableCheats(std::optional<bool> enable) {
  CheatsOverride() = enable;
  Forget();
}

}  // namespace oreworks
