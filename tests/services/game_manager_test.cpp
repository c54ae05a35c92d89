/*
 * Starts a small scene with a game manager, a save manager and two currencies, and checks what
 * reaches the preference store and what a later run reads back. Runs share the fixture's store,
 * while Run rebuilds the scene and refreshes the component pointers. Further tests cover a second
 * manager in one scene and the camera impulse and haptic pulse sent by an impact. The last test
 * leaves the scene aside and loads the settings asset from a temporary directory, dropping the
 * kept settings before each load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "economy/Ammount.h"
#include "economy/CurrencyController.h"
#include "persistence/SaveImplementation.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "services/GameManager.h"
#include "services/GameSettings.h"
#include "services/HapticsManager.h"
#include "support/SceneFixture.h"

using IdleFramework::CurrencyController;
using oreworks::GameManager;
using oreworks::HapticsManager;
using oreworks::ImpactFeedbackType;
using platform::LogCapture;
using platform::LogLevel;
using testing_support::SceneFixture;

namespace {

class GameManagerTest : public SceneFixture {
 protected:
  // The haptics manager's singleton state is static and outlives a test, so it is cleared on both
  // sides.
  void SetUp() override { HapticsManager::ResetApplicationState(); }
  void TearDown() override { HapticsManager::ResetApplicationState(); }

  // One application run: the bootstrap with a save manager, money and coal
  // currencies and a starting grant of 100 money and 5 coal.
  // A run's end destroys its haptics manager; the next run is a new process.
  void OnRestart() override { HapticsManager::ResetApplicationState(); }
  // The pointers from the preceding run are replaced here; do not hold on to copies of them across
  // a call.
  void Run() {
    Restart();
    // Components are added first and wired afterwards, but inside one Build callback: the tests
    // count on the save manager and the grant list being in place when the manager loads.
    scene->Build([&](platform::Scene& s) {
      platform::GameObject* bootstrap = s.CreateGameObject("Game");
      game = bootstrap->AddComponent<GameManager>();
      bootstrap->AddComponent<platform::CameraImpulseSource>();
      game->saveImplementation = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();
      money = MakeCurrency(s, "money");
      coal = MakeCurrency(s, "coal");
      game->startingCurrencies = {{money, 100}, {coal, 5}};
    });
  }
  static CurrencyController* MakeCurrency(platform::Scene& s, const char* id) {
    auto* c = s.CreateGameObject(id)->AddComponent<CurrencyController>();
    // The id becomes part of the stored key: "money" is saved under "money_ammount".
    c->id = id;
    c->prefix = id;
    return c;
  }

  GameManager* game = nullptr;
  CurrencyController* money = nullptr;
  CurrencyController* coal = nullptr;
};

}  // namespace

TEST_F(GameManagerTest, FirstRunGrantsTheStartingCurrenciesAndLaterRunsReadTheStoredAmounts) {
  Run();
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_EQ(money->Ammount(), 100.f);
  EXPECT_EQ(coal->Ammount(), 5.f);
  // The fallback of -1 tells a missing key from a stored value, which matters most for
  // "onboarding", where the expected value is 0.
  EXPECT_EQ(prefs->GetFloat("money_ammount", -1), 100.f);
  EXPECT_EQ(prefs->GetInt("onboarding", -1), 0);
  Frames(1);
  EXPECT_EQ(money->CurrentAmmount(), 100.f);

  // Leaves 100 - 60 = 40. The next run must read 40; a repeated grant would show 100 or 140.
  money->TryRemoveAmmount(60);
  Run();  // second run: the list is ignored
  EXPECT_EQ(money->Ammount(), 40.f);
  EXPECT_EQ(coal->Ammount(), 5.f);

  prefs->DeleteAll();  // the cheat reset: the next start is a first run again
  Run();
  EXPECT_EQ(money->Ammount(), 100.f);
}

TEST_F(GameManagerTest, ASecondGameManagerRemovesItselfAndLoadsNothing) {
  // Capturing starts before Build so that the load line written during the start is counted.
  LogCapture log;
  GameManager* second = nullptr;
  scene->Build([&](platform::Scene& s) {
    game = s.CreateGameObject("Game")->AddComponent<GameManager>();
    game->saveImplementation = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();
    second = s.CreateGameObject("Game 2")->AddComponent<GameManager>();
    second->saveImplementation = game->saveImplementation;
    money = MakeCurrency(s, "money");
    // The grant hangs on the second manager alone, so a balance of 0 below proves that its list
    // was not used.
    second->startingCurrencies = {{money, 100}};
  });
  // The duplicate's removal is looked for after a full frame.
  Frames(1);
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_EQ(scene->Find("Game 2"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Info, "[SaveManager::LoadData] save_data"), 1);
  EXPECT_EQ(money->Ammount(), 0.f);
  EXPECT_EQ(game->SaveImplementation(), game->saveImplementation.Get());

  // Destroying the scene must also clear the static instance, or the next test would see a
  // dangling manager.
  scene.reset();
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST_F(GameManagerTest, ImpactFeedbackShakesTheCameraAndPulsesUnlessHapticsAreOff) {
  struct Case {
    int stored;  // "haptics_enabled"; -1: never stored
    long pulses;
  };
  const Case cases[] = {{-1, 1}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    // Wipes the value stored by the preceding case, so that -1 really means a missing key, which
    // counts as haptics on.
    prefs->DeleteAll();
    if (c.stored >= 0) prefs->SetInt("haptics_enabled", c.stored);
    // The run comes after the store is prepared because the restart drops the old haptics manager
    // and the new one reads the switch afresh.
    Run();
    platform::Transform& at = scene->CreateGameObject("rock")->transform();
    at.SetPosition({3, 0, -7});
    // The pulse counter is global and still holds the preceding case's pulses.
    platform::Haptics::ResetCount();
    game->ImpactFeedback(ImpactFeedbackType::Mining, at);
    const auto& impulses = scene->GetSystem<platform::CameraSystem>().Impulses();
    // One impulse is expected in the case with haptics off too: the switch silences the pulse, not
    // the camera.
    ASSERT_EQ(impulses.size(), 1u) << c.stored;
    EXPECT_EQ(impulses[0].origin, glm::vec3(3, 0, -7)) << "at the hit";
    EXPECT_EQ(impulses[0].asked, glm::vec3(1, 1, 1));
    EXPECT_EQ(platform::Haptics::PulseCount(), c.pulses) << c.stored;
  }
}

TEST(GameSettingsAsset, LoadsTheBuiltInAssetAndIsNullWhenItIsMissingOrMalformed) {
  // Instance keeps what it loaded, so an earlier test's result has to be dropped first.
  oreworks::GameSettings::Forget();
  const oreworks::GameSettings* settings = oreworks::GameSettings::Instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->enableCheats);
  EXPECT_EQ(oreworks::GameSettings::Instance(), settings);  // kept

  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("oreworks_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  platform::Resources::SetAssetDir(dir);
  struct Case {
    const char* text;  // nullptr: no file
    bool loads;
    bool cheats;
  };
  // An empty object loads with cheats off, whereas a number in place of a boolean, or an array at
  // the top level, refuses the whole asset.
  const Case cases[] = {
      {nullptr, false, false},
      {"{\"enableCheats\": true}", true, true},
      {"{}", true, false},
      {"{\"enableCheats\": tru}", false, false},
      {"{\"enableCheats\": 1}", false, false},
      {"[]", false, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "GameSettings.json");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Instance reads it.
    if (c.text) std::ofstream(dir / "GameSettings.json") << c.text;
    oreworks::GameSettings::Forget();
    LogCapture log;
    const oreworks::GameSettings* s = oreworks::GameSettings::Instance();
    EXPECT_EQ(s != nullptr, c.loads) << (c.text ? c.text : "missing");
    if (s) {
      EXPECT_EQ(s->enableCheats, c.cheats);
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error, "GameSettings"), 1) << (c.text ? c.text : "missing");
    }
  }
  // Puts the default asset directory back before the temporary one is deleted; the Forget below
  // keeps the last case's result from reaching later tests.
  platform::Resources::SetAssetDir({});
  std::filesystem::remove_all(dir);
  oreworks::GameSettings::Forget();
}
