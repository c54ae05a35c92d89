// The island's sounds heard through OpenAL Soft's file-writing backend: a
// mining hit sounds when it happens, the Sound switch silences everything and
// is kept across a restart, the sea's loop sits at the nearest shore.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "content/HudBuilder.h"
#include "content/Island.h"
#include "economy/IdleManager.h"
#include "economy/UpgradeController.h"
#include "mining/MineController.h"
#include "mining/StorageController.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "services/SoundManager.h"
#include "support/SceneFixture.h"
#include "support/WaveCapture.h"
#include "ui/InterfaceManager.h"
#include "ui/SettingsPopup.h"
#include "world/BuildController.h"
#include "world/BuildableController.h"
#include "world/SeaAmbience.h"
#include "world/TileController.h"

namespace {

using namespace oreworks;
using testing_support::WaveCapture;
using testing_support::WaveFile;
using Clock = std::chrono::steady_clock;

constexpr int kHeard = 2000;  // a sample above this is a sound, not the quiet sea

class IslandSound : public testing_support::SceneFixture {
 protected:
  IslandSound() {
    WaveCapture::Get();
    std::string error;
    auto loaded = LoadWorldData("world", &error);
    EXPECT_TRUE(loaded) << error;
    world = *loaded;
    std::optional<platform::SoundBank> bank = platform::LoadSoundBank(&error);
    EXPECT_TRUE(bank) << error;
    audio = platform::Audio::Open(std::move(*bank));
    platform::Audio::SetCurrent(audio.get());
    started = Clock::now();
    Build();
  }
  ~IslandSound() override {
    scene.reset();
    audio.reset();
  }

  void Build() {
    HapticsManager::ResetApplicationState();
    SoundManager::ResetApplicationState();
    BuildIsland(*scene, world);
    Frames(1);
  }
  void Restart() {
    scene->Quit();
    scene.reset();
    scene = std::make_unique<platform::Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    Build();
  }

  double Now() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
  // Frames at about the real pace for `seconds`.
  void Run(double seconds) {
    const double until = Now() + seconds;
    while (Now() < until) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  // Closes the device and reads what it wrote; our clock is lined up with the file's at its end.
  WaveFile Finish() {
    scene.reset();
    const double closed = Now();
    audio.reset();
    WaveFile wave;
    EXPECT_TRUE(WaveCapture::Get().Read(wave));
    shift = wave.Seconds() - closed;
    return wave;
  }
  double At(double ours) const { return ours + shift; }

  void Quiet() { scene->FindObjectOfType<SeaAmbience>()->SetEnabled(false); }
  MineController* NearestMine() const {
    const glm::vec3 player = GameManager::Instance()->Player()->transform().position();
    MineController* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (MineController* m : scene->FindObjectsOfType<MineController>())
      if (m->CurrentHits() > 0 && glm::distance(m->transform().position(), player) < bestDistance) {
        best = m;
        bestDistance = glm::distance(m->transform().position(), player);
      }
    return best;
  }

  WorldData world;
  std::unique_ptr<platform::Audio> audio;
  Clock::time_point started;
  double shift = 0;
};

TEST_F(IslandSound, AMiningHitIsHeardAtTheMomentOfTheHit) {
  ASSERT_TRUE(audio->HasDevice());
  Quiet();
  Run(0.4);
  MineController* mine = NearestMine();
  ASSERT_NE(mine, nullptr);
  const double hit = Now();
  mine->Mine(1, nullptr, {}, false);
  Run(0.4);
  const WaveFile wave = Finish();
  const double onset = wave.Onset(kHeard);
  ASSERT_GE(onset, 0) << "the hit was not heard";
  EXPECT_NEAR(onset, At(hit), 0.15);
  EXPECT_LT(wave.Peak(0, onset - 0.01), kHeard) << "nothing as loud before the hit";
}

TEST_F(IslandSound, TheSoundSwitchSilencesEverythingAndIsKeptAfterARestart) {
  Run(0.3);
  // Open the settings and tap the Sound switch.
  auto* hud = GameManager::Instance()->InterfaceManager().Get();
  hud->settingsButton->Press();
  Run(0.8);
  platform::GameObject* toggle = scene->Find(hud::kSoundToggle);
  ASSERT_NE(toggle, nullptr);
  toggle->GetComponent<platform::Button>()->Press();
  const double off = Now();
  EXPECT_TRUE(audio->muted());
  EXPECT_EQ(prefs->GetInt("sound_enabled", 1), 0);
  // Hits, ore pickups, the sea, a popup closing: none of it is heard.
  for (int i = 0; i < 3; ++i) {
    if (MineController* mine = NearestMine()) mine->Mine(1, nullptr, {}, false);
    Run(0.3);
  }
  hud->settingsPopup->Hide();
  Run(0.3);

  Restart();
  EXPECT_TRUE(audio->muted()) << "the choice is read again at start";
  Run(0.3);
  const double on = Now();
  SoundManager::Instance()->SoundEnabled(true);
  Quiet();
  NearestMine()->Mine(1, nullptr, {}, false);
  Run(0.4);
  const WaveFile wave = Finish();
  EXPECT_EQ(wave.Peak(At(off) + 0.1, At(on) - 0.1), 0) << "silent while switched off";
  EXPECT_GT(wave.Peak(At(on), wave.Seconds()), kHeard) << "heard again once switched on";
}

TEST_F(IslandSound, HiringAWorkerIsHeardButItsLaterLevelsAreNot) {
  ASSERT_TRUE(audio->HasDevice());
  auto* storage = scene->Find("Storage storage_start")->GetComponent<StorageController>();
  storage->site->buildController->BuildComplete(false);
  IdleFramework::IdleManager::Instance()->GetCurrency("money")->SetAmmount(1e6f);
  Run(0.8);  // the build's own sounds end
  const platform::SoundId hired = audio->Find("worker_hired");
  ASSERT_GE(hired, 0);
  IdleFramework::UpgradeController* hire = storage->worker1Upgrade.Get();
  hire->Upgrade();
  EXPECT_EQ(hire->level, 1);
  EXPECT_EQ(audio->PlayingVoices(hired), 1) << "heard as the worker is hired";
  Run(0.6);
  ASSERT_EQ(audio->PlayingVoices(hired), 0);
  hire->Upgrade();
  EXPECT_EQ(hire->level, 2);
  EXPECT_EQ(audio->PlayingVoices(hired), 0) << "a faster worker is not hired again";
}

TEST_F(IslandSound, TheSeaPlaysFromTheNearestShore) {
  SeaAmbience* sea = scene->FindObjectOfType<SeaAmbience>();
  ASSERT_NE(sea, nullptr);
  // From the middle of an unlocked tile at the water the shore is half a tile
  // away (one of its own sides); from a tile inside the island, farther.
  for (const platform::Ref<TileController>& ref : sea->tiles) {
    const TileController* tile = ref.Get();
    if (!tile || !tile->Unlocked()) continue;
    const glm::vec3 centre = tile->transform().position();
    const std::optional<glm::vec3> shore = sea->NearestShore(centre);
    ASSERT_TRUE(shore);
    bool edge = false;
    for (const auto& n : tile->Neighbors()) edge = edge || !n || !n->Unlocked();
    if (edge)
      EXPECT_NEAR(glm::distance(*shore, centre), world.tileSize * 0.5f, 1e-3f);
    else
      EXPECT_GT(glm::distance(*shore, centre), world.tileSize * 0.5f + 1e-3f);
  }
  // A tile bought at the water moves the shore out: the side it shares with
  // the land is water no more.
  TileController* bought = nullptr;
  glm::vec3 nearSide{0};
  for (const platform::Ref<TileController>& ref : sea->tiles) {
    TileController* tile = ref.Get();
    if (!tile || tile->Unlocked() || bought) continue;
    for (const auto& n : tile->Neighbors())
      if (const TileController* land = n.Get(); land && land->Unlocked()) {
        bought = tile;
        // Half a unit inside the land, before the shared side.
        const glm::vec3 to = tile->transform().position() - land->transform().position();
        nearSide = land->transform().position() + to * ((world.tileSize * 0.5f - 0.5f) / glm::length(to));
      }
  }
  ASSERT_NE(bought, nullptr);
  EXPECT_NEAR(glm::distance(*sea->NearestShore(nearSide), nearSide), 0.5f, 1e-3f);
  bought->Unlocked(true);
  EXPECT_GT(glm::distance(*sea->NearestShore(nearSide), nearSide), 0.5f + 1e-3f);
  // The loop follows the listener, offset towards the water.
  Run(0.3);
  ASSERT_TRUE(audio->IsPlaying(sea->voice));
  sea->SetEnabled(false);
  EXPECT_FALSE(audio->IsPlaying(sea->voice)) << "stops with its component";
}

}  // namespace
