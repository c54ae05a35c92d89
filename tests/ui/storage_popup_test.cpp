// The storage popup and its buttons: which worker slots look locked, the
// labels of the worker and capacity buttons, and purchases that keep the
// popup open and follow the order of the worker chain.
#include <gtest/gtest.h>

#include <string>

#include "HudFixture.h"
#include "economy/IncreaseMethod.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "mining/StorageController.h"
#include "platform/ui.h"
#include "ui/StorageCapacityUpgradeButton.h"
#include "ui/StoragePopup.h"
#include "ui/UnlockableButtonBehaviour.h"
#include "ui/WorkerUpgradeButton.h"

using IdleFramework::IncreaseMethod;
using IdleFramework::UpgradeController;
using IdleFramework::UpgradeModifierController;
using oreworks::StorageCapacityUpgradeButton;
using oreworks::StorageController;
using oreworks::StoragePopup;
using oreworks::WorkerUpgradeButton;
using platform::GameObject;
using platform::Text;

namespace {

// The HUD, a storage (no workers: only its upgrades matter here) whose three
// worker upgrades form the chain the island builds, and the storage popup
// with three worker buttons and the capacity button.
class StoragePopupTest : public ui_tests::HudFixture {
 protected:
  // Each value has a default, so a test names only what it changes. A Percent increase is a
  // factor, 1.1 for 10% more per level, while a Value increase is an amount that is added.
  struct Setup {
    int levels[3] = {0, 0, 0};
    float workerBase = 1, workerIncrease = 1.1f;
    float capacityBase = 20;
    IncreaseMethod capacityMethod = IncreaseMethod::Value;
    float capacityIncrease = 10;
    bool setStorage = true;
  };

  // Builds the upgrades first, then the popup and its buttons, and binds the popup to the storage
  // last. The frames at the end give the buttons time to fill their labels.
  void Make(const Setup& setup) {
    scene->Build([&](platform::Scene& s) {
      storage = s.CreateGameObject("Storage")->AddComponent<StorageController>();
      for (int i = 0; i < 3; ++i) {
        // The prices are 10, 20 and 30, so money spent tells which slot was bought. The call also
        // fills modifiers[i], which the next lines use.
        upgrades[i] = Upgrade(s, "worker" + std::to_string(i), setup.levels[i], 10.f * float(i + 1), modifiers[i]);
        modifiers[i]->baseModifier = setup.workerBase;
        modifiers[i]->increaseMethod = IncreaseMethod::Percent;
        modifiers[i]->modifierIncrease = setup.workerIncrease;
        // The first slot has no base and can be bought from the start. Each later one needs level
        // 1 of the slot before it.
        if (i > 0) {
          upgrades[i]->baseUpgrade = upgrades[i - 1];
          upgrades[i]->unlocksAtBaseUpgradeLevel = 1;
        }
      }
      // The slots take the upgrades in chain order; swapped, a button would wait for the wrong
      // neighbour.
      storage->worker1Upgrade = upgrades[0];
      storage->worker2Upgrade = upgrades[1];
      storage->worker3Upgrade = upgrades[2];
      storage->worker1Modifier = modifiers[0];
      storage->worker2Modifier = modifiers[1];
      storage->worker3Modifier = modifiers[2];
      UpgradeModifierController* cm = nullptr;
      capacity = Upgrade(s, "capacity", 0, 40, cm);
      cm->baseModifier = setup.capacityBase;
      cm->increaseMethod = setup.capacityMethod;
      cm->modifierIncrease = setup.capacityIncrease;
      storage->capacityUpgrade = capacity;
      storage->capacityModifier = cm;

      // The popup has to exist before the rows, since Row hangs each of them under its transform.
      popup = ui_tests::MakePopup<StoragePopup>(s, *canvas, "StoragePopup");
      for (int i = 0; i < 3; ++i) {
        GameObject* row = Row(s, "Worker");
        auto* b = row->AddComponent<WorkerUpgradeButton>();
        b->button = row->AddComponent<platform::Button>();
        b->lockedPriceLabel = Label(s, *row);
        b->unlockedPriceLabel = Label(s, *row);
        b->levelLabel = Label(s, *row);
        b->valueLabel = Label(s, *row);
        b->percentLabel = Label(s, *row);
        workers[i] = b;
      }
      popup->worker1UpgradeButton = workers[0];
      popup->worker2UpgradeButton = workers[1];
      popup->worker3UpgradeButton = workers[2];
      GameObject* row = Row(s, "Capacity");
      capacityButton = row->AddComponent<StorageCapacityUpgradeButton>();
      capacityButton->button = row->AddComponent<platform::Button>();
      capacityButton->lockedPriceLabel = Label(s, *row);
      capacityButton->unlockedPriceLabel = Label(s, *row);
      capacityButton->levelLabel = Label(s, *row);
      capacityButton->ore1ValueLabel = Label(s, *row);
      capacityButton->ore2ValueLabel = Label(s, *row);
      capacityButton->ore3ValueLabel = Label(s, *row);
      capacityButton->ore1PercentLabel = Label(s, *row);
      capacityButton->ore2PercentLabel = Label(s, *row);
      capacityButton->ore3PercentLabel = Label(s, *row);
      popup->capacityUpgradeButton = capacityButton;
    });
    // Skipped on request, which leaves the popup built and wired but its buttons without upgrades.
    if (setup.setStorage) popup->Storage(storage);
    Frames(3);
  }

  // Creates an upgrade and its modifier on one object and links them both ways: the modifier knows
  // whose level to follow, and the upgrade lists what it drives. The modifier goes back through
  // the reference so the caller can set its curve.
  static UpgradeController* Upgrade(platform::Scene& s, const std::string& prefix, int level, float price,
                                    UpgradeModifierController*& modifier) {
    GameObject* go = s.CreateGameObject(prefix);
    auto* u = go->AddComponent<UpgradeController>();
    u->prefix = prefix;
    u->level = level;
    u->basePrice = price;
    modifier = go->AddComponent<UpgradeModifierController>();
    modifier->upgrade = u;
    u->modifiers = {modifier};
    return u;
  }
  // A row with its locked and unlocked looks, in the popup.
  GameObject* Row(platform::Scene& s, const char* name) {
    GameObject* row = s.CreateGameObject(name, &popup->transform());
    row->AddComponent<platform::Image>();
    auto* look = row->AddComponent<oreworks::UnlockableButtonBehaviour>();
    look->lockedState = s.CreateGameObject("Locked", &row->transform());
    look->unlockedState = s.CreateGameObject("Unlocked", &row->transform());
    return row;
  }
  static Text* Label(platform::Scene& s, GameObject& row) {
    return s.CreateGameObject("Label", &row.transform())->AddComponent<Text>();
  }
  // Joins the four labels of an unlocked button so a test can compare them at once, as in "10 Lv.0
  // 100% (+10%)". The locked price is left out and checked on its own.
  static std::string Labels(const WorkerUpgradeButton& b) {
    return b.unlockedPriceLabel->text() + " " + b.levelLabel->text() + " " + b.valueLabel->text() + " " +
           b.percentLabel->text();
  }

  // These point into the current scene and are filled by Make, so after Build they must not be
  // used until Make has run again.
  StorageController* storage = nullptr;
  UpgradeController* upgrades[3] = {};
  UpgradeModifierController* modifiers[3] = {};
  UpgradeController* capacity = nullptr;
  StoragePopup* popup = nullptr;
  WorkerUpgradeButton* workers[3] = {};
  StorageCapacityUpgradeButton* capacityButton = nullptr;
};

TEST_F(StoragePopupTest, SlotsLookLockedUntilHiredAndWhileTheSlotBeforeIsLocked) {
  // A slot is locked at level 0 or when the slot before it is locked. With levels 1, 0, 2 the
  // third looks locked despite its level 2, because the second is; with 0, 1, 1 the first locks
  // the whole row.
  struct Case {
    int levels[3];
    bool locked[3];
  } cases[] = {
      {{1, 0, 2}, {false, true, true}},
      {{0, 1, 1}, {true, true, true}},
      {{2, 1, 0}, {false, false, true}},
      {{1, 1, 1}, {false, false, false}},
  };
  for (const Case& c : cases) {
    Make({.levels = {c.levels[0], c.levels[1], c.levels[2]}});
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(workers[i]->Locked(), c.locked[i]) << "slot " << i + 1;
      EXPECT_EQ(workers[i]->upgrade.Get(), upgrades[i]);
      EXPECT_EQ(workers[i]->modifier.Get(), modifiers[i]);
    }
    // Its upgrade is at level 0 as well, but the rule about hired workers does not apply to
    // capacity.
    EXPECT_FALSE(capacityButton->Locked());
    // Without a fresh HUD, the next round would put another storage and popup beside the ones in
    // use.
    Build();
  }
}

TEST_F(StoragePopupTest, WithoutAStorageNoButtonIsTouched) {
  Make({.setStorage = false});
  for (WorkerUpgradeButton* b : workers) {
    EXPECT_FALSE(b->upgrade);
    // A button without an upgrade does not count as locked, although its level could not be read.
    EXPECT_FALSE(b->Locked());
    EXPECT_EQ(b->levelLabel->text(), "") << "no upgrade: no labels";
  }
}

TEST_F(StoragePopupTest, WorkerLabelsShowTheLevelWithoutPlusOneAndTheIncrementAboveOne) {
  Make({.levels = {0, 0, 0}});
  // At level 0 the value is the base of 1, shown as 100%, and the factor 1.1 shows only the part
  // above one, 10%.
  EXPECT_EQ(Labels(*workers[0]), "10 Lv.0 100% (+10%)");
  EXPECT_EQ(workers[0]->lockedPriceLabel->text(), "10");
  Build();
  Make({.levels = {3, 0, 0}, .workerBase = 1, .workerIncrease = 1.125f});
  EXPECT_EQ(Labels(*workers[0]), "10 Lv.3 142% (+12%)");  // 1.125³ = 1.4238; 12.5 → 12
}

// The capacity button counts its level from one and the worker buttons from zero, so both show an
// untouched upgrade differently.
TEST_F(StoragePopupTest, CapacityShowsItsLevelPlusOneItsValueInEveryOreRowAndTheStepOfItsCurve) {
  // The first and last cases sit on halves, which go to the even neighbour: 50.5 shows 50, 13.5
  // shows 14 and the step 2.5 shows 2. The middle one shows a factor of 1.2 as +20%.
  struct Case {
    float base;
    IncreaseMethod method;
    float increase;
    const char* value;
    const char* step;
  } cases[] = {
      {50.5f, IncreaseMethod::Value, 10, "50", "(+10)"},
      {20, IncreaseMethod::Percent, 1.2f, "20", "(+20%)"},
      {13.5f, IncreaseMethod::Value, 2.5f, "14", "(+2)"},
  };
  for (const Case& c : cases) {
    Make({.capacityBase = c.base, .capacityMethod = c.method, .capacityIncrease = c.increase});
    EXPECT_EQ(capacityButton->levelLabel->text(), "Lv.1");
    for (auto* label :
         {&capacityButton->ore1ValueLabel, &capacityButton->ore2ValueLabel, &capacityButton->ore3ValueLabel})
      EXPECT_EQ((*label)->text(), c.value);
    for (auto* label :
         {&capacityButton->ore1PercentLabel, &capacityButton->ore2PercentLabel, &capacityButton->ore3PercentLabel})
      EXPECT_EQ((*label)->text(), c.step);
    EXPECT_EQ(capacityButton->unlockedPriceLabel->text(), "40");
    Build();
  }
}

TEST_F(StoragePopupTest, PurchasesKeepThePopupOpenAndWorkersAreBoughtInOrder) {
  Make({});
  // More than the 100 that all four first levels cost, so only the chain can hold a purchase back,
  // not the price.
  money->SetAmmount(1000);
  popup->Show(true);
  Frames(2);
  EXPECT_FALSE(workers[2]->button->IsInteractable()) << "the third slot waits for the second";
  // Execute is called past the button's interactable flag, so the purchase itself has to refuse.
  workers[2]->Execute();  // a click that arrives anyway
  Frames(1);
  EXPECT_EQ(upgrades[2]->CurrentLevel(), 0);
  workers[0]->Execute();
  // Bought in the same frame as the first worker, as the two do not depend on each other.
  capacityButton->Execute();
  Frames(2);
  EXPECT_EQ(upgrades[0]->CurrentLevel(), 1);
  EXPECT_EQ(capacity->CurrentLevel(), 1);
  // The first worker now has level 1, which opens the second slot. The third still waits, as the
  // second is at level 0.
  EXPECT_TRUE(workers[1]->button->IsInteractable());
  EXPECT_FALSE(workers[2]->button->IsInteractable());
  EXPECT_EQ(popup->overlay->alpha, 1) << "still open after buying";
  // 950 are left: the refused click on the third slot cost nothing.
  EXPECT_EQ(money->Ammount(), 1000 - 10 - 40);
}

}  // namespace
