/*
 * Answers the page's question about the running game with a JSON string built on demand. Awake
 * registers a callback that calls StateJson, and OnDestroy withdraws it; between the two, Update
 * and OnApplicationPause keep the frame count and pause flag it reports. The rest is looked up in
 * the scene at each call, and LayoutJson adds where things appear on screen and what colour the
 * lit grass should have.
 */
#include "app/PageHooks.h"

#include <nlohmann/json.hpp>

#include <string>

#include "content/HudBuilder.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "mining/MineController.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/light.h"
#include "platform/page.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "world/TileController.h"

namespace oreworks::app {

namespace {

nlohmann::json RectJson(const platform::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Where the drawn frame shows the money display, the miner and open grass,
// from the scene itself (drawable pixels, origin bottom left), so a test can
// look for them in a screenshot at any screen size.
nlohmann::json LayoutJson(platform::Scene& scene, const WorldData& world) {
  // An explicit object, since a default json value is null; without a camera the caller gets {}.
  nlohmann::json layout = nlohmann::json::object();
  platform::Camera* camera = platform::Camera::main(scene);
  if (!camera) return layout;
  for (auto* t : scene.FindObjectsOfType<platform::Text>()) {
    // Labels are told apart by object name alone; the icon is looked up beside the label, under
    // the same parent, so the label must have one.
    if (t->gameObject().name() != hud::kMoneyLabel) continue;
    layout["money_label"] = RectJson(platform::RectTransform::Of(t->gameObject()).ScreenRect());
    if (platform::Transform* icon = t->transform().parent()->Find("Icon"))
      layout["money_icon"] = RectJson(platform::RectTransform::Of(icon->gameObject()).ScreenRect());
  }
  if (auto* player = scene.FindObjectOfType<PlayerController>()) {
    const glm::vec3 chest = camera->WorldToScreenPoint(player->transform().position() + glm::vec3(0, 1.2f, 0));
    layout["player"] = {chest.x, chest.y};
  }
  // Made an array up front so that a scene without mines reports [] and not null.
  nlohmann::json mines = nlohmann::json::array();
  for (const MineController* mine : scene.FindObjectsOfType<MineController>()) {
    const glm::vec3 at = camera->WorldToScreenPoint(mine->transform().position());
    mines.push_back({at.x, at.y});
  }
  layout["mines"] = mines;
  const platform::DirectionalLight* sun = platform::DirectionalLight::main(scene);
  // Without a sun the grass colour can't be worked out, so "grass" is left out while the entries
  // above stay.
  if (!sun) return layout;
  // Diffuse share for ground facing straight up: 1 with the sun overhead, 0.5 when its rays come
  // in 60 degrees off the vertical, and 0 rather than negative when they come from below.
  const float facing = std::max(0.f, glm::dot(glm::vec3(0, 1, 0), -sun->direction()));
  const glm::vec3 light = platform::RenderSettings::Of(scene).ambientColor + sun->color * sun->intensity * facing;
  // Open ground south of the player's start: nothing stands there or casts a shadow on it.
  const TileCoord south = world.player.tile + TileCoord{0, 1};
  // Tiles alternate like a chessboard: (2,3) sums to 5 and takes grassAlt. A negative odd sum
  // leaves -1, which also counts as true.
  const glm::vec4 albedo = (south.x + south.y) % 2 ? world.look.grassAlt : world.look.grass;
  const glm::vec3 lit = glm::vec3(albedo) * light;
  nlohmann::json grass = nlohmann::json::array();
  for (glm::vec2 offset : {glm::vec2(-1.5f, 1.0f), glm::vec2(-1.2f, -1.2f), glm::vec2(0.8f, 0.2f)}) {
    const glm::vec3 at = camera->WorldToScreenPoint(world.TileCenter(south) + glm::vec3(offset.x, 0, offset.y));
    grass.push_back({{"at", {at.x, at.y}}, {"lit", {lit.r, lit.g, lit.b}}});
  }
  layout["grass"] = grass;
  return layout;
}
}  // namespace

void PageHooks::Awake() {
  Component::Awake();
  // The callback captures this, so it must not outlive the component; OnDestroy replaces it with
  // an empty one.
  platform::SetPageState([this] { return StateJson(); });
}

void PageHooks::Update() {
  Component::Update();
  ++frames;
}

void PageHooks::OnDestroy() {
  platform::SetPageState({});
  Component::OnDestroy();
}

void PageHooks::OnApplicationPause(bool isPaused) {
  Component::OnApplicationPause(isPaused);
  paused = isPaused;
}

std::string PageHooks::StateJson() {
  nlohmann::json state = nlohmann::json::object();
  PageHooks* hooks = this;
  // Until world is set the reply is {}, which the page can tell from a built island.
  if (hooks->world) {
    platform::Scene& scene = hooks->scene();
    state["frames"] = hooks->frames;
    state["paused"] = hooks->paused;
    IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance();
    // Levels count from 0 inside and from 1 in the report, which leaves 0 to mean that there is no
    // IdleManager yet.
    state["level"] = levels ? levels->CurrentLevel() + 1 : 0;
    nlohmann::json currencies = nlohmann::json::object();
    for (const CurrencyData& c : hooks->world->currencies) {
      // Every currency of the world gets a key, with 0 when no controller holds it, so readers
      // need not test for missing ones.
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
    // Player, joystick and audio are left out of the reply when the scene or platform has none.
    if (const TouchJoystick* stick = scene.FindObjectOfType<TouchJoystick>())
      state["joystick"] = {{"down", stick->down}, {"raw", {stick->rawInput.x, stick->rawInput.y}}};
    if (const platform::Audio* audio = platform::Audio::Current())
      state["audio"] = {{"device", audio->HasDevice()}, {"plays", audio->plays()}};
    state["layout"] = LayoutJson(scene, *hooks->world);
  }
  return state.dump();
}

}  // namespace oreworks::app
