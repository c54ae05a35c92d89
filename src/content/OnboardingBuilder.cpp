/*
 * Turns the world's list of onboarding steps into scene objects under one manager. For each entry,
 * one function adds the action component that matches the step's kind and gives it the object to
 * watch, then another sets what the arrow points at. Both look things up in the already built
 * features by index or tile, so mines, trade posts, sites and tiles have to be built before the
 * guide. The compass hangs under the player, not under the guide, and the manager only gets
 * pointers to its parts.
 */
#include "content/OnboardingBuilder.h"

#include <string>

#include "content/Shapes.h"
#include "content/SiteBuilder.h"
#include "content/TradePostBuilder.h"
#include "economy/CurrencyController.h"
#include "mining/MineController.h"
#include "onboarding/BuildOnboardingAction.h"
#include "onboarding/CheckCurrencyOnboardingAction.h"
#include "onboarding/MineOnboardingAction.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/UnlockTileOnboardingAction.h"
#include "platform/mesh.h"
#include "player/PlayerController.h"
#include "world/BuildableController.h"
#include "world/TileController.h"
#include "world/TileUnlockInteractionTrigger.h"
#include "world/TradeController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kCompassColor{1.0f, 0.80f, 0.20f, 0.9f};
constexpr float kCompassRadius = 2.3f;  // world units from the player to the arrowhead
constexpr float kMineArrowHeight = 1.5f;
constexpr float kTradeArrowHeight = 0.2f;
constexpr float kSiteArrowHeight = 0.2f;
constexpr float kTileArrowHeight = 1.0f;

// Gives null for a water tile, whose entry in tiles is null, and for a tile that has no such
// trigger below it. Aim then sets no target, while BuildStep stores the null as the step's
// controller.
TileUnlockInteractionTrigger* UnlockTrigger(const WorldData& world, const GuideFeatures& f, TileCoord c) {
  TileController* tile = f.tiles[size_t(c.y * world.columns + c.x)];
  return tile ? tile->GetComponentInChildren<TileUnlockInteractionTrigger>(true) : nullptr;
}

// The object a step points at and the lift of the arrow's tip above it.
void Aim(OnboardingAction& step, const WorldData& world, const GuideFeatures& f, const OnboardingTargetData& t) {
  switch (t.kind) {
    case OnboardingTargetData::Kind::None:
      return;
    case OnboardingTargetData::Kind::Mine:
      // The index is used unchecked and the entry is dereferenced, so it must name a mine that was
      // built. The site case below accepts a null entry, but its index must be in range too.
      step.target = &f.mines[size_t(t.index)]->gameObject();
      step.targetOffset = {0, kMineArrowHeight, 0};
      return;
    case OnboardingTargetData::Kind::TradePost:
      // The zone in front of the stall, where the player stands to trade.
      if (Transform* zone = f.tradePosts[size_t(t.index)]->transform().Find(kTradeZonePath))
        step.target = &zone->gameObject();
      // The offset is set even if the zone was not found; the step's target is then left as it
      // was.
      step.targetOffset = {0, kTradeArrowHeight, 0};
      return;
    case OnboardingTargetData::Kind::Site:
      // The zone where the player stands to pay.
      if (BuildableController* site = f.sites[size_t(t.index)])
        if (Transform* zone = site->transform().Find(kSiteZonePath)) step.target = &zone->gameObject();
      step.targetOffset = {0, kSiteArrowHeight, 0};
      return;
    case OnboardingTargetData::Kind::Tile:
      if (TileUnlockInteractionTrigger* trigger = UnlockTrigger(world, f, t.tile)) step.target = &trigger->gameObject();
      step.targetOffset = {0, kTileArrowHeight, 0};
      return;
  }
}

// The step's target data serves twice: for Mine, Build and Unlock it picks the controller to
// watch, and for each kind it tells Aim where to point. A Currency step watches an amount instead,
// so its target is only for the arrow. A new kind needs its own case here, because step is
// dereferenced right after the switch.
OnboardingAction* BuildStep(Scene& s, const WorldData& world, const Economy& economy, const GuideFeatures& f,
                            const OnboardingStepData& data, Transform& parent) {
  GameObject* object = s.CreateGameObject("Step", &parent);
  OnboardingAction* step = nullptr;
  switch (data.kind) {
    case OnboardingStepData::Kind::Mine: {
      auto* mine = object->AddComponent<MineOnboardingAction>();
      mine->controller = f.mines[size_t(data.target.index)];
      mine->count = data.count;
      step = mine;
      break;
    }
    case OnboardingStepData::Kind::Currency: {
      auto* check = object->AddComponent<CheckCurrencyOnboardingAction>();
      check->ammount = {economy.Currency(data.currency), data.ammount};
      step = check;
      break;
    }
    case OnboardingStepData::Kind::Build: {
      auto* build = object->AddComponent<BuildOnboardingAction>();
      build->controller = f.sites[size_t(data.target.index)];
      step = build;
      break;
    }
    case OnboardingStepData::Kind::Unlock: {
      auto* unlock = object->AddComponent<UnlockTileOnboardingAction>();
      unlock->controller = UnlockTrigger(world, f, data.target.tile);
      step = unlock;
      break;
    }
  }
  Aim(*step, world, f, data.target);
  return step;
}

struct Compass {
  GameObject* root;
  GameObject* pointer;
};

Compass BuildCompass(Scene& s, PlayerController& player) {
  GameObject* root = Child(s, "Compass", &player.transform(), {0, 0.06f, 0});
  GameObject* pointer = Child(s, "Pointer", &root->transform());
  // The scale applies before the turn below, so 1.1 on y becomes the arrowhead's length along +Z
  // and 0.12 on z its thickness in height. The distance from the player is kept on this shape,
  // which leaves the root free to turn and the pointer free to move without upsetting it.
  GameObject* shape = Shape(s, "Shape", Meshes::Cone(3), kCompassColor, {0, 0, kCompassRadius}, {1.0f, 1.1f, 0.12f},
                            &pointer->transform());
  // The cone's apex is +Y: lay it flat, pointing along +Z.
  shape->transform().SetLocalEulerAngles({90, 0, 0});
  Material& m = shape->GetComponent<MeshRenderer>()->material;
  m.unlit = true;
  m.castShadows = false;
  return {root, pointer};
}

}  // namespace

OnboardingManager* BuildOnboarding(Scene& s, const WorldData& world, const Economy& economy,
                                   const GuideFeatures& features, GameObject* arrow, PlayerController* player) {
  GameObject* root = s.CreateGameObject("Onboarding");
  auto* guide = root->AddComponent<OnboardingManager>();
  guide->minCompassDistance = world.onboarding.minCompassDistance;
  guide->arrow = arrow;
  // Without a player there is nothing to hang the compass on, so the guide keeps only the screen
  // arrow.
  if (player) {
    const Compass compass = BuildCompass(s, *player);
    guide->compass = compass.root;
    guide->compassArrow = compass.pointer;
  }
  for (const OnboardingStepData& step : world.onboarding.steps)
    BuildStep(s, world, economy, features, step, root->transform());
  // Has to follow the loop: the step objects are all created under the plain name "Step" and get
  // their numbered names from this call.
  guide->UpdateActions();
  return guide;
}

}  // namespace oreworks
