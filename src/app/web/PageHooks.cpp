/*
 * Gives the web page a JSON snapshot of the running game. The component registers itself in a
 * file-wide pointer when it wakes and keeps the frame count and pause flag; the exported C
 * function reads that pointer and gathers the rest from the scene at the moment of the call. With
 * no component registered, or no world set on it, the result is an empty object.
 */
#include "app/web/PageHooks.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "world/TileController.h"

namespace oreworks::app {

namespace {
PageHooks* g_hooks = nullptr;
}

void PageHooks::Awake() {
  Component::Awake();
  g_hooks = this;
}

void PageHooks::Update() {
  Component::Update();
  ++frames;
}

void PageHooks::OnDestroy() {
  // Cleared only while it still points here, so destroying an older instance does not unhook a
  // newer one.
  if (g_hooks == this) g_hooks = nullptr;
  Component::OnDestroy();
}

void PageHooks::OnApplicationPause(bool isPaused) {
  Component::OnApplicationPause(isPaused);
  paused = isPaused;
}

}  // namespace oreworks::app

extern "C" EMSCRIPTEN_KEEPALIVE const char* oreworks_state_json() {
  using namespace oreworks;
  // Static so the returned pointer outlives the call; the next call overwrites the text, so it
  // must be copied before then.
  static std::string text;
  nlohmann::json state = nlohmann::json::object();
  app::PageHooks* hooks = app::g_hooks;
  if (hooks && hooks->world) {
    platform::Scene& scene = hooks->scene();
    state["frames"] = hooks->frames;
    state["paused"] = hooks->paused;
    IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
    // Levels are reported from 1; 0 means there is no IdleManager.
    state["level"] = levels ? levels->CurrentLevel() + 1 : 0;
    nlohmann::json currencies = nlohmann::json::object();
    for (const CurrencyData& c : hooks->world->currencies) {
      IdleFramework::CurrencyController* held = levels ? levels->GetCurrency(c.id) : nullptr;
      currencies[c.id] = held ? held->Ammount() : 0.f;
    }
    state["currencies"] = currencies;
    int unlocked = 0;
    for (const TileController* tile : scene.FindObjectsOfType<TileController>()) unlocked += tile->Unlocked();
    state["tiles_unlocked"] = unlocked;
    if (const PlayerController* player = scene.FindObjectOfType<PlayerController>()) {
      const glm::vec3 p = player->transform().position();
      state["player"] = {p.x, p.z};
    }
    if (const TouchJoystick* stick = scene.FindObjectOfType<TouchJoystick>())
      state["joystick"] = {{"down", stick->down}, {"raw", {stick->rawInput.x, stick->rawInput.y}}};
  }
  text = state.dump();
  return text.c_str();
}
