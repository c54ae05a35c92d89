/*
 * Exercises a trade post from three sides: the recipe that checks and moves currency, the timed
 * interaction that runs transactions, and the sign that lists the recipes. The fixture builds a
 * small world with money, coal and iron, and tests drive it by counting frames, so a step's timing
 * can be asserted exactly. Several tests rest on a currency having two readings: the raw amount,
 * which changes at once, and the validated amount, which normally catches up on the next frame.
 * Recipe tests build an empty post and call the recipe directly, while interaction and sign tests
 * go through the post's components.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "economy/Ammount.h"
#include "economy/CurrencyController.h"
#include "economy/IdleManager.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "services/GameManager.h"
#include "services/HapticsManager.h"
#include "support/SceneFixture.h"
#include "ui/InterfaceManager.h"
#include "ui/UICurrencyController.h"
#include "world/FromToAmmount.h"
#include "world/TradeController.h"
#include "world/TradeItemController.h"
#include "world/TradeItemCurrencyController.h"

using IdleFramework::Ammount;
using IdleFramework::CurrencyController;
using oreworks::FromToAmmount;
using oreworks::InteractionState;
using oreworks::TradeController;
using oreworks::TradeItemController;
using oreworks::TradeItemCurrencyController;
using platform::GameObject;
using platform::Scene;

namespace {

FromToAmmount Recipe(std::vector<Ammount> from, Ammount to) {
  FromToAmmount recipe;
  recipe.fromAmmounts = std::move(from);
  recipe.toAmmount = to;
  return recipe;
}

// One sign cell: icon, label and plus sign as children.
GameObject* BuildCell(Scene& s, platform::Transform* parent) {
  GameObject* root = s.CreateGameObject("Cell", parent);
  auto* cell = root->AddComponent<TradeItemCurrencyController>();
  cell->icon = s.CreateGameObject("Icon", &root->transform())->AddComponent<platform::Image>();
  cell->label = s.CreateGameObject("Label", &root->transform())->AddComponent<platform::Text>();
  cell->plus = s.CreateGameObject("Plus", &root->transform());
  return root;
}

// One sign row: the input container and the output cell.
GameObject* BuildRow(Scene& s, platform::Transform* parent) {
  GameObject* root = s.CreateGameObject("Row", parent);
  auto* row = root->AddComponent<TradeItemController>();
  row->fromContainer = s.CreateGameObject("From", &root->transform());
  // A template pairs a name with a builder function, so the row can build as many input cells as
  // its recipe has inputs.
  row->currencyTemplate = {"Cell", BuildCell};
  // The output cell hangs on the row itself, not in the input container, so the container's child
  // count equals the number of inputs.
  row->toCurrency = BuildCell(s, &root->transform())->GetComponent<TradeItemCurrencyController>();
  return root;
}

// A trade post with its sign, the currencies money, coal and iron, the level
// manager that lists them, and a HUD (reached through the game manager)
// with displays for money and coal.
class TradeTest : public testing_support::SceneFixture {
 protected:
  TradeTest() { oreworks::HapticsManager::ResetApplicationState(); }
  ~TradeTest() override {
    // The scene goes first, so its objects are gone before the application-wide haptics state is
    // reset and cannot leave traces in it for the next test.
    scene.reset();
    oreworks::HapticsManager::ResetApplicationState();
  }

  // `recipes` runs once the currencies exist, so it can name them.
  void Build(const std::function<std::vector<FromToAmmount>()>& recipes, float coalHeld) {
    scene->Build([&](Scene& s) {
      auto* manager = s.CreateGameObject("Level")->AddComponent<IdleFramework::IdleManager>();
      // The members are assigned here, before recipes() runs below. A test's lambda must therefore
      // capture by reference and read them when called, since they are still null when the lambda
      // is written.
      money = MakeCurrency(s, "money", "coin", 0);
      coal = MakeCurrency(s, "coal", "coal", coalHeld);
      iron = MakeCurrency(s, "iron_ore", "iron_ore", 0);
      manager->currencies = {money, coal, iron};

      GameObject* canvas = s.CreateGameObject("Canvas");
      canvas->AddComponent<platform::Canvas>();
      hud = canvas->AddComponent<IdleFramework::InterfaceManager>();
      hud->mainCanvas = canvas;
      hud->money = MakeDisplay(s, *canvas, "money");
      hud->currencies = {MakeDisplay(s, *canvas, "coal")};
      // Flying icons are made from this template. The name "Icon" matters because Icons() counts
      // canvas children by it.
      hud->currencyParticleTemplate = {"Icon", [](Scene& scene, platform::Transform* parent) {
                                         GameObject* icon = scene.CreateGameObject("Icon", parent);
                                         icon->AddComponent<platform::Image>();
                                         return icon;
                                       }};
      canvasObject = canvas;
      s.CreateGameObject("Game")->AddComponent<oreworks::GameManager>()->interfaceManager = hud;

      GameObject* post = s.CreateGameObject("Post");
      items = s.CreateGameObject("Items", &post->transform());
      s.CreateGameObject("Placeholder", &items->transform());  // authored content the sign replaces
      trade = post->AddComponent<TradeController>();
      trade->fromToAmmounts = recipes();
      trade->itemsContainer = items;
      trade->itemTemplate = {"Row", BuildRow};
    });
    // Until this frame has run, the validated amount does not yet show what the currency was
    // given, and affordability is judged by the validated amount.
    Frames(1);  // currencies validate
  }

  // Starts a later interaction (timeout from minTimeout) and reaches its
  // first Interacting frame's start.
  void StartLaterInteraction() {
    trade->EndInteraction();
    Frames(1);
    trade->Interact();
    Frames(2);  // Begin, TransitionIn
  }
  // Runs one step at progress 1 right now.
  void StepAtFullProgress() {
    trade->Interact();
    Frames(2);
    // Progress follows the timeout, so writing the maximum here makes the next frame run a step at
    // full progress instead of after a long wait. It has to come after the two frames that lead
    // into Interacting.
    trade->timeout = trade->maxTimeout;
    Frames(1);
  }
  // Looks at direct children of the canvas only, so the sign cells' own "Icon" objects, which sit
  // deeper under the post, are not counted.
  int Icons() const {
    int n = 0;
    for (const platform::Transform* child : canvasObject->transform().children())
      n += child->gameObject().name() == "Icon";
    return n;
  }

  CurrencyController* money = nullptr;
  CurrencyController* coal = nullptr;
  CurrencyController* iron = nullptr;
  IdleFramework::InterfaceManager* hud = nullptr;
  GameObject* canvasObject = nullptr;
  GameObject* items = nullptr;
  TradeController* trade = nullptr;

 private:
  CurrencyController* MakeCurrency(Scene& s, const char* id, const char* icon, float held) {
    auto* c = s.CreateGameObject(id)->AddComponent<CurrencyController>();
    // The id is also the prefix of the stored key, so "coal" is saved as "coal_ammount", the key
    // the first test reads back.
    c->id = c->prefix = id;
    c->icon = platform::Sprites::Get(icon);
    c->ammount = held;
    return c;
  }
  IdleFramework::UICurrencyController* MakeDisplay(Scene& s, GameObject& canvas, const char* id) {
    GameObject* root = s.CreateGameObject(id, &canvas.transform());
    auto* display = root->AddComponent<IdleFramework::UICurrencyController>();
    display->currencyId = id;
    return display;
  }
};

using Recipes = std::vector<FromToAmmount>;

// With 3 coal and a price of 2, one transaction fits: coal drops to 1 and money rises to 5,
// although a step at full progress may make up to ten. The remaining coal cannot pay again, so the
// post is no longer interactable.
TEST_F(TradeTest, StepAtFullProgressMakesOnlyWhatTheStockCoversAndThenEnds) {
  Build([&] { return Recipes{Recipe({{coal, 2}}, {money, 5})}; }, 3);
  Frames(10);  // past the HUD's first throttle delay
  StepAtFullProgress();
  EXPECT_EQ(coal->Ammount(), 1);
  EXPECT_EQ(money->Ammount(), 5);
  EXPECT_EQ(prefs->GetFloat("coal_ammount"), 1);
  EXPECT_EQ(prefs->GetFloat("money_ammount"), 5);
  EXPECT_EQ(Icons(), 2) << "one coal flies to the post, one coin from it";
  // The step that uses up the stock does not end the interaction itself; the change of state shows
  // one frame later.
  EXPECT_EQ(trade->interactionState, InteractionState::Interacting);
  Frames(1);
  EXPECT_EQ(trade->interactionState, InteractionState::End);
  EXPECT_FALSE(trade->IsInteractable());
}

TEST_F(TradeTest, EarlierRecipeTakesSharedStockFirst) {
  struct Case {
    float coalHeld;
    float money;
    float iron;
  } cases[] = {
      {2, 5, 0},   // stock for one transaction: the first recipe makes it
      {6, 15, 0},  // the first recipe takes all it can in the step
      {7, 15, 1},  // what it leaves goes to the second
  };
  for (const Case& c : cases) {
    // Recipes are served in list order. With 7 coal the first makes three transactions (6 coal, 15
    // money) and the last coal buys one iron; with 6 nothing is left for the second, though it
    // could have afforded the coal too.
    Build([&] { return Recipes{Recipe({{coal, 2}}, {money, 5}), Recipe({{coal, 1}}, {iron, 1})}; }, c.coalHeld);
    StepAtFullProgress();
    EXPECT_EQ(money->Ammount(), c.money) << c.coalHeld;
    EXPECT_EQ(iron->Ammount(), c.iron) << c.coalHeld;
    EXPECT_EQ(coal->Ammount(), 0) << c.coalHeld;
    // Amounts are stored under the same keys in each case, so the stored values are cleared before
    // the next world is built.
    Restart(ClearPrefs::Yes);
  }
}

TEST_F(TradeTest, RecipeWithoutInputsPaysEveryStepAndTransactionsGrowWithProgress) {
  Build([&] { return Recipes{Recipe({}, {money, 1})}; }, 0);
  ASSERT_TRUE(trade->IsInteractable());
  // Stops just before the first Interacting frame, so frame 1 of the loop below is that frame.
  StartLaterInteraction();
  std::vector<std::pair<int, float>> steps;  // (Interacting frame, transactions)
  for (int frame = 1; frame <= 200; ++frame) {
    const float before = money->Ammount();
    Frames(1);
    // Each transaction pays 1 money, so the growth in money during a frame is the number of
    // transactions made in it.
    if (money->Ammount() != before) steps.emplace_back(frame, money->Ammount() - before);
  }
  // Guards the iterator range and the index below, which need at least six steps.
  ASSERT_GE(steps.size(), 6u);
  // Steps come closer together as they grow: the gaps are 34, 20, 14, 10 and 8 frames, then 7 up
  // to frame 93. From the sixth step on, the count stays at its ceiling of 10.
  const std::vector<std::pair<int, float>> first{{34, 5}, {54, 7}, {68, 8}, {78, 9}, {86, 9}};
  EXPECT_EQ(std::vector(steps.begin(), steps.begin() + 5), first);
  EXPECT_EQ(steps[5].first, 93);
  for (size_t i = 5; i < steps.size(); ++i) EXPECT_EQ(steps[i].second, 10) << "frame " << steps[i].first;
  EXPECT_EQ(steps.back().first, 200) << "steps every frame by now";
  EXPECT_EQ(trade->interactionState, InteractionState::Interacting) << "never runs out";
}

TEST_F(TradeTest, CanTransferTestsEveryInputAgainstTheValidatedAmount) {
  Build([] { return Recipes{}; }, 3);
  struct Case {
    const char* what;
    std::vector<Ammount> from;
    bool can;
  } cases[] = {
      {"less than held", {{coal, 2}}, true},
      {"exactly what is held", {{coal, 3}}, true},
      {"more than held", {{coal, 4}}, false},
      {"zero amount", {{coal, 0}}, false},
      {"negative amount", {{coal, -1}}, false},
      {"second input unaffordable", {{coal, 1}, {iron, 1}}, false},
      {"no currency", {{nullptr, 1}}, false},
      {"no inputs", {}, true},
      // One currency listed twice must cover the sum, or the post would keep
      // offering a trade whose transfer fails.
      {"listed twice, sum held", {{coal, 1}, {coal, 2}}, true},
      {"listed twice, sum above held", {{coal, 2}, {coal, 2}}, false},
  };
  // Zero, negative and missing-currency inputs are refused, while an empty input list counts as
  // affordable. That is what lets a recipe without inputs pay forever.
  for (const Case& c : cases) EXPECT_EQ(Recipe(c.from, {money, 1}).CanTransferAmmount(), c.can) << c.what;

  coal->AddAmmount(2);  // raw 5, validated still 3
  EXPECT_FALSE(Recipe({{coal, 5}}, {money, 1}).CanTransferAmmount());
  Frames(1);
  EXPECT_TRUE(Recipe({{coal, 5}}, {money, 1}).CanTransferAmmount());
}

TEST_F(TradeTest, TransferValidatesInputsAtOnceAndLeavesTheOutputToItsCycle) {
  Build([] { return Recipes{}; }, 3);
  FromToAmmount recipe = Recipe({{coal, 2}}, {money, 5});
  // Inputs are validated inside the transfer: 3 coal becomes 1 at once, so a second call in the
  // same frame is refused. Without that, several transactions in one step could spend the same
  // coal. Money reads 5 raw but 0 validated until the next frame.
  ASSERT_TRUE(recipe.TryTransferAmmount());
  EXPECT_EQ(coal->CurrentAmmount(), 1);
  EXPECT_FALSE(recipe.TryTransferAmmount()) << "the next transaction sees the removal";
  EXPECT_EQ(money->Ammount(), 5);
  EXPECT_EQ(money->CurrentAmmount(), 0);
  Frames(1);
  EXPECT_EQ(money->CurrentAmmount(), 5);
}

TEST_F(TradeTest, TransferThatARemovalCannotCoverChangesNothing) {
  struct Case {
    const char* what;
    std::vector<float> coalInputs;
    float rawCoal;  // written after the validation, so CurrentAmmount still says 4
    bool done;
    float coalAfter;
  } cases[] = {
      {"raw amount fell below the validated one", {2}, 1, false, 1},
      {"one currency listed twice, covered once", {2, 2}, 3, false, 3},
      {"one currency listed twice, covered twice", {2, 2}, 4, true, 0},
  };
  for (const Case& c : cases) {
    Build([] { return Recipes{}; }, 4);
    // Writes the raw amount without a frame afterwards, so the affordability check still sees 4
    // and passes, and the removal itself has to notice the shortage.
    coal->Ammount(c.rawCoal);
    std::vector<Ammount> from;
    for (float input : c.coalInputs) from.push_back({coal, input});
    FromToAmmount recipe = Recipe(from, {money, 5});
    EXPECT_EQ(recipe.TryTransferAmmount(), c.done) << c.what;
    // A failed transfer must leave no partial removal. With raw 3 and inputs of 2 and 2, the first
    // could be taken but not the second, so coal has to read 3 afterwards, not 1.
    EXPECT_EQ(coal->Ammount(), c.coalAfter) << c.what;
    EXPECT_EQ(money->Ammount(), c.done ? 5 : 0) << c.what;
    Restart(ClearPrefs::Yes);
  }
}

TEST_F(TradeTest, SignShowsOneRowPerRecipeWithPlusSignsBetweenInputs) {
  Build(
      [&] {
        return Recipes{Recipe({{coal, 1}, {iron, 2}, {money, 3}}, {money, 12345}), Recipe({{coal, 4}}, {money, 9})};
      },
      0);
  ASSERT_EQ(items->transform().childCount(), 2u) << "the placeholder is gone";
  struct Cell {
    const char* label;
    const char* icon;
    bool plus;
  };
  // The plus sign stands between inputs, so each cell but the last in its row shows one; a single
  // input shows none.
  const std::vector<std::vector<Cell>> inputs{{{"1", "coal", true}, {"2", "iron_ore", true}, {"3", "coin", false}},
                                              {{"4", "coal", false}}};
  // Large amounts are shortened to two decimals: 12345 is 12.345 thousand and shows as "12.35K",
  // while 9 stays as it is.
  const char* outputs[] = {"12.35K", "9"};
  for (size_t r = 0; r < inputs.size(); ++r) {
    auto* row = items->transform().GetChild(r)->gameObject().GetComponent<TradeItemController>();
    ASSERT_NE(row, nullptr);
    const platform::Transform& from = row->fromContainer->transform();
    ASSERT_EQ(from.childCount(), inputs[r].size()) << "row " << r;
    for (size_t i = 0; i < inputs[r].size(); ++i) {
      auto* cell = from.GetChild(i)->gameObject().GetComponent<TradeItemCurrencyController>();
      EXPECT_EQ(cell->label->text(), inputs[r][i].label) << r << "/" << i;
      EXPECT_EQ(cell->icon->sprite, platform::Sprites::Get(inputs[r][i].icon)) << r << "/" << i;
      EXPECT_EQ(cell->plus->activeSelf(), inputs[r][i].plus) << r << "/" << i;
    }
    EXPECT_EQ(row->toCurrency->label->text(), outputs[r]) << "row " << r;
  }
}

TEST_F(TradeTest, CellIgnoresTheSameAmountAndKeepsItsDisplayForNone) {
  Build([] { return Recipes{}; }, 0);
  TradeItemCurrencyController* cell = BuildCell(*scene, nullptr)->GetComponent<TradeItemCurrencyController>();
  cell->Ammount(Ammount{coal, 2});
  EXPECT_EQ(cell->label->text(), "2");
  // The label is overwritten by hand as a marker: if the cell redrew itself, the text would go
  // back to "2".
  cell->label->SetText("edited");
  cell->Ammount(Ammount{coal, 2});
  EXPECT_EQ(cell->label->text(), "edited") << "the same amount is not shown again";
  // Clearing the amount empties the stored value but leaves the last label in place.
  cell->Ammount(std::nullopt);
  EXPECT_FALSE(cell->Ammount().has_value());
  EXPECT_EQ(cell->label->text(), "edited");

  cell->plus->SetActive(false);
  cell->ShowPlusIcon(true);  // refreshes even though the value is unchanged
  EXPECT_TRUE(cell->plus->activeSelf());
}

}  // namespace
