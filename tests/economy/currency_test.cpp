#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <string_view>
#include <utility>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/LevelModifierController.h"
#include "economy/ProductController.h"
#include "economy/StaticModifierController.h"
#include "economy/UpgradeController.h"
#include "economy/UpgradeModifierController.h"
#include "platform/prefs.h"
#include "support/SceneFixture.h"

using IdleFramework::CurrencyController;
using IdleFramework::IdleEntityController;
using platform::GameObject;
using platform::Scene;
using testing_support::SceneFixture;

namespace {

class CurrencyTest : public SceneFixture {
 protected:
  // A currency "money" with prefix "cash" and the given scene amount,
  // built (Awake, Start) but not yet validated.
  CurrencyController* Build(float ammount, bool enabled = true) {
    CurrencyController* currency = nullptr;
    scene->Build([&](Scene& s) {
      currency = s.CreateGameObject("money")->AddComponent<CurrencyController>();
      currency->id = "money";
      currency->prefix = "cash";
      currency->ammount = ammount;
      currency->SetEnabled(enabled);
    });
    return currency;
  }
  std::optional<float> Stored() const {
    if (!prefs->HasKey("cash_ammount")) return std::nullopt;
    return prefs->GetFloat("cash_ammount");
  }
  static void CountInvalidations(IdleEntityController& entity, int& counter) {
    entity.onInvalidate.AddListener([&counter] { ++counter; });
  }
  void Restart() { SceneFixture::Restart(ClearPrefs::Yes); }
};

TEST_F(CurrencyTest, LoadsTheStoredAmountOnlyForTheSentinel) {
  struct Case {
    float sceneValue;
    std::optional<float> stored;
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {-1, 42, 42},           // -1: take the stored amount
      {-1, std::nullopt, 0},  // nothing stored: 0
      {7, 42, 7},             // a scene value wins over the stored one
      {0, 42, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.sceneValue);
    Restart();
    if (c.stored) prefs->SetFloat("cash_ammount", *c.stored);
    CurrencyController* money = Build(c.sceneValue);
    EXPECT_EQ(money->Ammount(), c.expected);
    money->AddAmmount(1);  // still stores on every change
    EXPECT_EQ(Stored(), c.expected + 1);
  }
}

TEST_F(CurrencyTest, ChangesStoreTheRawAmountAndTheValidatedOneFollowsNextFrame) {
  CurrencyController* money = Build(10);
  Frames(1);
  EXPECT_EQ(money->CurrentAmmount(), 10);

  money->AddAmmount(5);
  EXPECT_EQ(money->Ammount(), 15);
  EXPECT_EQ(Stored(), 15);
  EXPECT_EQ(money->CurrentAmmount(), 10) << "validated amount lags until the next validation";
  Frames(1);
  EXPECT_EQ(money->CurrentAmmount(), 15);

  // Writing the raw amount directly stores nothing (trade writers call SaveState).
  money->Ammount(3);
  EXPECT_EQ(Stored(), 15);
  money->SaveState();
  EXPECT_EQ(Stored(), 3);
}

TEST_F(CurrencyTest, Operations) {
  enum class Op { Add, Set, TryRemove };
  struct Case {
    const char* name;
    Op op;
    float value;
    bool result;  // TryRemove only
    float after;
    bool stores;
  };
  // clang-format off
  const Case cases[] = {
      {"add", Op::Add, 5, true, 15, true},
      {"add negative goes below 0", Op::Add, -25, true, -15, true},
      {"set", Op::Set, 2.5f, true, 2.5f, true},
      {"remove part", Op::TryRemove, 4, true, 6, true},
      {"remove all", Op::TryRemove, 10, true, 0, true},
      {"remove too much", Op::TryRemove, 10.5f, false, 10, false},
      // Broken inputs change nothing: NaN would clear the amount, a negative removal would pay.
      {"remove NaN", Op::TryRemove, std::nanf(""), false, 10, false},
      {"remove negative", Op::TryRemove, -5, false, 10, false},
      {"remove infinity", Op::TryRemove, INFINITY, false, 10, false},
      {"add NaN", Op::Add, std::nanf(""), true, 10, false},
      {"add infinity", Op::Add, -INFINITY, true, 10, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    CurrencyController* money = Build(10);
    bool result = true;
    if (c.op == Op::Add) money->AddAmmount(c.value);
    if (c.op == Op::Set) money->SetAmmount(c.value);
    if (c.op == Op::TryRemove) result = money->TryRemoveAmmount(c.value);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(money->Ammount(), c.after);
    EXPECT_EQ(Stored(), c.stores ? std::optional<float>(c.after) : std::nullopt);
  }
}

TEST_F(CurrencyTest, EnabledEntityValidatesEveryFrameForever) {
  CurrencyController* money = Build(10);
  int invalidations = 0;
  CountInvalidations(*money, invalidations);
  Frames(3);
  EXPECT_EQ(invalidations, 3) << "stays dirty: fires every frame without any change";

  money->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(invalidations, 3) << "a disabled entity does not validate by itself";
  money->AddAmmount(1);
  money->Validate();  // but answers a direct call (a listener's)
  EXPECT_EQ(invalidations, 4);
  EXPECT_EQ(money->CurrentAmmount(), 11);

  money->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(invalidations, 6);
}

TEST_F(CurrencyTest, OnlyARealChangeMarksDirty) {
  // Disabled from the start: Awake ran, OnEnable and Start did not, so the
  // entity is clean until a setter really changes something.
  CurrencyController* money = Build(10, /*enabled=*/false);
  int invalidations = 0;
  CountInvalidations(*money, invalidations);
  money->Validate();
  EXPECT_EQ(invalidations, 0);
  money->Ammount(10);  // the value it already has
  money->Validate();
  EXPECT_EQ(invalidations, 0);
  money->Ammount(11);
  money->Validate();
  EXPECT_EQ(invalidations, 1);
  EXPECT_EQ(money->CurrentAmmount(), 11);
}

// SetProperty on references: two absent references are equal, whether empty
// or pointing at something already destroyed.
class ReferenceHolder : public IdleEntityController {
 public:
  platform::Ref<CurrencyController> target;
  void Target(platform::Ref<CurrencyController> value) { SetProperty(target, value); }
};

TEST_F(CurrencyTest, AbsentReferencesCompareEqual) {
  ReferenceHolder* holder = nullptr;
  CurrencyController* gone = nullptr;
  scene->Build([&](Scene& s) {
    holder = s.CreateGameObject("holder")->AddComponent<ReferenceHolder>();
    holder->SetEnabled(false);
    gone = s.CreateGameObject("gone")->AddComponent<CurrencyController>();
  });
  int invalidations = 0;
  CountInvalidations(*holder, invalidations);

  holder->Target(gone);  // a real change
  holder->Validate();
  EXPECT_EQ(invalidations, 1);

  scene->DestroyImmediate(&gone->gameObject());
  ReferenceHolder* fresh = nullptr;
  scene->Build([&](Scene& s) {
    fresh = s.CreateGameObject("fresh")->AddComponent<ReferenceHolder>();
    fresh->SetEnabled(false);
    fresh->target = holder->target;  // the dead handle
  });
  int freshInvalidations = 0;
  CountInvalidations(*fresh, freshInvalidations);
  fresh->Target(nullptr);
  fresh->Validate();
  EXPECT_EQ(freshInvalidations, 0) << "a dead handle and an empty one are both absent";
}

// Informational names of the entity classes.
TEST_F(CurrencyTest, EveryEntityClassNamesItsType) {
  std::vector<std::pair<std::string_view, std::string_view>> names;
  scene->Build([&](Scene& s) {
    GameObject* o = s.CreateGameObject("entities");
    names = {
        {o->AddComponent<IdleEntityController>()->EntityType(), "Entity"},
        {o->AddComponent<CurrencyController>()->EntityType(), "Currency"},
        {o->AddComponent<IdleFramework::ProductController>()->EntityType(), "Product"},
        {o->AddComponent<IdleFramework::UpgradeController>()->EntityType(), "Upgrade"},
        {o->AddComponent<IdleFramework::StaticModifierController>()->EntityType(), "StaticModifier"},
        {o->AddComponent<IdleFramework::LevelModifierController>()->EntityType(), "LevelModifier"},
        {o->AddComponent<IdleFramework::UpgradeModifierController>()->EntityType(), "UpgradeModifier"},
    };
  });
  for (const auto& [actual, expected] : names) EXPECT_EQ(actual, expected);
  // The abstract base answers for every modifier that does not name itself.
  struct Plain : IdleFramework::ModifierController {
    float Apply(float value) const override { return value; }
  };
  EXPECT_EQ(Plain().EntityType(), "Modifier");
}

}  // namespace
