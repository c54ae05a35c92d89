/*
 * Runs the onboarding guide in small scenes and checks how it moves from step to step, what it
 * stores, and how it steers the arrow and the compass. The fixture's Build makes the world, lets
 * the test add its steps, and has the guide collect them; when it returns, the components have
 * started and the first step has been executed. Progress lives in the preferences, so a test that
 * needs earlier progress or money writes it before Build. After that the tests raise events or
 * change amounts and advance frames by hand. Arrow placement is also tested alone, as a pure
 * calculation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "mining/MineController.h"
#include "onboarding/BuildOnboardingAction.h"
#include "onboarding/CheckCurrencyOnboardingAction.h"
#include "onboarding/MineOnboardingAction.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/UnlockTileOnboardingAction.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "support/SceneFixture.h"
#include "world/BuildableController.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using oreworks::BuildOnboardingAction;
using oreworks::CheckCurrencyOnboardingAction;
using oreworks::MineController;
using oreworks::MineOnboardingAction;
using oreworks::OnboardingAction;
using oreworks::OnboardingManager;
using oreworks::UnlockTileOnboardingAction;
using testing_support::SceneFixture;

namespace {

// Stands in for the bootstrap, which loads the saved world in its Start
// before every component of order 0 starts.
class FakeSaveLoad : public platform::Component {
 public:
  static constexpr int kExecutionOrder = -100;
  bool loaded = false;
  void Start() override { loaded = true; }
};

// A step that records what it saw when executed and is done on demand.
class ProbeAction : public OnboardingAction {
 public:
  // May stay unset: Execute checks it first, and loadedAtExecute is then simply false.
  platform::Ref<FakeSaveLoad> save;
  int executed = 0;
  bool loadedAtExecute = false;
  bool doneAtExecute = false;
  void Execute() override {
    // Counted rather than flagged, so a test can tell a step that ran once from one that was
    // executed again.
    ++executed;
    loadedAtExecute = save && save->loaded;
    if (doneAtExecute) ActionDone();
  }
  void Finish() { ActionDone(); }
};

class OnboardingTest : public SceneFixture {
 protected:
  // The guide with a level manager holding money and coal, a mine, an arrow
  // (root + bobbing child) and a compass (with its pointer); `steps` adds the
  // steps under the manager's object.
  template <class Steps>
  void Build(Steps steps) {
    // The callback runs to its end before components start, so steps can still set fields such as
    // an amount or a target that the start then sees.
    scene->Build([&](platform::Scene& s) {
      auto* cameraObject = s.CreateGameObject("Main Camera");
      cameraObject->SetTag("MainCamera");
      cam = cameraObject->AddComponent<platform::Camera>();
      cameraObject->transform().SetPosition({0, 0, -10});
      // Has to exist before the two AddCurrency calls, which append to its list.
      levels = s.CreateGameObject("Game")->AddComponent<IdleManager>();
      money = AddCurrency(s, "money", "Money");
      coal = AddCurrency(s, "coal", "Coal");
      save = s.CreateGameObject("Save")->AddComponent<FakeSaveLoad>();
      mine = s.CreateGameObject("Coal Mine")->AddComponent<MineController>();
      arrow = s.CreateGameObject("Arrow");
      // The guide's bobbing tween moves this child, leaving the root free to be placed at the
      // target each frame.
      s.CreateGameObject("Bob", &arrow->transform());
      compass = s.CreateGameObject("Compass");
      compassArrow = s.CreateGameObject("Pointer", &compass->transform());
      auto* root = s.CreateGameObject("Onboarding");
      guide = root->AddComponent<OnboardingManager>();
      guide->arrow = arrow;
      guide->compass = compass;
      guide->compassArrow = compassArrow;
      guide->minCompassDistance = 5;
      // Steps must be in the tree before UpdateActions, which fills the guide's list from it and
      // renames their objects with their index.
      steps(s, root->transform());
      guide->UpdateActions();
    });
  }
  CurrencyController* AddCurrency(platform::Scene& s, const char* id, const char* title) {
    auto* c = s.CreateGameObject(title)->AddComponent<CurrencyController>();
    c->id = id;
    // The prefix forms the preference key, so money is stored as "money_ammount"; the id is what
    // steps use to find a currency in the level manager.
    c->prefix = id;
    c->title = title;
    c->ammount = 0;
    levels->currencies.push_back(c);
    return c;
  }
  template <class T>
  T* Step(platform::Scene& s, platform::Transform& root, const char* name = "Step") {
    // Steps are parented under the guide's object, so the order of these calls becomes the order
    // in which they run.
    return s.CreateGameObject(name, &root)->AddComponent<T>();
  }
  // Call it from inside the steps callback: money is null until Build has created the currencies.
  CheckCurrencyOnboardingAction* MoneyStep(platform::Scene& s, platform::Transform& root, float threshold) {
    auto* step = Step<CheckCurrencyOnboardingAction>(s, root);
    step->ammount = {money, threshold};
    return step;
  }
  // The default of -1 tells "nothing stored yet" apart from a stored index of 0, which is a real
  // step.
  int StoredIndex() const { return prefs->GetInt("onboarding_action_index", -1); }

  // Non-owning pointers into the scene, null until Build has run.
  platform::Camera* cam = nullptr;
  IdleManager* levels = nullptr;
  CurrencyController* money = nullptr;
  CurrencyController* coal = nullptr;
  FakeSaveLoad* save = nullptr;
  MineController* mine = nullptr;
  platform::GameObject* arrow = nullptr;
  platform::GameObject* compass = nullptr;
  platform::GameObject* compassArrow = nullptr;
  OnboardingManager* guide = nullptr;
};

TEST_F(OnboardingTest, StepsRunInOrderAndTheIndexIsStored) {
  MineOnboardingAction* mining = nullptr;
  CheckCurrencyOnboardingAction* coins = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    mining = Step<MineOnboardingAction>(s, root);
    mining->controller = mine;
    mining->count = 3;
    coins = MoneyStep(s, root, 10);
  });
  EXPECT_EQ(guide->CurrentAction(), mining);
  EXPECT_FALSE(coins->check) << "only the current step is executed";
  // Raises the mine's event directly, so the hits are counted without workers, swings or frames.
  mine->onMine.Invoke();
  mine->onMine.Invoke();
  EXPECT_EQ(guide->actionIndex, 0) << "two of three hits";
  mine->onMine.Invoke();
  // No frame has passed since the third hit: finishing a step advances the index, stores it and
  // executes the next step within the same call.
  EXPECT_EQ(guide->actionIndex, 1);
  EXPECT_EQ(StoredIndex(), 1);
  EXPECT_EQ(mine->onMine.ListenerCount(), 0u) << "a done mine step stops listening";
  EXPECT_TRUE(coins->check);

  // One short of the threshold of 10; the step must hold for several frames, then pass at exactly
  // 10.
  money->AddAmmount(9);
  Frames(3);
  EXPECT_EQ(guide->actionIndex, 1);
  money->AddAmmount(1);
  Frames(1);  // validated this frame, tested next
  Frames(1);
  EXPECT_EQ(guide->actionIndex, 2);
  EXPECT_EQ(StoredIndex(), 2);
  // Index 2 with two steps is one past the end, which is how a finished guide looks.
  EXPECT_FALSE(guide->Active());
  EXPECT_FALSE(coins->check);
  // The arrow and compass are switched off by the guide's next frame, not by the step that
  // finished.
  Frames(1);
  EXPECT_FALSE(arrow->activeSelf());
  EXPECT_FALSE(compass->activeSelf());
}

TEST_F(OnboardingTest, StepsAlreadySatisfiedPassAtStartEachOneStored) {
  // Covers both thresholds, 50 and 80, so the two checks need no further income.
  prefs->SetFloat("money_ammount", 100);
  std::vector<int> storedAtEachDone;
  ProbeAction* probe = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    money->ammount = -1;  // read the stored 100
    for (float threshold : {50.f, 80.f}) {
      auto* step = MoneyStep(s, root, threshold);
      step->onActionDone.AddListener([&] { storedAtEachDone.push_back(StoredIndex()); });
    }
    probe = Step<ProbeAction>(s, root);
    probe->save = save;
  });
  // Money validates in its first frame: the checks pass then, one after the other.
  Frames(2);
  // Both checks passed and the probe at index 2 is current; it never reports itself done, so the
  // guide stays there.
  EXPECT_EQ(guide->actionIndex, 2);
  EXPECT_EQ(StoredIndex(), 2);
  // Each step's own listener was registered before the guide's, so it saw
  // what was stored before that step: nothing yet, then 1.
  EXPECT_EQ(storedAtEachDone, (std::vector<int>{-1, 1}));
  EXPECT_EQ(probe->executed, 1);
}

TEST_F(OnboardingTest, FirstStepRunsAfterTheSaveIsLoaded) {
  ProbeAction* probe = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    probe = Step<ProbeAction>(s, root);
    probe->save = save;
  });
  // Checked without advancing a frame: the first step is executed while the components start,
  // after the loader with its lower execution order.
  EXPECT_EQ(probe->executed, 1);
  EXPECT_TRUE(probe->loadedAtExecute);
}

TEST_F(OnboardingTest, AReturningPlayerResumesAtTheStoredStep) {
  prefs->SetInt("onboarding_action_index", 1);
  ProbeAction* first = nullptr;
  ProbeAction* second = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    first = Step<ProbeAction>(s, root);
    second = Step<ProbeAction>(s, root);
    second->save = save;
  });
  // The stored index 1 skips the first step altogether; it is not executed again on the way to the
  // second.
  EXPECT_EQ(first->executed, 0);
  EXPECT_EQ(second->executed, 1);
  EXPECT_TRUE(second->loadedAtExecute);
}

TEST_F(OnboardingTest, AnIndexBeyondTheListRunsNothingAndHidesBoth) {
  prefs->SetInt("onboarding_action_index", 7);
  ProbeAction* probe = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) { probe = Step<ProbeAction>(s, root); });
  Frames(2);
  EXPECT_FALSE(guide->Active());
  EXPECT_EQ(probe->executed, 0);
  EXPECT_FALSE(arrow->activeSelf());
  EXPECT_FALSE(compass->activeSelf());
  EXPECT_EQ(platform::Tweens::ActiveCount(), 0);
}

TEST_F(OnboardingTest, CompleteEndsTheGuideForGood) {
  Build([&](platform::Scene& s, platform::Transform& root) {
    Step<ProbeAction>(s, root);
    Step<ProbeAction>(s, root);
  });
  Frames(2);
  // The probe has no target, yet the arrow is active and its tween runs, which gives Complete
  // something to switch off.
  EXPECT_TRUE(arrow->activeSelf());
  EXPECT_TRUE(platform::Tweens::ActiveCount() > 0);
  guide->Complete();
  Frames(1);
  // Two steps finished normally would leave 2; Complete stores one more than that, still past the
  // end of the list.
  EXPECT_EQ(StoredIndex(), 3);
  EXPECT_FALSE(arrow->activeSelf());
  EXPECT_FALSE(guide->arrowTween.IsActive());
}

TEST_F(OnboardingTest, NamesOfTheStepsAndTheirObjects) {
  std::vector<OnboardingAction*> steps;
  Build([&](platform::Scene& s, platform::Transform& root) {
    auto* m = Step<MineOnboardingAction>(s, root);
    m->controller = mine;
    steps.push_back(m);
    // Has no controller, so its name ends after "Mine " with an empty object name instead of
    // failing.
    steps.push_back(Step<MineOnboardingAction>(s, root));
    auto* c = Step<CheckCurrencyOnboardingAction>(s, root);
    c->ammount = {coal, 10};
    steps.push_back(c);
    auto* half = Step<CheckCurrencyOnboardingAction>(s, root);
    half->ammount = {money, 2.5f};
    steps.push_back(half);
    steps.push_back(Step<BuildOnboardingAction>(s, root));
    steps.push_back(Step<UnlockTileOnboardingAction>(s, root));
    // A step deeper in the tree comes in tree order.
    platform::GameObject* group = s.CreateGameObject("Group", &root);
    // The group carries no step and takes no number, so this one follows as index 6. Its object's
    // name "Deep" is replaced, and as the probe has no name of its own the base's "Action"
    // appears.
    steps.push_back(s.CreateGameObject("Deep", &group->transform())->AddComponent<ProbeAction>());
  });
  const char* expected[] = {
      "0. Mine Coal Mine", "1. Mine ", "2. Check Currency 10 Coal", "3. Check Currency 2.5 Money", "4. Build ",
      "5. Unlock ",        "6. Action"};
  // An assertion, because the loop below indexes seven entries and must not run on a shorter list.
  ASSERT_EQ(guide->actions.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(guide->actions[i].Get(), steps[i]);
    EXPECT_EQ(steps[i]->gameObject().name(), expected[i]);
  }
}

TEST_F(OnboardingTest, StepsWithNothingToWatchNeverFinishAndDoNotCrash) {
  // Created before Build so that a warning logged while the steps start is caught as well.
  platform::LogCapture log;
  Build([&](platform::Scene& s, platform::Transform& root) {
    Step<BuildOnboardingAction>(s, root);
    Step<MineOnboardingAction>(s, root);
  });
  Frames(5);
  EXPECT_EQ(guide->actionIndex, 0);
  // Exactly one after five frames: the warning is not repeated while the step waits.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "'Build ' has nothing to watch"), 1);
  // The guide listens to this event, so raising it by hand advances the index just as a finished
  // step would.
  guide->actions[0]->onActionDone.Invoke();  // moved on by other means: the empty mine step waits too
  Frames(2);
  EXPECT_EQ(guide->actionIndex, 1);
  EXPECT_EQ(log.Count(platform::LogLevel::Warning, "'Mine ' has nothing to watch"), 1);
}

TEST_F(OnboardingTest, BuildStepAsksItsBuildableWhetherItIsBuilt) {
  bool built = false;
  BuildOnboardingAction* step = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    step = Step<BuildOnboardingAction>(s, root);
    // Deliberately a component that is not a construction site, so the answer can come from
    // isReady alone.
    step->controller = s.CreateGameObject("Storage")->AddComponent<FakeSaveLoad>();
    // Captures built by reference; flipping the variable later changes what the step is told on
    // the next frame.
    step->isReady = [&](const platform::Component&) { return built; };
  });
  EXPECT_EQ(step->Name(), "Build Storage");
  Frames(3);
  EXPECT_EQ(guide->actionIndex, 0);
  built = true;
  Frames(1);
  EXPECT_EQ(guide->actionIndex, 1);
}

TEST_F(OnboardingTest, BuildStepWatchesAConstructionSiteUntilItIsReady) {
  oreworks::BuildableController* site = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    site = s.CreateGameObject("House")->AddComponent<oreworks::BuildableController>();
    Step<BuildOnboardingAction>(s, root)->controller = site;
  });
  EXPECT_EQ(guide->actions[0]->gameObject().name(), "0. Build House");
  Frames(3);
  EXPECT_EQ(guide->actionIndex, 0);
  // Unlike the test before, no isReady is set: the step reads the site's own state, and one frame
  // is enough to notice it.
  site->CurrentState(oreworks::BuildableController::State::Ready);
  Frames(1);
  EXPECT_EQ(guide->actionIndex, 1);
}

TEST_F(OnboardingTest, CurrencyCheckWatchesTheLevelManagersCurrencyOfThatId) {
  CheckCurrencyOnboardingAction* step = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    auto* other = s.CreateGameObject("Coal template")->AddComponent<CurrencyController>();
    other->id = "coal";
    // A different prefix keeps the template's stored amount apart from that of the real coal,
    // although both share the id.
    other->prefix = "coal_template";
    other->ammount = 50;
    step = Step<CheckCurrencyOnboardingAction>(s, root);
    step->ammount = {other, 10};
  });
  // The step was given the template but has swapped it for the manager's currency with the same
  // id.
  EXPECT_EQ(step->currency.Get(), coal);
  Frames(3);
  EXPECT_EQ(guide->actionIndex, 0) << "the template's 50 do not count";
  coal->AddAmmount(10);
  Frames(2);
  EXPECT_EQ(guide->actionIndex, 1);
}

// Screen 540 × 960, the player in the middle.
TEST(OnboardingArrow, PlacementOnAndOffScreen) {
  const glm::vec2 size(540, 960), player(270, 480);
  struct Case {
    const char* what;
    glm::vec3 target;
    glm::vec3 position;
    float angle;
    bool onScreen;
  };
  // On screen the point passes through unchanged and the arrow points down, -90. Off screen it is
  // moved to the edge with z = 0 and the angle runs from the player to the target: (810, 1440)
  // minus (270, 480) is (540, 960), or 60.64 degrees. Behind the camera the direction is reversed
  // first: x = 400 lies 130 right of centre, so the arrow goes to the left edge at 180. With no
  // direction left, at dead centre, it falls back to the bottom.
  const Case cases[] = {
      {"centre", {270, 480, 12}, {270, 480, 12}, -90, true},
      {"right edge counts as on screen", {540, 700, 12}, {540, 700, 12}, -90, true},
      {"corner", {0, 0, 3}, {0, 0, 3}, -90, true},
      {"left of the screen", {-270, 480, 12}, {0, 480, 0}, 180, false},
      {"below the screen", {270, -20, 12}, {270, 0, 0}, -90, false},
      {"above and right", {810, 1440, 12}, {540, 960, 0}, 60.64224f, false},
      // Behind the camera the projected point is mirrored through the centre:
      // a target behind and to the left projects to the right.
      {"behind, projected right", {400, 480, -5}, {0, 480, 0}, 180, false},
      {"behind, projected on screen below", {270, 300, -5}, {270, 960, 0}, 90, false},
      {"behind, dead centre", {270, 480, -5}, {270, 0, 0}, -90, false},
  };
  for (const Case& c : cases) {
    // Adds the row's description to a failure, which would otherwise not show which case broke.
    SCOPED_TRACE(c.what);
    const auto placed = OnboardingManager::PlaceArrow(c.target, player, size);
    EXPECT_EQ(placed.onScreen, c.onScreen);
    EXPECT_NEAR(placed.position.x, c.position.x, 1e-3f);
    EXPECT_NEAR(placed.position.y, c.position.y, 1e-3f);
    EXPECT_NEAR(placed.position.z, c.position.z, 1e-3f);
    EXPECT_NEAR(placed.angle, c.angle, 1e-3f);
  }
}

TEST_F(OnboardingTest, ArrowFollowsTheTargetAndBobs) {
  ProbeAction* probe = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    probe = Step<ProbeAction>(s, root);
    probe->target = s.CreateGameObject("Target");
    probe->targetOffset = {0, 1, 0};
  });
  probe->target->transform().SetPosition({0, -1, 0});  // with the offset: straight ahead of the camera
  Frames(1);
  const glm::vec3 p = arrow->transform().position();
  EXPECT_NEAR(p.x, cam->pixelWidth() / 2.f, 0.01f);
  EXPECT_NEAR(p.y, cam->pixelHeight() / 2.f, 0.01f);
  // The same downward -90 as in the placement cases, read back in the range 0 to 360.
  EXPECT_NEAR(arrow->transform().eulerAngles().z, 270, 0.01f);
  const platform::Tween bobbing = guide->arrowTween;
  ASSERT_TRUE(bobbing.IsActive());
  float lowest = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // The root is turned so that its local x axis points at the target; a negative x therefore
    // draws the child back from it, up to 40 units. The minimum over 60 frames catches the far end
    // of the swing wherever it falls.
    lowest = std::min(lowest, arrow->transform().GetChild(0)->localPosition().x);
  }
  EXPECT_NEAR(lowest, -40, 1);
  EXPECT_EQ(guide->arrowTween, bobbing) << "started once";
  EXPECT_GT(compassArrow->transform().localPosition().z, 0);
}

TEST_F(OnboardingTest, CompassShowsOnlyWhenTheDistanceCrossesTheLimit) {
  ProbeAction* probe = nullptr;
  Build([&](platform::Scene& s, platform::Transform& root) {
    probe = Step<ProbeAction>(s, root);
    probe->target = s.CreateGameObject("Target");
  });
  // Hidden by a scale of zero rather than by deactivating the object, so showing and hiding can be
  // tweened.
  EXPECT_EQ(compass->transform().localScale(), glm::vec3(0)) << "starts hidden";
  // The distance is sqrt(9 + 16) = 5, equal to minCompassDistance, so the limit itself counts as
  // far enough. Divided by 5, the direction is the (0, 0.6, 0.8) expected below.
  probe->target->transform().SetPosition({0, 3, 4});  // 5 away: shown
  Frames(30);
  EXPECT_TRUE(guide->showCompass);
  EXPECT_NEAR(compass->transform().localScale().x, 1, 1e-4f);
  EXPECT_NEAR(glm::dot(compass->transform().forward(), glm::vec3(0, 0.6f, 0.8f)), 1, 1e-4f) << "looks at it in 3D";
  // A marker value: any tween started by the move to 9 would overwrite it, so finding it intact
  // after 30 frames proves that none ran.
  compass->transform().SetLocalScale(glm::vec3(0.5f));
  probe->target->transform().SetPosition({0, 0, 9});
  Frames(30);
  EXPECT_EQ(compass->transform().localScale(), glm::vec3(0.5f)) << "still far: no new tween";
  // Just under the limit of 5, which is a crossing and so starts the hiding tween.
  probe->target->transform().SetPosition({0, 0, 4.9f});
  Frames(30);
  EXPECT_FALSE(guide->showCompass);
  EXPECT_NEAR(compass->transform().localScale().x, 0, 1e-4f);

  probe->target = {};  // a step without a target hides the compass and leaves the arrow where it was
  const glm::vec3 before = arrow->transform().position();
  Frames(2);
  EXPECT_TRUE(arrow->activeSelf());
  EXPECT_EQ(arrow->transform().position(), before);
  EXPECT_FALSE(guide->showCompass);
}

}  // namespace
