// The island at start on screens from 9:21 to 16:9 and a tablet: the HUD is a
// band along the top, the same size for the same shorter side, and none of
// its panels covers the miner or the nearest price, which stands inside the
// screen at the same size as every other price.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "platform/camera.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"

namespace {

struct Size {
  int width, height;
};

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Contains(const platform::Rect& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

std::string Show(const platform::Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
         " x " + std::to_string(int(r.height)) + ")";
}

// What a frame of the island shows, from the scene itself.
struct Framing {
  std::vector<std::pair<std::string, platform::Rect>> panels;  // the HUD's panels on screen
  glm::vec2 miner{0, 0};                                       // the miner's chest
  glm::vec2 minerFeet{0, 0};
  std::vector<platform::Rect> prices;  // every price label shown, nearest to the miner first
  float moneyHeight = 0;               // pixels, the money pill
};

// A world label's box on screen: its glyphs as the renderer lays them
// (turned to the camera, scaled with the object).
platform::Rect LabelRect(platform::WorldText& label, const platform::Camera& camera) {
  const platform::Transform& t = label.transform();
  const glm::quat turn = camera.transform().rotation();
  const glm::vec3 scale = t.lossyScale();
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const platform::GlyphQuad& g : label.Glyphs())
    for (glm::vec2 corner : {g.min, g.max, glm::vec2(g.min.x, g.max.y), glm::vec2(g.max.x, g.min.y)}) {
      const glm::vec3 world = t.position() + turn * (scale * glm::vec3(corner, 0));
      const glm::vec2 screen(camera.WorldToScreenPoint(world));
      lo = glm::min(lo, screen);
      hi = glm::max(hi, screen);
    }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Framing Frame(Size size, int frames = 60) {
  Framing out;
  auto world = oreworks::LoadWorldData("world", nullptr);
  EXPECT_TRUE(world);
  if (!world) return out;
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(true);
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = size.width;
  screen.height = size.height;
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::SoundManager::ResetApplicationState();
  oreworks::BuildIsland(scene, *world);
  platform::Camera* camera = platform::Camera::main(scene);
  camera->SetPixelSize(size.width, size.height);
  for (int i = 0; i < frames; ++i) scene.Step(1.f / 60.f);

  for (const char* name : {"LevelInfo", oreworks::hud::kLevelUpButton, oreworks::hud::kSettingsButton})
    if (platform::GameObject* panel = scene.Find(name); panel && panel->activeInHierarchy())
      out.panels.emplace_back(name, platform::RectTransform::Of(*panel).ScreenRect());
  platform::GameObject* hud = scene.Find("HUD Canvas");
  EXPECT_NE(hud, nullptr);
  if (platform::Transform* row = hud ? hud->transform().Find("Currencies") : nullptr)
    for (platform::Transform* pill : row->children())
      if (pill->gameObject().activeInHierarchy()) {
        const platform::Rect r = platform::RectTransform::Of(pill->gameObject()).ScreenRect();
        out.panels.emplace_back(pill->gameObject().name(), r);
        if (out.moneyHeight == 0) out.moneyHeight = r.height;
      }

  auto* player = scene.FindObjectOfType<oreworks::PlayerController>();
  const glm::vec3 at = player->transform().position();
  out.miner = glm::vec2(camera->WorldToScreenPoint(at + glm::vec3(0, 1.2f, 0)));
  out.minerFeet = glm::vec2(camera->WorldToScreenPoint(at));
  std::vector<std::pair<float, platform::Rect>> prices;
  for (platform::WorldText* label : scene.FindObjectsOfType<platform::WorldText>()) {
    const platform::Transform* parent = label->transform().parent();
    if (!label->gameObject().activeInHierarchy() || !parent || parent->gameObject().name() != "Price") continue;
    prices.emplace_back(glm::distance(label->transform().position(), at), LabelRect(*label, *camera));
  }
  std::sort(prices.begin(), prices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& p : prices) out.prices.push_back(p.second);
  return out;
}

const Size kScreens[] = {
    {540, 960},    // the window's default, 9:16
    {720, 1560},   // a tall phone, 9:19.5
    {540, 1260},   // 9:21
    {1200, 1600},  // a tablet, 3:4
    {960, 540},    // landscape 16:9
    {1920, 1080},  // landscape 16:9, large
};

TEST(IslandFraming, TheHudCoversNeitherTheMinerNorTheNearestPrice) {
  for (const Size s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const Framing f = Frame(s);
    ASSERT_GE(f.panels.size(), 4u) << "level area, settings, money and houses";
    ASSERT_FALSE(f.prices.empty());
    const platform::Rect nearest = f.prices.front();
    const float shorter = float(std::min(s.width, s.height));
    for (const auto& [name, rect] : f.panels) {
      EXPECT_FALSE(Contains(rect, f.miner)) << name << " " << Show(rect) << " covers the miner";
      EXPECT_FALSE(Contains(rect, f.minerFeet)) << name << " " << Show(rect) << " covers the miner's feet";
      EXPECT_FALSE(Overlap(rect, nearest))
          << name << " " << Show(rect) << " covers the nearest price " << Show(nearest);
      // A band along the top: no panel reaches further down than 0.3 of the shorter side.
      EXPECT_GE(rect.y, float(s.height) - 0.3f * shorter) << name << " " << Show(rect) << " is not in the top band";
    }
    // The HUD scales with the shorter side: the money pill is 96 of its 1080 units.
    EXPECT_NEAR(f.moneyHeight, 96.f * shorter / 1080.f, 1.f);
    // The miner stands in the screen's middle part, below the band.
    EXPECT_GT(f.miner.y, s.height * 0.2f);
    EXPECT_LT(f.miner.y, s.height * 0.75f);
  }
}

}  // namespace
