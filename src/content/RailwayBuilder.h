#pragma once
// Builds the railway line of the world file: its two stations (construction
// sites of kind "station", built by BuildSites) become the line's ends, the
// track is laid over its tiles and each station gets a cart.
//
//   Site <title>       (from BuildSites) + RailwayStationController
//     Gate             the barrier's pivot (swings to -90 degrees about z while a ride runs)
//     Boarding         the boarding zone (InteractionTrigger + sphere + ring), active while the line is open
//     Leave            where a rider arriving at this station is set down
//   Railway
//     Track c,r        TileFeatureController (the tile under it)
//       Piece          RailwaySegmentController: its Rails are shown once both stations stand
//     Points A / B     the authored track points, from each station to the other
//     Spline A / B     each station's travel spline, rebuilt from its points at start
//     Cart A / B       CartController: the model (hidden until the line opens), the seat, the wheel sparks
#include <vector>

#include "content/WorldData.h"
#include "platform/scene.h"

namespace oreworks {

class BuildableController;
class RailwayStationController;
class TileController;

inline constexpr float kBoardingDelay = 0.4f;  // seconds in the boarding zone before the ride starts

// `sites` in the order of world.sites (as BuildSites returns them): each
// station's controller joins the buildable on its root. Returns the two
// stations (none without a railway).
std::vector<RailwayStationController*> BuildRailway(platform::Scene& scene, const WorldData& world,
                                                    const std::vector<TileController*>& tiles,
                                                    const std::vector<BuildableController*>& sites,
                                                    platform::Transform* parent);

// The world x, z of the track's points, from the first station to the second.
std::vector<glm::vec2> TrackPoints(const WorldData& world);

}  // namespace oreworks
