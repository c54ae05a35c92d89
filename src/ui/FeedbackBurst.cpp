/*
 * Builds short-lived bursts of stars with an optional text under the canvas, and animates them
 * until they expire. Each burst is one entry in live_, holding references to its objects; Update
 * ages the entries, moves and fades their parts, and drops the finished ones. Update also watches
 * the level and starts a burst at the badge when it rises.
 */
#include "ui/FeedbackBurst.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/IdleManager.h"
#include "platform/camera.h"
#include "platform/layers.h"
#include "platform/sprites.h"
#include "platform/ui.h"

namespace oreworks {

namespace {

platform::RectTransform& Part(platform::Scene& s, std::string_view name, platform::Transform& parent, glm::vec2 size) {
  platform::GameObject* go = s.CreateGameObject(name, &parent);
  go->SetLayer(platform::Layers::NameToLayer("UI"));
  platform::RectTransform& r = platform::RectTransform::Of(*go);
  r.SetSizeDelta(size);
  return r;
}

}  // namespace

// Takes the current level as the baseline, so a level reached before the start is not announced.
void FeedbackBurst::Start() {
  Component::Start();
  if (const IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance())
    seenLevel_ = levels->CurrentLevel();
}

glm::vec2 FeedbackBurst::ScreenPoint(const platform::Transform& place) const {
  const glm::vec3 world = place.position();
  // An object with a RectTransform is taken to be in screen units already, so its position is used
  // unprojected.
  if (platform::RectTransform::Find(place.gameObject())) return {world.x, world.y};
  const platform::Camera* camera = platform::Camera::main(scene());
  if (!camera) return {world.x, world.y};
  const glm::vec3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

void FeedbackBurst::Play(const platform::Transform& place, std::string_view text) {
  PlayAtScreen(ScreenPoint(place), text);
}

void FeedbackBurst::PlayAtScreen(glm::vec2 screen, std::string_view text) {
  platform::GameObject* canvasObject = canvas.Get();
  if (!canvasObject) return;
  platform::Transform* parent = &canvasObject->transform();
  platform::Scene& s = scene();
  platform::RectTransform& root = Part(s, "Burst", *parent, {0, 0});
  root.transform().SetPosition({screen.x, screen.y, 0});
  Effect fx;
  fx.root = &root.gameObject();
  const platform::Sprite star = platform::Sprites::Get("xp_star");
  for (int i = 0; i < sparks; ++i) {
    platform::RectTransform& r = Part(s, "Star", root.transform(), {46, 46});
    auto* image = r.gameObject().AddComponent<platform::Image>();
    image->sprite = star;
    image->color = color;
    image->raycastTarget = false;
    // Spreads the stars evenly, then shifts them by 0, 17 or 34 degrees in turn so the ring looks
    // less regular. Six sparks get 0, 77, 154, 180, 257 and 334 degrees. The max keeps the divisor
    // at least 1.
    const float angle = glm::radians(360.f * float(i) / float(std::max(1, sparks)) + 17.f * float(i % 3));
    fx.stars.emplace_back(&r);
    fx.directions.emplace_back(std::cos(angle), std::sin(angle));
  }
  if (!text.empty()) {
    platform::RectTransform& r = Part(s, "Text", root.transform(), {600, fontSize * 1.4f});
    auto* label = r.gameObject().AddComponent<platform::Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->SetBold(true);
    label->alignment = platform::TextAnchor::MiddleCenter;
    label->wrap = false;
    label->color = color;
    label->raycastTarget = false;
    fx.label = &r;
    fx.text = label;
  }
  live_.push_back(std::move(fx));
}

void FeedbackBurst::Update() {
  Component::Update();
  if (const IdleFramework::IdleManager* levels = IdleFramework::IdleManager::Instance()) {
    const long long level = levels->CurrentLevel();
    // A negative seenLevel_ starts no burst; the reading is only stored. A jump of several levels
    // gives a single burst, and a drop gives none.
    if (seenLevel_ >= 0 && level > seenLevel_)
      if (const platform::GameObject* badge = levelBadge.Get()) Play(badge->transform(), "+1 level");
    seenLevel_ = level;
  }
  const float dt = time().unscaledDeltaTime;
  size_t kept = 0;
  for (size_t i = 0; i < live_.size(); ++i) {
    Effect& fx = live_[i];
    platform::GameObject* root = fx.root.Get();
    fx.age += dt;
    const float t = std::clamp(fx.age / std::max(0.01f, seconds), 0.f, 1.f);
    // An entry also ends when its root is already gone, for instance destroyed along with the
    // canvas.
    if (!root || t >= 1) {
      if (root) scene().Destroy(root);
      continue;
    }
    const float out = 1 - (1 - t) * (1 - t);  // OutQuad
    // Full strength for the first 60 percent of the life, then linear to 0: at t = 0.8 it is 0.5.
    const float fade = t < 0.6f ? 1.f : 1 - (t - 0.6f) / 0.4f;
    for (size_t k = 0; k < fx.stars.size(); ++k)
      if (platform::RectTransform* r = fx.stars[k].Get()) {
        r->SetAnchoredPosition(fx.directions[k] * (sparkDistance * out));
        r->transform().SetLocalScale(glm::vec3(1.2f - 0.8f * t));
        // Computed from the configured colour, not the image's present alpha, so the fade does not
        // compound from frame to frame.
        if (auto* image = r->gameObject().GetComponent<platform::Image>()) image->color.a = color.a * fade;
      }
    if (platform::RectTransform* r = fx.label.Get()) r->SetAnchoredPosition({0, 40 + rise * out});
    if (platform::Text* label = fx.text.Get()) label->color.a = color.a * fade;
    // Closes the gaps left by ended bursts while keeping the order. If the first of three ends,
    // the others move to slots 0 and 1 and the resize leaves two. The test avoids moving an entry
    // onto itself.
    if (kept != i) live_[kept] = std::move(fx);
    ++kept;
  }
  live_.resize(kept);
}

}  // namespace oreworks
