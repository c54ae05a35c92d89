/*
 * Follows singleton instances through their life: created on demand or found in the scene, kept
 * across scene loads, and refused once destroyed. Small types derived from the template test it
 * without behaviour of their own, and the haptics manager shows it in real use with its stored
 * switch. The state is static for each type, so SetUp resets it before a test. Log lines are part
 * of the expected behaviour and are compared word for word. The final test covers the haptics sink
 * without any singleton.
 */
#include <gtest/gtest.h>

#include "platform/haptics.h"
#include "platform/log.h"
#include "services/HapticsManager.h"
#include "services/Singleton.h"
#include "support/SceneFixture.h"

using oreworks::HapticsManager;
using oreworks::ImpactFeedbackType;
using oreworks::Singleton;
using platform::LogCapture;
using platform::LogLevel;
using testing_support::SceneFixture;

// Named namespace: the log lines carry the full type name.
namespace singleton_test {
// One type per scenario, since the template keeps separate static state for each type it is given.
struct Lonely : Singleton<Lonely> {};
struct Placed : Singleton<Placed> {};
struct Twice : Singleton<Twice> {};
struct Mortal : Singleton<Mortal> {};
}  // namespace singleton_test

using namespace singleton_test;

namespace {
class SingletonTest : public SceneFixture {
 protected:
  // A type whose instance was destroyed in an earlier test would otherwise answer null here.
  void SetUp() override {
    Lonely::ResetApplicationState();
    Placed::ResetApplicationState();
    Twice::ResetApplicationState();
    Mortal::ResetApplicationState();
    HapticsManager::ResetApplicationState();
  }
  // The next start is a new process: no haptics manager has quit in it yet.
  void OnRestart() override { HapticsManager::ResetApplicationState(); }
};
}  // namespace

TEST_F(SingletonTest, MissingInstanceIsCreatedAndSurvivesSceneLoads) {
  scene->RegisterScene(0, [](platform::Scene& s) { s.CreateGameObject("level"); });
  scene->LoadScene(0);
  // Starts after the load so that the line count covers the Instance calls alone.
  LogCapture log;
  Lonely* first = Lonely::Instance();
  ASSERT_NE(first, nullptr);
  // An instance made on demand names its object after the full type, which is why these types live
  // in a named namespace.
  EXPECT_EQ(first->gameObject().name(), "(singleton) singleton_test::Lonely");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text,
            "[Singleton] An instance of singleton_test::Lonely is needed in the scene, so '(singleton) "
            "singleton_test::Lonely (platform::GameObject)' was created with DontDestroyOnLoad.");
  EXPECT_EQ(Lonely::Instance(), first);
  EXPECT_EQ(log.Lines().size(), 1u);  // held: no further lines

  // Loading the scene again must leave the instance alone, although nothing in the scene's builder
  // creates it.
  scene->LoadScene(0);
  EXPECT_EQ(Lonely::Instance(), first);
  EXPECT_NE(scene->Find("(singleton) singleton_test::Lonely"), nullptr);
}

TEST_F(SingletonTest, ASceneInstanceIsFoundOnce) {
  Placed* placed = nullptr;
  scene->Build([&](platform::Scene& s) { placed = s.CreateGameObject("Fade")->AddComponent<Placed>(); });
  LogCapture log;
  EXPECT_EQ(Placed::Instance(), placed);
  EXPECT_EQ(Placed::Instance(), placed);
  // Finding the instance is logged once; the second request returns the held pointer silently.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "[Singleton] Using instance already created: Fade");
}

TEST_F(SingletonTest, TwoInstancesLogTheErrorOnceAndUseTheFirst) {
  Twice* first = nullptr;
  scene->Build([&](platform::Scene& s) {
    // Created first and therefore the one expected; the duplicate is reported, but both requests
    // still get a usable instance.
    first = s.CreateGameObject("one")->AddComponent<Twice>();
    s.CreateGameObject("two")->AddComponent<Twice>();
  });
  LogCapture log;
  EXPECT_EQ(Twice::Instance(), first);
  EXPECT_EQ(Twice::Instance(), first);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text,
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
            "scene might fix it.");
}

// A scene that places its own haptics manager, as the island does, reloaded
// like the reset cheat does: the manager handed out lives on, each reload's
// copy removes itself before its first frame, and pulses keep playing.
TEST_F(SingletonTest, APlacedInstanceOutlivesSceneReloadsAndTheirCopiesRemoveThemselves) {
  scene->RegisterScene(0, [](platform::Scene& s) {
    s.CreateGameObject("level");
    s.CreateGameObject("Haptics")->AddComponent<HapticsManager>();
  });
  scene->LoadScene(0);
  // Asking for the instance before the reload is what makes this copy the one that lasts.
  HapticsManager* placed = HapticsManager::Instance();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->gameObject().name(), "Haptics");

  for (int reload = 0; reload < 2; ++reload) {
    scene->LoadScene(0);
    Frames(1);  // the copy's own destruction lands at the end of the frame
    // Opened after the reload, so the zero below says that asking again neither searches nor
    // reports a duplicate.
    LogCapture log;
    ASSERT_EQ(HapticsManager::Instance(), placed) << reload;
    // The search takes true so that an inactive leftover copy would be counted too.
    EXPECT_EQ(scene->FindObjectsOfType<HapticsManager>(true).size(), 1u) << reload;
    EXPECT_EQ(log.Lines().size(), 0u) << reload;
  }
  platform::Haptics::ResetCount();
  // Shows that the surviving manager still works, not merely that its pointer is unchanged.
  HapticsManager::Instance()->ImpactFeedback(ImpactFeedbackType::Mining);
  EXPECT_EQ(platform::Haptics::PulseCount(), 1);

  // Asked for only after a reload: the new scene's own copy is the one.
  Placed::ResetApplicationState();
  scene->RegisterScene(1, [](platform::Scene& s) { s.CreateGameObject("Fade")->AddComponent<Placed>(); });
  scene->LoadScene(1);
  // No request comes between the two loads, so nothing has been held yet and the first copy leaves
  // with its scene.
  scene->LoadScene(1);
  Frames(1);
  ASSERT_NE(Placed::Instance(), nullptr);
  EXPECT_EQ(scene->FindObjectsOfType<Placed>(true).size(), 1u);
}

TEST_F(SingletonTest, OnceAnInstanceWasDestroyedRequestsReturnNullWithAWarning) {
  Mortal* mortal = Mortal::Instance();
  ASSERT_NE(mortal, nullptr);
  // Destroys the instance at once rather than at the end of the frame, so the next request already
  // meets the destroyed state.
  scene->DestroyImmediate(&mortal->gameObject());
  LogCapture log;
  EXPECT_EQ(Mortal::Instance(), nullptr);
  EXPECT_EQ(Mortal::Instance(), nullptr);
  // The warning is repeated for each request, unlike the lines about finding or creating an
  // instance.
  EXPECT_EQ(log.Count(LogLevel::Warning,
                      "[Singleton] Instance 'singleton_test::Mortal' already destroyed on application quit. Won't "
                      "create again - returning null."),
            2);
  EXPECT_EQ(scene->Find("(singleton) singleton_test::Mortal"), nullptr);  // not created again
}

TEST_F(SingletonTest, HapticsSwitchIsStoredAndSilencesEveryPulse) {
  HapticsManager* haptics = HapticsManager::Instance();
  ASSERT_NE(haptics, nullptr);
  EXPECT_TRUE(haptics->HapticsEnabled());  // default on
  // The counter is global to the process, so it is cleared before the three kinds of feedback are
  // counted.
  platform::Haptics::ResetCount();
  haptics->ButtonFeedback();
  haptics->ImpactFeedback(ImpactFeedbackType::Building);
  haptics->DefaultFeedback();
  EXPECT_EQ(platform::Haptics::PulseCount(), 3);

  haptics->HapticsEnabled(true);  // the same value writes nothing
  // The key stays absent while the player has not changed the default.
  EXPECT_FALSE(prefs->HasKey("haptics_enabled"));
  haptics->HapticsEnabled(false);
  EXPECT_EQ(prefs->GetInt("haptics_enabled", -1), 0);
  haptics->ButtonFeedback();
  haptics->ImpactFeedback(ImpactFeedbackType::Mining);
  haptics->DefaultFeedback();
  // Still 3: with the switch off, none of the three calls above adds a pulse.
  EXPECT_EQ(platform::Haptics::PulseCount(), 3);

  // The next start reads the choice.
  Restart();
  // The instance is asked for again because the old pointer belongs to the run that has ended.
  EXPECT_FALSE(HapticsManager::Instance()->HapticsEnabled());
  HapticsManager::Instance()->HapticsEnabled(true);
  EXPECT_EQ(prefs->GetInt("haptics_enabled", -1), 1);
}

TEST(HapticsSink, TheWindowLayerCanDriveTheDevice) {
  int device = 0;
  platform::Haptics::ResetCount();
  // The sink refers to a local variable, so it has to be removed before the test returns.
  platform::Haptics::SetSink([&] { ++device; });
  platform::Haptics::PlayMediumImpact();
  platform::Haptics::SetSink({});
  platform::Haptics::PlayMediumImpact();
  // The second impact comes after the sink is removed: it is still counted, but the device hears
  // just the first.
  EXPECT_EQ(device, 1);
  EXPECT_EQ(platform::Haptics::PulseCount(), 2);
}
