// A screenshot of the island at start, taken by the real program in a
// window under xvfb-run, shows the HUD's money display, the miner and the
// sunlit tiles where the same island built here in-process puts them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "mining/StorageController.h"
#include "mining/WorkerController.h"
#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh.h"
#include "platform/navigation.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/Paths.h"
#include "world/BuildController.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;  // the window's default size
// The program and the scene built in-process both advance by this number of frames. If the counts
// differed, the miner and the camera could stand elsewhere in the picture than the test looks.
constexpr int kFrames = 60;

// Returns the command's exit code, or -1 when it did not exit normally.
int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pixels are stored as loaded, top row first with four bytes each, while callers use screen
// points counted from the bottom; At() turns one into the other.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Colour 0..1 at pixel (x, y), origin bottom left like screen points.
  glm::vec3 At(int x, int y) const {
    // A point outside the picture reads the nearest edge pixel instead of memory beyond the
    // buffer. This needs a picture of at least one pixel, so the tests check the size first.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // The row is counted from the other end: in a picture 960 high, y = 0 is stored row 959. For x
    // = 2 and a width of 540 the byte offset is (959 * 540 + 2) * 4 = 2071448.
    const uint8_t* px = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    return glm::vec3(px[0], px[1], px[2]) / 255.f;
  }
  // Pixels inside the screen rectangle for which `pred` holds.
  int Count(const platform::Rect& r, const std::function<bool(glm::vec3)>& pred) const {
    int n = 0;
    // Both ends are cut to whole pixels and the far end is left out. A box 9 wide at x = 100.6
    // covers columns 100 to 108, so on the screen its pixel count does not depend on the fraction,
    // and the thresholds in the tests can be fixed numbers.
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) n += pred(At(x, y));
    return n;
  }
};

// Where the island puts things on a 540×960 screen after the same frames, from the scene itself.
struct Layout {
  platform::Rect moneyLabel, moneyIcon;
  glm::vec2 player{0, 0};           // the miner's chest
  std::vector<glm::vec2> grass;     // open sunlit grass on starting tiles
  std::vector<glm::vec3> grassLit;  // their colour in full sun
};

// The saved document of a run that paid half of the first house (its stages
// up to the walls stand, the roof is still to come).
std::string HalfBuiltHouse(const oreworks::WorldData& world) {
  const oreworks::SiteData& house = world.sites.front();
  // Rounding up keeps the paid part whole for a whole price, and the rest is found by subtraction
  // so that the two add up to it. A price of 25 gives 13 paid and 12 owed.
  const float paid = std::ceil(house.costs.front().second * 0.5f);
  const float owed = house.costs.front().second - paid;
  const std::string id = house.id;
  // The amount stored under the currency's key is what is still owed; what was paid goes into
  // `build_paid`. Swapping them would describe another stage of the house.
  return R"({"entities":{")" + id + R"(":{"id":")" + id + R"(","data":{"build_currency_)" + house.costs.front().first +
         R"(_ammount":)" + std::to_string(owed) + R"(,"build_paid":)" + std::to_string(paid) + "}}}}";
}

// Builds the island without a window, steps it as the program does, and projects points of the
// scene through its camera. The wall and roof points are filled in only if both pointers are
// given. When something needed is not found, the failure is recorded and the layout returns as far
// as it was filled.
Layout LayOutIsland(const std::string& saved = "", glm::vec2* walls = nullptr, glm::vec2* roof = nullptr) {
  Layout layout;
  auto world = oreworks::LoadWorldData("world", nullptr);
  EXPECT_TRUE(world);
  if (!world) return layout;
  auto prefs = platform::Prefs::InMemory();
  // The saved document has to be in the store before the island is built on it, as it is when the
  // program starts with a data folder.
  if (!saved.empty()) prefs->SetString("save_data", saved);
  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(true);
  platform::Screen& screen = platform::Screen::Of(scene);
  // The screen gets its size before the island is built, the camera only afterwards, because
  // building creates it. Both sizes must match the program's window or the projected points miss
  // their pixels.
  screen.width = kWidth;
  screen.height = kHeight;
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::SoundManager::ResetApplicationState();
  oreworks::BuildIsland(scene, *world);
  platform::Camera* camera = platform::Camera::main(scene);
  camera->SetPixelSize(kWidth, kHeight);
  for (int i = 0; i < kFrames; ++i) scene.Step(1.f / 60.f);

  platform::GameObject* label = nullptr;
  for (auto* t : scene.FindObjectsOfType<platform::Text>())
    if (t->gameObject().name() == oreworks::hud::kMoneyLabel) label = &t->gameObject();
  EXPECT_NE(label, nullptr);
  if (!label) return layout;
  layout.moneyLabel = platform::RectTransform::Of(*label).ScreenRect();
  // The icon is looked up beside the label, under the same parent.
  platform::Transform* icon = label->transform().parent()->Find("Icon");
  EXPECT_NE(icon, nullptr);
  if (icon) layout.moneyIcon = platform::RectTransform::Of(icon->gameObject()).ScreenRect();

  for (auto* site : scene.FindObjectsOfType<oreworks::BuildController>())
    if (site->gameObject().CompareTag("House") && walls && roof) {
      // The roof's node is needed although the roof is not to be seen yet: its place tells the
      // test where red pixels must be absent.
      const platform::Transform* w = site->transform().Find("Content/Stages/Walls");
      const platform::Transform* r = site->transform().Find("Content/Stages/Roof");
      EXPECT_TRUE(w && r);
      if (!w || !r) break;
      *walls = glm::vec2(camera->WorldToScreenPoint(w->TransformPoint({0, 1.35f, -1.1f})));
      *roof = glm::vec2(camera->WorldToScreenPoint(r->position() + glm::vec3(0, 0.6f, 0)));
      break;
    }

  auto* player = scene.FindObjectOfType<oreworks::PlayerController>();
  layout.player = glm::vec2(camera->WorldToScreenPoint(player->transform().position() + glm::vec3(0, 1.2f, 0)));

  const platform::DirectionalLight* sun = platform::DirectionalLight::main(scene);
  // Flat ground faces straight up, so its share of sunlight is the upward part of the direction
  // towards the sun. A sun direction of (0, -0.8, 0.6) gives 0.8; a sun below the horizon would
  // give a negative number and is held at 0.
  const float facing = std::max(0.f, glm::dot(glm::vec3(0, 1, 0), -sun->direction()));
  const glm::vec3 light = platform::RenderSettings::Of(scene).ambientColor + sun->color * sun->intensity * facing;
  // Open ground south of the player: nothing stands there or casts a shadow on it.
  const oreworks::TileCoord south = world->player.tile + oreworks::TileCoord{0, 1};
  for (glm::vec2 offset : {glm::vec2(-1.5f, 1.0f), glm::vec2(-1.2f, -1.2f), glm::vec2(0.8f, 0.2f)}) {
    // The offsets are measured from the tile's centre on the ground plane, and three spots are
    // taken so that the colour is not judged by a single pixel.
    const glm::vec3 at = world->TileCenter(south) + glm::vec3(offset.x, 0, offset.y);
    layout.grass.push_back(glm::vec2(camera->WorldToScreenPoint(at)));
    // The two grass colours alternate like a chessboard, by whether column plus row is odd: tile
    // (3, 4) adds up to 7 and has the alternate colour. The expected colour is this one multiplied
    // by the light, channel by channel.
    const glm::vec4 albedo = (south.x + south.y) % 2 ? world->look.grassAlt : world->look.grass;
    layout.grassLit.push_back(glm::vec3(albedo) * light);
  }
  return layout;
}

// Runs the program for kFrames in a window under xvfb-run on the data in
// `dir` and loads the last frame.
Image Screenshot(const fs::path& dir) {
  Image image;
  const fs::path shot = dir / "island.png";
  // Under the sanitizers the child skips the leak check: X11 and Mesa leave
  // allocations behind at exit that cannot be told from ours.
  const std::string command = "timeout 120 env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -n " +
                              std::to_string(100 + getpid() % 800) + " -s '-screen 0 1280x1024x24' " +
                              testing_support::ProgramPath() + " --data-dir " + dir.string() + " --screenshot " +
                              shot.string() + " --frames " + std::to_string(kFrames) + " > /dev/null 2>&1";
  // A failure is only recorded here, since gtest's ASSERT cannot be used in a function that
  // returns a value. Without a picture the function returns the image without pixels, and the
  // callers stop at their check of its size.
  EXPECT_EQ(RunShell(command), 0);
  int channels = 0;
  // The last argument asks for four channels whatever the file holds, which is what the offset in
  // At() counts on.
  unsigned char* data = stbi_load(shot.c_str(), &image.width, &image.height, &channels, 4);
  EXPECT_TRUE(data) << "no PNG at " << shot;
  if (!data) return image;
  image.rgba.assign(data, data + size_t(image.width) * size_t(image.height) * 4);
  stbi_image_free(data);
  return image;
}

// The process id keeps test programs running at the same time apart; leftovers under the same name
// are cleared so that no old save is loaded.
fs::path FreshDir(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(IslandScreenshot, ShowsTheMoneyDisplayTheMinerAndSunlitTiles) {
  // A machine without the tool skips the test instead of failing it.
  if (RunShell("command -v xvfb-run > /dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = FreshDir("oreworks_island_shot_");
  const Image image = Screenshot(dir);
  // The pixels are in memory by now, so the folder can go before the first check that might end
  // the test.
  fs::remove_all(dir);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);

  const Layout layout = LayOutIsland();
  const int white =
      image.Count(layout.moneyLabel, [](glm::vec3 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; });
  EXPECT_GT(white, 40) << "the money amount is written in white in its label";
  const int gold = image.Count(layout.moneyIcon, [](glm::vec3 c) { return c.r > 0.8f && c.g > 0.55f && c.b < 0.4f; });
  EXPECT_GT(gold, 40) << "the coin icon beside it";

  const platform::Rect chest{layout.player.x - 4, layout.player.y - 4, 9, 9};
  // Green is the strongest channel in grass, which therefore passes neither half of this
  // condition: the first wants red well above green, the second blue above both others. More than
  // 5 of the box's 81 pixels have to match.
  const int miner = image.Count(chest, [](glm::vec3 c) { return c.r - c.g > 0.2f || (c.b > c.g && c.b > c.r); });
  EXPECT_GT(miner, 5) << "the miner's red shirt or blue overalls at (" << layout.player.x << ", " << layout.player.y
                      << ")";

  for (size_t i = 0; i < layout.grass.size(); ++i) {
    const glm::vec3 got = image.At(int(layout.grass[i].x), int(layout.grass[i].y));
    const glm::vec3 want = layout.grassLit[i];
    // Each channel may differ by 0.04, about 10 steps of 255.
    EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(got - want), glm::vec3(0.04f))))
        << "sunlit grass at (" << layout.grass[i].x << ", " << layout.grass[i].y << "): got (" << got.r << ", " << got.g
        << ", " << got.b << "), want (" << want.r << ", " << want.g << ", " << want.b << ")";
  }
}

TEST(IslandScreenshot, ShowsAHalfBuiltHouseWithItsWallsUpAndNoRoofYet) {
  if (RunShell("command -v xvfb-run > /dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world && !world->sites.empty());
  // The same text goes into the program's store on disk and into the in-process scene, so both
  // show the same stage of the house.
  const std::string saved = HalfBuiltHouse(*world);
  const fs::path dir = FreshDir("oreworks_site_shot_");
  {
    // The block ends the test's own hold on the store before the program opens the file, and the
    // flush has the save written by then.
    platform::Prefs::OpenResult opened = platform::Prefs::Open(platform::Prefs::DefaultFile(dir));
    ASSERT_TRUE(opened.prefs) << opened.message;
    opened.prefs->SetString("save_data", saved);
    opened.prefs->Flush();
  }
  const Image image = Screenshot(dir);
  fs::remove_all(dir);
  ASSERT_EQ(image.width, kWidth);

  glm::vec2 walls{0, 0}, roof{0, 0};
  // Only the two points are wanted here, so the returned layout is dropped.
  LayOutIsland(saved, &walls, &roof);
  const platform::Rect wallBox{walls.x - 3, walls.y - 3, 7, 7};
  // All three channels have to be fairly bright, with blue allowed to be the weakest. Of the 49
  // pixels in the box more than 30 must match, so a thin edge of wall is not enough.
  const int cream = image.Count(wallBox, [](glm::vec3 c) { return c.r > 0.7f && c.g > 0.62f && c.b > 0.45f; });
  EXPECT_GT(cream, 30) << "the cream walls stand at (" << walls.x << ", " << walls.y << ")";
  const platform::Rect roofBox{roof.x - 3, roof.y - 3, 7, 7};
  // One red pixel in this box fails the test, while the wall check above shows that the house is
  // in the picture at all.
  const int red = image.Count(roofBox, [](glm::vec3 c) { return c.r > 0.45f && c.r - c.g > 0.3f; });
  EXPECT_EQ(red, 0) << "no red roof yet at (" << roof.x << ", " << roof.y << ")";
}

}  // namespace

namespace {

// The first storage's first worker, hired before the start (its upgrade's stored level).
constexpr const char* kHiredKey = "storage_start_worker1_level";
// At 60 frames a second this is 1.5 seconds. If walking speed or the distance to the mine changes,
// the state check below tells whether the worker is still on its way.
constexpr int kWorkerFrames = 90;  // half-way from its drop-off point to its first mine

// Green is bounded on both sides to single out orange: less of it would be red, more would be
// yellow. The same test serves for finding the helmet in one place and for missing it in another.
bool WorkerHelmet(glm::vec3 c) { return c.r > 0.65f && c.g > 0.3f && c.g < 0.62f && c.b < 0.3f; }

}  // namespace

TEST(IslandScreenshot, ShowsAHiredWorkerWalkingToItsMine) {
  if (RunShell("command -v xvfb-run > /dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path dir = fs::temp_directory_path() / ("oreworks_worker_shot_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    auto opened = platform::Prefs::Open(dir / "prefs.db");
    ASSERT_TRUE(opened.prefs);
    opened.prefs->SetInt(kHiredKey, 1);
    // Written out before the block closes the store, because the program reads the hired level
    // when it starts.
    opened.prefs->Flush();
  }
  const fs::path shot = dir / "workers.png";
  // The display number lies between 100 and 899 and is shifted by 400 from the one the other
  // screenshots use. Process 1000 starts at 300 there and at 700 here, so the two do not begin
  // with the same display; xvfb-run moves on to another if the number is taken.
  const std::string command = "timeout 120 env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -n " +
                              std::to_string(100 + (getpid() + 400) % 800) + " -s '-screen 0 1280x1024x24' " +
                              testing_support::ProgramPath() + " --data-dir " + dir.string() + " --screenshot " +
                              shot.string() + " --frames " + std::to_string(kWorkerFrames) + " > /dev/null 2>&1";
  ASSERT_EQ(RunShell(command), 0);
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(shot.c_str(), &image.width, &image.height, &channels, 4);
  ASSERT_TRUE(data) << "no PNG at " << shot;
  image.rgba.assign(data, data + size_t(image.width) * size_t(image.height) * 4);
  stbi_image_free(data);
  fs::remove_all(dir);

  // The same start in-process: where the worker is and that it walks.
  auto world = oreworks::LoadWorldData("world", nullptr);
  ASSERT_TRUE(world);
  auto prefs = platform::Prefs::InMemory();
  // The worker has to be hired in this store as well, before the island is built, or the
  // in-process scene would have none to compare with.
  prefs->SetInt(kHiredKey, 1);
  platform::Scene scene(prefs.get());
  scene.SetRealtimeFollowsFrames(true);
  platform::Screen& screen = platform::Screen::Of(scene);
  screen.width = kWidth;
  screen.height = kHeight;
  oreworks::HapticsManager::ResetApplicationState();
  oreworks::BuildIsland(scene, *world);
  platform::Camera::main(scene)->SetPixelSize(kWidth, kHeight);
  for (int i = 0; i < kWorkerFrames; ++i) scene.Step(1.f / 60.f);
  platform::GameObject* storage = scene.Find("Storage storage_start");
  ASSERT_NE(storage, nullptr);
  oreworks::WorkerController* worker = storage->GetComponent<oreworks::StorageController>()->worker1.Get();
  ASSERT_TRUE(worker && worker->gameObject().activeInHierarchy());
  // These checks make the picture meaningful: a worker still at its drop-off point, or already at
  // the mine, would not show that the program draws it on the way.
  EXPECT_EQ(worker->CurrentState(), oreworks::WorkerController::State::WalkingToMine);
  EXPECT_GT(glm::length(worker->agent->velocity()), 1) << "walking";
  EXPECT_GT(glm::distance(worker->transform().position(), worker->storePosition), 1.5f) << "left its drop-off point";

  const glm::vec2 helmet = glm::vec2(
      platform::Camera::main(scene)->WorldToScreenPoint(worker->transform().position() + glm::vec3(0, 1.95f, 0)));
  // The box is 21 pixels wide and high, 441 in all, and more than 4 of them must have the helmet's
  // colour.
  const platform::Rect around{helmet.x - 10, helmet.y - 10, 21, 21};
  EXPECT_GT(image.Count(around, WorkerHelmet), 4)
      << "the worker's orange helmet at (" << helmet.x << ", " << helmet.y << ")";
  // The drop-off point is taken at the same height as the helmet, so a worker drawn there without
  // having moved would fill this box with orange and fail the test.
  const glm::vec2 start =
      glm::vec2(platform::Camera::main(scene)->WorldToScreenPoint(worker->storePosition + glm::vec3(0, 1.95f, 0)));
  EXPECT_LT(image.Count({start.x - 10, start.y - 10, 21, 21}, WorkerHelmet), 2)
      << "no longer at its drop-off point (" << start.x << ", " << start.y << ")";
}
