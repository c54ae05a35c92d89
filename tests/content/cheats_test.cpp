// The cheat panel on the island: present only when cheats are enabled, its
// money field, the interface toggle, the unlocks, the designer shortcuts and
// a reset that really gives a first run.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "content/CheatsBuilder.h"
#include "content/Island.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveManager.h"
#include "persistence/TaskController.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/CheatsManager.h"
#include "services/CreativeHelpers.h"
#include "services/GameManager.h"
#include "services/GameSettings.h"
#include "services/HapticsManager.h"
#include "support/SceneFixture.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"

namespace {

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using namespace oreworks;

class Cheats : public testing_support::SceneFixture {
 protected:
  Cheats() {
    std::string error;
    auto loaded = LoadWorldData("world", &error);
    EXPECT_TRUE(loaded) << error;
    world = *loaded;
    GameSettings::OverrideEnableCheats(true);
  }
  ~Cheats() override {
    scene.reset();
    GameSettings::OverrideEnableCheats(std::nullopt);
    HapticsManager::ResetApplicationState();
  }

  // The game as it starts: the island registered as scene 0 and loaded.
  void Start(platform::Scene& s) {
    HapticsManager::ResetApplicationState();
    s.RegisterScene(0, [this](platform::Scene& built) { BuildIslandObjects(built, world); });
    s.LoadScene(0);
    s.Step(testing_support::kFrame);
  }
  void Start() { Start(*scene); }

  CheatsManager* Panel() const { return scene->FindObjectOfType<CheatsManager>(true); }
  // Opens the panel through its button, as a designer does; its buttons only work while it shows.
  CheatsManager* Open() {
    CheatsManager* panel = Panel();
    if (panel) panel->openButton->Press();
    return panel;
  }
  CurrencyController* Currency(const char* id) const { return IdleManager::Instance()->GetCurrency(id); }
  std::vector<TileController*> Tiles() const { return scene->FindObjectsOfType<TileController>(true); }
  int UnlockedTiles() const {
    int n = 0;
    for (TileController* t : Tiles()) n += t->Unlocked();
    return n;
  }

  WorldData world;
};

TEST_F(Cheats, DisabledCheatsLeaveNoPanelAndNoButton) {
  GameSettings::OverrideEnableCheats(false);
  Start();
  Frames(1);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(scene->Find("Cheats"), nullptr);
  EXPECT_EQ(scene->Find(cheats::kOpenButton), nullptr);
}

TEST_F(Cheats, ThePanelStartsClosedAndOpensAndCloses) {
  Start();
  CheatsManager* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->active);
  EXPECT_FALSE(panel->canvas->activeSelf());
  panel->openButton->Press();
  EXPECT_TRUE(panel->active);
  EXPECT_TRUE(panel->canvas->activeSelf());
  panel->closeButton->Press();
  EXPECT_FALSE(panel->canvas->activeSelf());
}

TEST_F(Cheats, AddMoneyAddsTheFieldsAmountToEveryCurrencyAndRefusesAnythingElse) {
  Start();
  Open();
  CheatsManager* panel = Panel();
  Currency("money")->SetAmmount(100);
  Currency("coal")->SetAmmount(3);
  panel->moneyToAddField->SetText("500");
  panel->addMoneyButton->Press();
  EXPECT_EQ(Currency("money")->Ammount(), 600);
  EXPECT_EQ(Currency("coal")->Ammount(), 503);
  EXPECT_EQ(Currency("iron_ore")->Ammount(), 500);

  for (const char* text : {"", "abc", "nan", "NaN", "inf", "-inf", "1e99", "12abc", " "}) {
    panel->moneyToAddField->SetText(text);
    EXPECT_FALSE(panel->MoneyToAdd()) << '"' << text << '"';
    panel->addMoneyButton->Press();
    EXPECT_EQ(Currency("money")->Ammount(), 600) << '"' << text << '"';
  }
}

TEST_F(Cheats, TheInterfaceToggleHidesEveryListedObjectThenShowsEveryOne) {
  Start();
  Open();
  CheatsManager* panel = Panel();
  ASSERT_EQ(panel->toggleUiObjects.size(), 3u);
  panel->toggleUiObjects[0]->SetActive(false);  // whatever state each had
  panel->uiButton->Press();
  for (const auto& object : panel->toggleUiObjects) EXPECT_FALSE(object->activeSelf()) << object->name();
  panel->uiButton->Press();
  for (const auto& object : panel->toggleUiObjects) EXPECT_TRUE(object->activeSelf()) << object->name();
}

TEST_F(Cheats, UnlockTilesOpensTheWholeMapForGood) {
  Start();
  Open();
  ASSERT_LT(UnlockedTiles(), int(Tiles().size()));
  Panel()->unlockTilesButton->Press();
  Frames(200);  // past an auto-save
  EXPECT_EQ(UnlockedTiles(), int(Tiles().size()));

  scene->Quit();
  scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  Start();
  EXPECT_EQ(UnlockedTiles(), int(Tiles().size())) << "kept across a restart";
}

TEST_F(Cheats, NextLevelFillsTheBarAndRegionButtonsMoveThePlayer) {
  Start();
  Open();
  Panel()->nextLevelButton->Press();
  EXPECT_TRUE(IdleManager::Instance()->levelLocked) << "the level-up waits";
  ASSERT_EQ(Panel()->regionButtons.size(), world.regions.size());
  ASSERT_GE(world.regions.size(), 2u);
  Panel()->regionButtons[1].button->Press();
  Frames(3);
  const glm::vec3 at = GameManager::Instance()->Player()->transform().position();
  const glm::vec3 region = world.TileCenter(world.regions[1].tile);
  EXPECT_NEAR(at.x, region.x, 0.5f);
  EXPECT_NEAR(at.z, region.z, 0.5f);
}

// Clicks a button at the very start of the next frame, as the event system
// does with a tap (the rest of that frame still runs afterwards).
class TapAtFrameStart : public platform::Component {
 public:
  static constexpr int kExecutionOrder = -10000;
  platform::Ref<platform::Button> button;
  void Update() override {
    Component::Update();
    if (platform::Button* b = button.Get()) b->Press();
    button = nullptr;
  }
};

// Every stored key and value, for comparing two stores.
std::map<std::string, std::string> Dump(const platform::Prefs& p) {
  std::map<std::string, std::string> out;
  for (const std::string& key : p.Keys())
    out[key] = std::to_string(p.GetInt(key)) + "|" + std::to_string(p.GetFloat(key)) + "|" + p.GetString(key);
  return out;
}

TEST_F(Cheats, AResetDuringABackgroundSaveGivesExactlyAFirstRun) {
  // A save started in those frames writes its text from another thread; on a
  // loaded machine it may still be on its way when the frames are done, so
  // both stores are compared once no save is in flight.
  const auto settle = [&] {
    for (int i = 0; i < 2000; ++i) {
      auto* save = GameManager::Instance()->SaveImplementation();
      if (save == nullptr || !save->IsSaving()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Frames(1);
    }
    ADD_FAILURE() << "a background save never finished";
  };
  // What a first run stores in its first 201 frames.
  auto fresh = platform::Prefs::InMemory();
  scene = std::make_unique<platform::Scene>(fresh.get());
  scene->SetRealtimeFollowsFrames(true);
  Start();
  Frames(200);
  settle();
  const auto firstRun = Dump(*fresh);
  scene->Quit();
  scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);

  Start();
  CheatsManager* panel = Open();
  panel->moneyToAddField->SetText("5000");
  panel->addMoneyButton->Press();
  panel->unlockTilesButton->Press();
  panel->nextLevelButton->Press();
  Frames(150);

  // A background save whose text is waiting to be stored when the reset is clicked.
  auto* save = GameManager::Instance()->SaveImplementation();
  ASSERT_NE(save, nullptr);
  Frames(1);
  save->SetDirty();
  save->SaveData();
  ASSERT_TRUE(save->IsSaving());
  for (int i = 0; i < 400 && save->Tasks()->QueuedCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(save->Tasks()->QueuedCount(), 1u);
  Currency("money")->AddAmmount(1);  // a currency stored at once in the reset frame
  scene->CreateGameObject("Finger")->AddComponent<TapAtFrameStart>()->button = panel->resetButton;
  Frames(1);  // the reset frame: the tap, the rest of the frame, then the old scene goes and the new one is built
  Frames(201);
  settle();
  EXPECT_EQ(Dump(*prefs), firstRun);
  EXPECT_EQ(IdleManager::Instance()->CurrentLevel(), 0);
  EXPECT_LT(UnlockedTiles(), int(Tiles().size()));
}

TEST_F(Cheats, UnlockByTagCompletesOnlyTheSitesWhoseBuildableCarriesIt) {
  Start();
  CheatsManager* panel = Open();
  std::vector<BuildableController*> buildables = scene->FindObjectsOfType<BuildableController>(true);
  ASSERT_FALSE(buildables.empty());
  const auto ready = [&](std::string_view tag) {
    int n = 0, all = 0;
    for (BuildableController* b : buildables)
      if (b->gameObject().CompareTag(tag)) {
        ++all;
        n += b->CurrentState() == BuildableController::State::Ready;
      }
    return std::pair(n, all);
  };
  const auto houses = ready("House");
  ASSERT_GT(houses.second, 0) << "the island has houses";
  EXPECT_EQ(houses.first, 0);
  panel->UnlockWithTag("Nothing");  // a tag no buildable carries
  EXPECT_EQ(ready("House").first, 0);
  panel->unlockHousesButton->Press();
  EXPECT_EQ(ready("House").first, houses.second);
  for (BuildableController* b : buildables) {
    if (!b->gameObject().CompareTag("House")) {
      EXPECT_EQ(b->CurrentState(), BuildableController::State::Build) << b->gameObject().name();
    }
  }
  for (BuildController* site : scene->FindObjectsOfType<BuildController>(true)) {
    if (site->gameObject().CompareTag("House")) {
      EXPECT_TRUE(site->FullyPaid()) << site->gameObject().name();
    }
  }
  panel->unlockBuildingsButton->Press();
  panel->unlockBridgesButton->Press();
  for (BuildableController* b : buildables)
    EXPECT_EQ(b->CurrentState(), BuildableController::State::Ready) << b->gameObject().name();
}

TEST_F(Cheats, AResetAlsoForgetsTheHapticsChoiceOfTheKeptManager) {
  Start();
  HapticsManager* haptics = HapticsManager::Instance();
  ASSERT_NE(haptics, nullptr);
  haptics->HapticsEnabled(false);
  Open()->ResetGame();
  Frames(2);
  ASSERT_EQ(HapticsManager::Instance(), haptics) << "kept across the load";
  EXPECT_TRUE(haptics->HapticsEnabled()) << "a first run starts with vibration on";
}

// The capture aid: every tile open once loading is done, and B completes the
// configured buildings once.
TEST_F(Cheats, TheCaptureAidOpensTilesAfterLoadingAndBuildsOnce) {
  GameSettings::OverrideEnableCheats(false);
  Start();
  auto* save = GameManager::Instance()->SaveImplementation();
  save->SetDirty();
  Frames(150);  // a save with every tile's record, most of them locked
  // The text comes back from the background thread: wait for it to be stored.
  for (int i = 0; i < 2000 && (save->IsSaving() || prefs->GetString("save_data").empty()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Frames(1);
  }
  ASSERT_NE(prefs->GetString("save_data").find("\"unlocked\":false"), std::string::npos);
  scene->Quit();
  scene = std::make_unique<platform::Scene>(prefs.get());
  scene->SetRealtimeFollowsFrames(true);
  CreativeHelpers* helpers = nullptr;
  HapticsManager::ResetApplicationState();
  scene->RegisterScene(0, [&](platform::Scene& s) {
    BuildIslandObjects(s, world);
    helpers = s.CreateGameObject("Capture")->AddComponent<CreativeHelpers>();
    for (BuildController* b : s.FindObjectsOfType<BuildController>(true))
      if (b->gameObject().CompareTag("House")) {
        helpers->buildings.push_back(&b->gameObject());
        break;
      }
  });
  scene->LoadScene(0);
  Frames(2);
  EXPECT_EQ(UnlockedTiles(), int(Tiles().size())) << "the loaded records did not lock them again";
  ASSERT_EQ(helpers->builds.size(), 1u);
  BuildController* site = helpers->builds[0].Get();
  const auto ready = [](BuildController* b) {
    return b->GetComponentInParent<BuildableController>(true)->CurrentState() == BuildableController::State::Ready;
  };
  ASSERT_FALSE(ready(site));
  scene->input().QueueKey(platform::Key::B, true);
  Frames(1);
  EXPECT_TRUE(helpers->isBuilding);
  Frames(2);
  EXPECT_TRUE(ready(site));
  EXPECT_TRUE(site->FullyPaid());
  // A second B, even with another building configured, does nothing more.
  BuildController* other = nullptr;
  for (BuildController* b : scene->FindObjectsOfType<BuildController>(true))
    if (b != site && b->gameObject().CompareTag("House")) other = b;
  ASSERT_NE(other, nullptr) << "a second house";
  ASSERT_FALSE(ready(other));
  helpers->builds.push_back(other);
  scene->input().QueueKey(platform::Key::B, false);
  scene->input().QueueKey(platform::Key::B, true);
  Frames(3);
  EXPECT_FALSE(ready(other));
}

}  // namespace
