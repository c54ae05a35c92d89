/*
 * Takes one build site from its first payment to completion and through restarts. Tests call Run
 * for a fresh scene wired from a SiteConfig, then pay through Pay, where the interaction's own
 * timer decides the steps, or through StepAt, which forces a single step. A payment updates paid,
 * the owed entries and targetAnimator at once, whereas stage playback and normal completion need
 * frames, so tests call Frames before checking those. The preferences outlive the scene: a restart
 * is Quit followed by another Run, and an independent case needs DeleteAll in between.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "economy/LevelModifierController.h"
#include "persistence/SaveImplementation.h"
#include "persistence/SavedEntityImplementation.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "support/SceneFixture.h"
#include "world/BuildAnimator.h"
#include "world/BuildCanvasController.h"
#include "world/BuildController.h"
#include "world/BuildCurrencyItemController.h"
#include "world/BuildableController.h"
#include "world/BuildableGateController.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleManager;
using oreworks::BuildableController;
using oreworks::BuildAnimation;
using oreworks::BuildAnimator;
using oreworks::BuildController;
using oreworks::InteractionState;
using platform::GameObject;
using platform::Scene;
using State = BuildableController::State;

namespace {

// Key of the site's entry in the saved JSON. The scene's saved entity, the hand-written save and
// the lookups all use it, so a second Run finds what the first one stored.
constexpr const char* kGuid = "3c1d5e7f-9a2b-4c4d-8e6f-0a1b2c3d4e5f";

// A stage that reports done only when the test says so; counts the calls.
struct HeldAnimation : BuildAnimation {
  // These counters tell a stage restored from a save (completed 1, animated 0) from one that was
  // played.
  int animated = 0, completed = 0, resets = 0;
  std::vector<DoneCallback> pending;
  void Reset(BuildAnimator&) override { ++resets; }
  void Animate(BuildAnimator&, DoneCallback done) override {
    ++animated;
    pending.push_back(std::move(done));
  }
  void Complete(BuildAnimator&) override { ++completed; }
  // Reports the oldest started animation as done. Animate must have run first, because front() on
  // an empty vector is undefined. The callback leaves the list before it is called, so starting
  // this animation again from inside it would append to a consistent list.
  void Finish() {
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done();
  }
};

// Tests fill this with designated initializers, which C++ accepts only in declaration order, so
// reordering the fields breaks the calls to Run.
struct SiteConfig {
  std::vector<std::pair<const char*, float>> costs{{"money", 250}};
  int stages = 4;
  bool held = false;  // stages wait for the test; otherwise they have no animation (done at once)
  float money = 1000, coal = 0;
};

// A level manager (1000 XP a level), the bootstrap with the world save
// manager, money and coal, and one site: its saved entity, the
// BuildController with its stages under "Stages", the BuildableController
// with build/ready contents and a gate following it.
class BuildSiteTest : public testing_support::SceneFixture {
 protected:
  // Replaces the whole scene and clears what the listeners recorded, but leaves the preferences
  // alone, which lets one call load what an earlier scene saved. Pointers into the previous scene
  // are invalid afterwards; the fixture's own are assigned again here.
  void Run(const SiteConfig& config) {
    scene.reset();
    scene = std::make_unique<Scene>(prefs.get());
    scene->SetRealtimeFollowsFrames(true);
    animations.clear();
    completions = 0;
    states.clear();
    scene->Build([&](Scene& s) {
      manager = s.CreateGameObject("Level")->AddComponent<IdleManager>();
      auto* need = s.CreateGameObject("Need")->AddComponent<IdleFramework::LevelModifierController>();
      need->baseModifier = 1000;
      need->modifierIncrease = 0;
      manager->levelModifier = need;
      money = MakeCurrency(s, "money", config.money);
      coal = MakeCurrency(s, "coal", config.coal);
      manager->currencies = {money, coal};
      game = s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>();
      save = s.CreateGameObject("Save")->AddComponent<oreworks::SaveImplementation>();
      game->saveImplementation = save;

      GameObject* root = s.CreateGameObject("Site");
      root->AddComponent<oreworks::SavedEntityImplementation>(kGuid);
      site = root->AddComponent<BuildController>();
      for (const auto& [id, amount] : config.costs)
        site->costs.push_back({std::string(id) == "money" ? money : coal, amount});
      GameObject* stages = s.CreateGameObject("Stages", &root->transform());
      site->animator = stages->AddComponent<BuildAnimator>();
      // The container is itself stage 0, so the loop adds one object fewer than config.stages:
      // three for 4 stages, none for 1, where the container is also the last stage.
      stageList = {site->animator.Get()};
      for (int i = 1; i < config.stages; ++i) {
        // Nested one below the other: the order is still root first, depth first.
        GameObject* parent = &stageList.back()->gameObject();
        stageList.push_back(s.CreateGameObject("Stage", &parent->transform())->AddComponent<BuildAnimator>());
      }
      stageList.back()->gameObject().SetActive(false);  // inactive stages count too
      if (config.held)
        for (BuildAnimator* stage : stageList) {
          // Shared between the stage and the fixture, so a test can read the counters and finish
          // the animation while the stage uses it. The order matches stageList.
          auto animation = std::make_shared<HeldAnimation>();
          animations.push_back(animation);
          stage->animation = animation;
        }
      site->onBuildComplete.AddListener([this] { ++completions; });

      buildable = root->AddComponent<BuildableController>();
      buildable->buildController = site;
      buildable->build = s.CreateGameObject("Build", &root->transform());
      buildable->ready = s.CreateGameObject("Ready", &root->transform());
      // Added inside the Build callback, yet it still hears the announcement made on enabling, so
      // states already starts with Build when Run returns.
      buildable->onStateChanged.AddListener([this](State state) { states.push_back(state); });
      gate = s.CreateGameObject("Gate")->AddComponent<oreworks::BuildableGateController>();
      gate->controller = buildable;
      gate->lockedState = s.CreateGameObject("Closed", &gate->transform());
      gate->unlockedState = s.CreateGameObject("Open", &gate->transform());
    });
    Frames(1);  // currencies validate
  }

  static CurrencyController* MakeCurrency(Scene& s, const char* id, float amount) {
    auto* c = s.CreateGameObject(id)->AddComponent<CurrencyController>();
    c->id = c->prefix = id;
    c->ammount = amount;  // -1 reads the stored amount
    return c;
  }

  // Starts a later interaction (timeout from minTimeout) and steps `frames`
  // Interacting frames, recording each change of paid as (frame, amount).
  std::vector<std::pair<int, float>> Pay(int frames) {
    site->EndInteraction();
    Frames(1);
    site->Interact();
    Frames(2);  // Begin, TransitionIn
    std::vector<std::pair<int, float>> payments;
    for (int frame = 1; frame <= frames; ++frame) {
      // Frames without a charge are left out, so a 250 money site gives four entries rather than
      // one per frame.
      const float before = site->paid;
      Frames(1);
      if (site->paid != before) payments.emplace_back(frame, site->paid - before);
    }
    return payments;
  }

  // One step at progress p (0 or 1), outside the interaction's own timing.
  void StepAt(float p) {
    // The two ends of the timer give the smallest and the largest step, 1 and 100 with the default
    // spend range. Any p below 1 counts as 0. No frame passes here, so currentAnimator has not
    // moved on when this returns.
    site->timeout = p >= 1 ? site->maxTimeout : site->minTimeout;
    site->OnStepInteraction();
  }

  std::vector<int> DoneStages() const {
    std::vector<int> done;
    for (size_t i = 0; i < stageList.size(); ++i)
      if (stageList[i]->IsDone()) done.push_back(int(i));
    return done;
  }

  // Reads what has reached the preferences, not the live state. Before the first save the fallback
  // parses to an empty object.
  platform::Json Stored() const { return platform::Json::parse(prefs->GetString("save_data", "{}")); }

  // The raw pointers are owned by the scene and stay valid until the next Run replaces it.
  IdleManager* manager = nullptr;
  CurrencyController* money = nullptr;
  CurrencyController* coal = nullptr;
  oreworks::GameManager* game = nullptr;
  oreworks::SaveImplementation* save = nullptr;
  BuildController* site = nullptr;
  BuildableController* buildable = nullptr;
  oreworks::BuildableGateController* gate = nullptr;
  std::vector<BuildAnimator*> stageList;
  std::vector<std::shared_ptr<HeldAnimation>> animations;
  int completions = 0;
  std::vector<State> states;
};

// Each currency pays the least of the step, what is owed and what is held. In the first case the
// step is 100: money pays 100 of 300, coal pays the 5 held of 20, leaving 200 and 15 owed and 105
// paid.
TEST_F(BuildSiteTest, EveryCurrencyIsChargedInTheSameStepBoundedByWhatIsOwedAndHeld) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> costs;
    float money, coal;
    std::vector<float> owedAfter;
    float paid;
  };
  const Case cases[] = {
      {"full step, coal short", {{"money", 300}, {"coal", 20}}, 1000, 5, {200, 15}, 105},
      {"last step never overpays", {{"money", 7}}, 1000, 0, {0}, 7},
      {"nothing held pays nothing", {{"money", 300}, {"coal", 20}}, 0, 0, {300, 20}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->DeleteAll();
    Run({.costs = c.costs, .money = c.money, .coal = c.coal});
    EXPECT_TRUE(site->IsInteractable()) << "steps even when nothing is held";
    StepAt(1);
    std::vector<float> owed;
    for (const auto& entry : site->Costs()) owed.push_back(entry.ammount);
    EXPECT_EQ(owed, c.owedAfter);
    EXPECT_EQ(site->paid, c.paid);
    EXPECT_EQ(money->Ammount() + coal->Ammount(), c.money + c.coal - c.paid);
  }
}

// The gaps between payments shrink (34, 20, 14, then 10 frames) while the step grows. The first
// three payments, 42, 67 and 78, make 187, so the fourth is cut to the 63 still owed.
TEST_F(BuildSiteTest, StepsGrowWithTheTimerAndA250MoneySiteIsPaidInFrame78) {
  Run({.costs = {{"money", 250}}});
  EXPECT_EQ(Pay(100), (std::vector<std::pair<int, float>>{{34, 42}, {54, 67}, {68, 78}, {78, 63}}));
  EXPECT_EQ(site->paid, 250);
  EXPECT_EQ(site->interactionState, InteractionState::None) << "a paid site ends its interaction";

  prefs->DeleteAll();
  // At 100 a frame at most, 160 frames cannot pay off 100000, so what is owed never caps a step
  // and the plain growth shows: 99 in frame 142, then the maximum in the consecutive frames 158
  // and 159.
  Run({.costs = {{"money", 100000}}, .money = 100000});
  const auto payments = Pay(160);
  auto at = [&](int frame) {
    for (const auto& [f, amount] : payments)
      if (f == frame) return amount;
    return -1.f;
  };
  EXPECT_EQ(at(142), 99);
  EXPECT_EQ(at(158), 100);
  EXPECT_EQ(at(159), 100);
}

// The target is the number of whole stage shares paid, minus one. With four stages and a cost of
// 100 a share is 25: 60 covers two, giving index 1, and 20 covers none, giving -1. Totals outside
// the range are brought back to between 0 and the cost.
TEST_F(BuildSiteTest, StagesReachedFollowTheShareOfTheCostPaid) {
  struct Case {
    float paid;
    int target;
  };
  // 150: a save from before the costs were lowered; -5: nonsense in the file.
  const Case cases[] = {{20, -1}, {25, 0}, {60, 1}, {100, 3}, {150, 3}, {-5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid);
    prefs->DeleteAll();
    const std::string owed = std::to_string(std::max(0.f, 100 - c.paid));
    prefs->SetString("save_data", R"({"entities":{")" + std::string(kGuid) + R"(":{"id":")" + kGuid +
                                      R"(","data":{"build_currency_money_ammount":)" + owed + R"(,"build_paid":)" +
                                      std::to_string(c.paid) + "}}}}");
    Run({.costs = {{"money", 100}}, .held = true});
    // Loading puts currentAnimator straight on the target, without waiting for done callbacks,
    // although the animations are held.
    EXPECT_EQ(site->targetAnimator, c.target);
    EXPECT_EQ(site->currentAnimator, c.target);
    EXPECT_GE(site->paid, 0);
    EXPECT_LE(site->paid, site->cost);
    std::vector<int> built;
    for (int i = 0; i <= c.target; ++i) built.push_back(i);
    EXPECT_EQ(DoneStages(), built) << "shown built at once";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(animations[size_t(i)]->animated, 0) << "no animation on loading";
      EXPECT_EQ(animations[size_t(i)]->completed, i <= c.target ? 1 : 0);
      EXPECT_EQ(animations[size_t(i)]->resets, i <= c.target ? 0 : 1) << "the others shown unbuilt";
    }
  }
}

// One payment covers the whole cost and moves the target to the last stage at once, but
// currentAnimator advances a stage at a time and waits for each done callback.
TEST_F(BuildSiteTest, StagesPaidAtOncePlayOneAfterAnotherWithOneCompletion) {
  Run({.costs = {{"money", 100}}, .held = true});
  StepAt(1);
  EXPECT_EQ(site->targetAnimator, 3);
  EXPECT_EQ(site->paid, site->cost);
  for (int stage = 0; stage < 4; ++stage) {
    SCOPED_TRACE(stage);
    Frames(1);
    EXPECT_EQ(site->currentAnimator, stage);
    EXPECT_TRUE(stageList[size_t(stage)]->IsAnimating()) << "starts in the frame after the last one reported done";
    for (int later = stage + 1; later < 4; ++later) EXPECT_EQ(animations[size_t(later)]->animated, 0);
    Frames(3);
    EXPECT_EQ(site->currentAnimator, stage) << "waits while the stage plays";
    EXPECT_EQ(completions, 0);
    animations[size_t(stage)]->Finish();
  }
  EXPECT_EQ(manager->CurrentXp(), 0) << "completion is seen in the next frame";
  Frames(1);
  EXPECT_TRUE(site->IsComplete());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(manager->CurrentXp(), 10);
  Frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(buildable->CurrentState(), State::Ready);
  EXPECT_TRUE(buildable->ready->activeSelf());
  EXPECT_FALSE(buildable->build->activeSelf());
  EXPECT_TRUE(gate->unlockedState->activeSelf());
  EXPECT_FALSE(gate->lockedState->activeSelf());
}

TEST_F(BuildSiteTest, HalfPaidSiteIsSavedAndContinuesAfterARestart) {
  Run({.costs = {{"money", 300}, {"coal", 20}}, .held = true, .money = 120, .coal = 30});
  StepAt(1);  // 100 money + 20 coal = 120 of 320: stage 0 reached
  ASSERT_EQ(site->targetAnimator, 0);
  scene->Quit();
  // The order of the keys is checked too, so the search runs on the raw text rather than on parsed
  // data. Starting from 0 works because the text opens with a brace, which puts every key after
  // it.
  const std::string text = prefs->GetString("save_data", "");
  size_t last = 0;
  for (const char* key : {"build_currency_money_ammount", "build_currency_coal_ammount", "build_paid",
                          "build_xp_granted", "current_state"}) {
    const size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key << " in order";
    last = at;
  }
  EXPECT_EQ(Stored()["entities"][kGuid]["data"]["build_paid"], 120.0);

  Run({.costs = {{"money", 300}, {"coal", 20}}, .held = true, .money = -1, .coal = -1});
  EXPECT_EQ(site->Costs()[0].ammount, 200);
  EXPECT_EQ(site->Costs()[1].ammount, 0);
  EXPECT_EQ(site->paid, 120);
  EXPECT_EQ(DoneStages(), std::vector<int>{0});
  EXPECT_EQ(animations[0]->animated, 0);
  // The restored balance is only 20, which would limit the next step to 20. With 500 the step is
  // the full 100 and paid goes from 120 to 220. A stage share is 320 / 4 = 80, so two are covered
  // and the target becomes 1.
  money->SetAmmount(500);
  Frames(1);
  StepAt(1);
  EXPECT_EQ(site->paid, 220);
  EXPECT_EQ(site->targetAnimator, 1);
  Frames(1);
  EXPECT_EQ(site->currentAnimator, 1);
  EXPECT_EQ(animations[1]->animated, 1) << "the next stage plays";
}

TEST_F(BuildSiteTest, FractionalPricesNeverStrandASiteAHairShortOfItsCost) {
  // 0.3 + 1.1 paid 1 at a time adds up to 1.39999998 while the cost sums to 1.4000001.
  Run({.costs = {{"money", 0.3f}, {"coal", 1.1f}}, .stages = 1, .coal = 10});
  // The first step takes 0.3 money and 1 coal, the second the remaining 0.1 coal. paid must then
  // equal cost exactly, or a site with nothing left to pay would never complete.
  for (int i = 0; i < 2; ++i) {
    StepAt(0);
    Frames(1);
  }
  for (const auto& entry : site->Costs()) EXPECT_EQ(entry.ammount, 0);
  EXPECT_EQ(site->paid, site->cost);
  EXPECT_FALSE(site->IsInteractable());
  EXPECT_TRUE(site->IsComplete());
  EXPECT_EQ(completions, 1);
}

TEST_F(BuildSiteTest, AStepBelowZeroTakesNothing) {
  Run({.costs = {{"money", 100}}});
  // Both ends are set, so the step is negative whatever the progress. Without a lower bound it
  // would hand money back and push paid below 0.
  site->minSpend = site->maxSpend = -5;
  StepAt(0);
  EXPECT_EQ(money->Ammount(), 1000);
  EXPECT_EQ(site->paid, 0);
}

TEST_F(BuildSiteTest, AFullyPaidSiteIsStoredAtOnceAndRefusesToStart) {
  Run({.costs = {{"money", 250}}});
  Pay(80);
  // The save's background part and its write back, well before the auto-save's 2 s.
  for (int i = 0; i < 30 && !Stored().contains("entities"); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Stored().contains("entities")) << "written before the next auto-save";
  EXPECT_EQ(Stored()["entities"][kGuid]["data"]["build_paid"], 250.0);
  site->Interact();
  Frames(3);
  EXPECT_EQ(site->interactionState, InteractionState::None);
}

TEST_F(BuildSiteTest, ACompletedSiteRaisesCompletionAgainAfterARestartButGrantsItsXpOnce) {
  Run({.costs = {{"money", 100}}, .stages = 2});
  StepAt(1);
  // One frame for each of the two stages and one for the completion.
  Frames(3);
  ASSERT_EQ(completions, 1);
  ASSERT_EQ(manager->CurrentXp(), 10);
  scene->Quit();

  Run({.costs = {{"money", 100}}, .stages = 2, .money = -1});
  // Run cleared the counter, so this 1 belongs to the loaded site alone.
  EXPECT_EQ(completions, 1) << "the loaded site completes in its first frame";
  EXPECT_EQ(manager->CurrentXp(), 10) << "no second grant";
  EXPECT_EQ(buildable->CurrentState(), State::Ready);
  EXPECT_FALSE(site->IsInteractable());
}

TEST_F(BuildSiteTest, BuildCompleteFinishesTheSiteAtOnce) {
  for (bool animate : {false, true}) {
    SCOPED_TRACE(animate);
    prefs->DeleteAll();
    Run({.costs = {{"money", 100}, {"coal", 5}}, .held = true});
    site->BuildComplete(animate);
    EXPECT_EQ(site->paid, site->cost);
    EXPECT_EQ(site->Costs()[0].ammount, 0);
    EXPECT_EQ(site->Costs()[1].ammount, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(buildable->CurrentState(), State::Ready);
    // Without animation every stage is shown built; with it none is done yet, although completion
    // has been raised and the state is already Ready.
    EXPECT_EQ(DoneStages().size(), animate ? 0u : 4u);
    Frames(5);
    EXPECT_EQ(completions, 1);
    // Completion was raised, yet IsComplete stays false, so it cannot be used to detect a site
    // finished through BuildComplete.
    EXPECT_FALSE(site->IsComplete());
    EXPECT_EQ(manager->CurrentXp(), 0) << "the debug path grants nothing";
    for (const auto& a : animations) EXPECT_EQ(a->animated, 0);
  }
}

TEST_F(BuildSiteTest, BuildableAnnouncesItsStateOnEnableOnChangeAndOnceAfterLoadingReady) {
  Run({.costs = {{"money", 100}}});
  EXPECT_EQ(states, std::vector<State>{State::Build}) << "enabling announces the current state";
  buildable->CurrentState(State::Build);
  EXPECT_EQ(states.size(), 1u) << "an equal value raises nothing";
  buildable->SetEnabled(false);
  buildable->SetEnabled(true);
  EXPECT_EQ(states, (std::vector<State>{State::Build, State::Build}));
  EXPECT_FALSE(gate->unlocked);
  // Set directly on an unpaid site, since the state does not depend on payment. The listener hears
  // it at once, while the gate is checked after a frame.
  buildable->CurrentState(State::Ready);
  EXPECT_EQ(states.back(), State::Ready);
  Frames(1);
  EXPECT_TRUE(gate->unlocked);
  scene->Quit();
  // The state is stored as a number, so renumbering the enum would change the meaning of existing
  // saves.
  EXPECT_EQ(Stored()["entities"][kGuid]["data"]["current_state"], 1);

  Run({.costs = {{"money", 100}}});
  EXPECT_EQ(buildable->CurrentState(), State::Ready);
  EXPECT_TRUE(buildable->ready->activeSelf());
  EXPECT_FALSE(buildable->build->activeSelf());
  EXPECT_EQ(states, (std::vector<State>{State::Build, State::Ready}))
      << "Build at creation, the loaded Ready once in the first frame";
  Frames(5);
  EXPECT_EQ(states.size(), 2u);
}

// The cost panel: one item per cost entry, following the entry itself.
TEST_F(BuildSiteTest, CostPanelCountsEachCurrencyDownToZero) {
  prefs->DeleteAll();
  Run({.costs = {{"money", 150}, {"coal", 20}}, .coal = 100});
  oreworks::BuildCanvasController* panel = nullptr;
  scene->Build([&](Scene& s) {
    GameObject* canvas = s.CreateGameObject("Panel", &site->transform());
    panel = canvas->AddComponent<oreworks::BuildCanvasController>();
    panel->itemsContainer = s.CreateGameObject("Items", &canvas->transform());
    // The panel has to clear the container before filling it, otherwise this child would make the
    // count 3.
    s.CreateGameObject("Placeholder", &panel->itemsContainer->transform());
    panel->itemTemplate = {
        "Item", [](Scene& s2, platform::Transform* parent) {
          GameObject* row = s2.CreateGameObject("Item", parent);
          auto* item = row->AddComponent<oreworks::BuildCurrencyItemController>();
          item->icon = s2.CreateGameObject("Icon", &row->transform())->AddComponent<platform::Image>();
          item->label = s2.CreateGameObject("Label", &row->transform())->AddComponent<platform::Text>();
          return row;
        }};
  });
  Frames(1);
  auto items = panel->itemsContainer->GetComponentsInChildren<oreworks::BuildCurrencyItemController>();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(panel->itemsContainer->transform().childCount(), 2u) << "the placeholder is gone";
  // Compares addresses: the item watches the site's own entry, not a copy, so the cost list must
  // not reallocate while the panel exists.
  EXPECT_EQ(items[0]->Ammount(), &site->Costs()[0]);
  EXPECT_EQ(items[1]->Ammount(), &site->Costs()[1]);
  EXPECT_EQ(items[0]->label->text(), "150");
  EXPECT_EQ(items[1]->label->text(), "20");
  StepAt(1);
  Frames(1);
  EXPECT_EQ(items[0]->label->text(), "50");
  EXPECT_EQ(items[1]->label->text(), "0");
  // The step could take 100, but only 50 is still owed, so the label ends at 0 and not below.
  StepAt(1);
  Frames(1);
  EXPECT_EQ(items[0]->label->text(), "0");
}

}  // namespace
