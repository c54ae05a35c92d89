#pragma once
// Builds the trade posts: a market stall where ore turns into money by the
// recipes of the world data, with a sign listing them and a zone in front
// where the player stands to trade.
//
//   Trade c,r       TradeController (recipes, transaction bounds), TileFeatureController
//     Content       the stall (blocker collider), the sign (a world-space canvas with
//                   one row per recipe: inputs > output) and the zone (InteractionTrigger
//                   + sphere, ring) in front of the stall
#include "content/EconomyBuilder.h"
#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class TileController;
inline constexpr const char* kTradeZonePath = "Content/Zone";

// Radius of the trade zone (world units) and where it sits from the post's origin (the stall stands behind it).
inline constexpr float kTradeZoneRadius = 2.0f;
inline constexpr float kTradeZoneForward = -2.2f;  // world z from the post's origin (south of the stall)
// The stall's footprint (x, z), world units, centred on the post's origin; it blocks the player.
inline constexpr float kStallWidth = 3.4f;
inline constexpr float kStallDepth = 2.2f;

class TradeController;

// The post's TradeController; its zone is the child "Content/Zone".
TradeController* BuildTradePost(platform::Scene& scene, const WorldData& world, const Economy& economy,
                                const TradePostData& post, TileController* tile, platform::Transform* parent);

}  // namespace oreworks
