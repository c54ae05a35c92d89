// The island at start on screens from 9:21 to 16:9 and a tablet: the HUD is a
// band along the top, the same size for the same shorter side, and none of
// its panels covers the miner or a price; every price and every sign board
// the screen shows stands wholly inside it, the prices at one size.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "platform/camera.h"
#include "platform/mesh.h"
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

// Every sign's letters on screen: a Text on a world-space canvas (the
// market's rates, a site's costs) or a world label (a storage's contents);
// their em height in pixels through the camera.
struct SignText {
  std::string name;
  float emPixels = 0;
};

// A sign board's box on screen and its nearest depth (the corners of its cube).
struct Board {
  platform::Rect rect;
  float depth = 0;
};

// What a frame of the island shows, from the scene itself.
struct Framing {
  std::vector<std::pair<std::string, platform::Rect>> panels;  // the HUD's panels on screen
  glm::vec2 miner{0, 0};                                       // the miner's chest
  glm::vec2 minerFeet{0, 0};
  std::vector<platform::Rect> prices;  // every price label shown, nearest to the miner first
  float moneyHeight = 0;               // pixels, the money pill
  std::vector<float> priceDepths;      // the labels' distances along the view, in the order of `prices`
  std::vector<SignText> signTexts;
  std::vector<Board> boards;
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

std::vector<SignText> SignTexts(platform::Scene& scene, const platform::Camera& camera) {
  std::vector<SignText> out;
  auto emOnScreen = [&](const platform::Transform& t, float em) {
    const glm::vec3 at = t.position();
    const glm::vec3 up = t.rotation() * glm::vec3(0, 1, 0);
    return glm::distance(glm::vec2(camera.WorldToScreenPoint(at)), glm::vec2(camera.WorldToScreenPoint(at + up * em)));
  };
  for (platform::Text* text : scene.FindObjectsOfType<platform::Text>()) {
    if (!text->gameObject().activeInHierarchy() || text->text().empty()) continue;
    const platform::Canvas* canvas = text->gameObject().GetComponentInParent<platform::Canvas>();
    if (!canvas || canvas->renderMode != platform::RenderMode::WorldSpace) continue;
    out.push_back({text->gameObject().name() + " '" + text->text() + "'",
                   emOnScreen(text->transform(), text->fontSize * text->transform().lossyScale().y)});
  }
  for (platform::WorldText* label : scene.FindObjectsOfType<platform::WorldText>()) {
    const platform::Transform* parent = label->transform().parent();
    if (!label->gameObject().activeInHierarchy() || !parent || parent->gameObject().name() == "Price") continue;
    const float em = label->fontSize * label->transform().lossyScale().y;
    if (label->faceCamera) {
      const glm::vec3 at = label->transform().position();
      const glm::vec3 up = camera.transform().rotation() * glm::vec3(0, 1, 0);
      out.push_back(
          {"label '" + label->text() + "'", glm::distance(glm::vec2(camera.WorldToScreenPoint(at)),
                                                          glm::vec2(camera.WorldToScreenPoint(at + up * em)))});
    } else {
      out.push_back({"label '" + label->text() + "'", emOnScreen(label->transform(), em)});
    }
  }
  return out;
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
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 forward = camera->transform().rotation() * glm::vec3(0, 0, 1);
  struct Price {
    float distance;
    platform::Rect rect;
    float depth;
  };
  std::vector<Price> prices;
  for (platform::WorldText* label : scene.FindObjectsOfType<platform::WorldText>()) {
    const platform::Transform* parent = label->transform().parent();
    if (!label->gameObject().activeInHierarchy() || !parent || parent->gameObject().name() != "Price") continue;
    const glm::vec3 p = label->transform().position();
    prices.push_back({glm::distance(p, at), LabelRect(*label, *camera), glm::dot(p - eye, forward)});
  }
  std::sort(prices.begin(), prices.end(), [](const Price& a, const Price& b) { return a.distance < b.distance; });
  for (const Price& p : prices) {
    out.prices.push_back(p.rect);
    out.priceDepths.push_back(p.depth);
  }
  out.signTexts = SignTexts(scene, *camera);
  for (platform::MeshRenderer* mesh : scene.FindObjectsOfType<platform::MeshRenderer>()) {
    if (!mesh->gameObject().activeInHierarchy() || mesh->gameObject().name() != "Board") continue;
    const glm::mat4 model = mesh->transform().localToWorldMatrix();
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    float depth = std::numeric_limits<float>::max();
    for (int c = 0; c < 8; ++c) {
      const glm::vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
      const glm::vec3 world(model * glm::vec4(corner, 1));
      const glm::vec2 screen(camera->WorldToScreenPoint(world));
      lo = glm::min(lo, screen);
      hi = glm::max(hi, screen);
      depth = std::min(depth, glm::dot(world - eye, forward));
    }
    out.boards.push_back({{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, depth});
  }
  return out;
}

const Size kScreens[] = {
    {540, 960},    // the window's default, 9:16
    {1080, 1920},  // the same on a large phone
    {720, 1560},   // a tall phone, 9:19.5
    {540, 1260},   // 9:21
    {1200, 1600},  // a tablet, 3:4
    {960, 540},    // landscape 16:9
    {1920, 1080},  // landscape 16:9, large
};

TEST(IslandFraming, TheHudCoversNeitherTheMinerNorAnyPrice) {
  for (const Size s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const Framing f = Frame(s);
    ASSERT_GE(f.panels.size(), 4u) << "level area, settings, money and houses";
    ASSERT_FALSE(f.prices.empty());
    const float shorter = float(std::min(s.width, s.height));
    for (const auto& [name, rect] : f.panels) {
      EXPECT_FALSE(Contains(rect, f.miner)) << name << " " << Show(rect) << " covers the miner";
      EXPECT_FALSE(Contains(rect, f.minerFeet)) << name << " " << Show(rect) << " covers the miner's feet";
      // Every price the screen shows, the top row's too (on a wide screen
      // the row beyond the start stands right below the band).
      for (const platform::Rect& price : f.prices)
        EXPECT_FALSE(Overlap(rect, price)) << name << " " << Show(rect) << " covers the price " << Show(price);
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

namespace {

float Intersection(const platform::Rect& a, const platform::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Prices and signs are readable from the start: no sign board in front of a
// price, every price and every board the screen shows wholly inside it, the
// prices all of one size, and the signs' letters big enough for a phone
// held at arm's length.
TEST(IslandFraming, PricesAreInsideTheScreenOfOneSizeAndNoSignHidesOne) {
  for (const Size s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const Framing f = Frame(s);
    ASSERT_FALSE(f.prices.empty());
    float lowest = std::numeric_limits<float>::max(), highest = 0;
    for (size_t i = 0; i < f.prices.size(); ++i) {
      const platform::Rect& p = f.prices[i];
      const platform::Rect screen{0, 0, float(s.width), float(s.height)};
      if (!Overlap(p, screen)) continue;  // a tile wholly off screen: its price is not shown
      EXPECT_GE(p.x, 0) << Show(p) << " runs off the left edge";
      EXPECT_LE(p.x + p.width, float(s.width)) << Show(p) << " runs off the right edge";
      EXPECT_GE(p.y, 0) << Show(p) << " runs off the bottom";
      EXPECT_LE(p.y + p.height, float(s.height)) << Show(p) << " runs off the top";
      lowest = std::min(lowest, p.height);
      highest = std::max(highest, p.height);
      for (const Board& b : f.boards) {
        if (b.depth >= f.priceDepths[i]) continue;  // behind the price
        EXPECT_LT(Intersection(b.rect, p), 0.25f * p.width * p.height)
            << "a sign board " << Show(b.rect) << " hides the price " << Show(p);
      }
    }
    EXPECT_LT(highest, lowest * 1.2f) << "the prices differ in size on screen";
    // The boards of the start (a house to build, the market, a storage to
    // build), the near corners' ones too: none cut by an edge.
    for (const Board& b : f.boards) {
      const platform::Rect screen{0, 0, float(s.width), float(s.height)};
      if (!Overlap(b.rect, screen)) continue;
      EXPECT_GE(b.rect.x, 0) << "a sign board " << Show(b.rect) << " runs off the left edge";
      EXPECT_LE(b.rect.x + b.rect.width, float(s.width))
          << "a sign board " << Show(b.rect) << " runs off the right edge";
      EXPECT_GE(b.rect.y, 0) << "a sign board " << Show(b.rect) << " runs off the bottom";
      EXPECT_LE(b.rect.y + b.rect.height, float(s.height)) << "a sign board " << Show(b.rect) << " runs off the top";
    }
  }
}

TEST(IslandFraming, SignLettersAreAtLeastFourteenPixelsAt540Wide) {
  const Framing f = Frame({540, 960});
  ASSERT_FALSE(f.signTexts.empty());
  for (const SignText& t : f.signTexts) {
    if (t.emPixels == 0) continue;  // a sign not standing yet (its building still to be paid)
    EXPECT_GE(t.emPixels * 0.72f, 14.f) << t.name << ": letters " << t.emPixels * 0.72f << " px tall";
  }
}

}  // namespace
