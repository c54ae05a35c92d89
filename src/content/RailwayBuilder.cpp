/*
 * Turns the track tiles and the two station entries of the world data into scene objects that
 * point at each other. BuildRailway derives one world point per track tile, lays the rails from
 * those points, then gives each end of the line a controller on a site that already stands,
 * together with its gate, boarding zone, track points and cart. The segments are laid before the
 * stations, because each station stores all segments and each segment stores both stations. The
 * two stations learn of each other last, once both exist. Ground positions travel as x, z pairs
 * and become 3D only when an object is placed.
 */
#include "content/RailwayBuilder.h"

#include <glm/geometric.hpp>

#include <string>

#include "content/Shapes.h"
#include "content/SiteBuilder.h"
#include "interaction/InteractionTrigger.h"
#include "interaction/TriggerShapeController.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/spline.h"
#include "world/BuildableController.h"
#include "world/CartController.h"
#include "world/RailwaySegmentController.h"
#include "world/RailwayStationController.h"
#include "world/TileController.h"
#include "world/TileFeatureController.h"

namespace oreworks {

using namespace platform;

namespace {

constexpr glm::vec4 kSleeper{0.45f, 0.31f, 0.19f, 1};
constexpr glm::vec4 kRail{0.58f, 0.60f, 0.64f, 1};
constexpr glm::vec4 kCartBody{0.30f, 0.42f, 0.62f, 1};
constexpr glm::vec4 kCartTrim{1.0f, 0.80f, 0.22f, 1};
constexpr glm::vec4 kWheel{0.20f, 0.20f, 0.22f, 1};
constexpr glm::vec4 kBarrier{0.92f, 0.20f, 0.18f, 1};
constexpr glm::vec4 kPost{0.85f, 0.85f, 0.82f, 1};
constexpr float kGauge = 1.1f;  // world units between the rails

// The second component of the pair becomes z, not y; the height is given separately.
glm::vec3 At(glm::vec2 xz, float y = 0) { return {xz.x, y, xz.y}; }

// Rails and sleepers from `from` to `to` (world x, z), under `parent` placed at `origin`.
void LayRails(Scene& s, glm::vec2 origin, glm::vec2 from, glm::vec2 to, Transform* parent) {
  const glm::vec2 d = to - from;
  const float length = glm::length(d);
  // Skips a run too short to see; a zero length would also make the division below produce an
  // invalid direction.
  if (length < 0.01f) return;
  const glm::vec2 dir = d / length;
  // With x before z in atan2, a run along +z gets yaw 0 and one along +x gets 90.
  const float yaw = glm::degrees(std::atan2(dir.x, dir.y));  // +Z forward
  // The run sits at the midpoint, so its children spread evenly from -length/2 to +length/2. The
  // parent already stands at origin, hence the subtraction.
  GameObject* run = Child(s, "Run", parent, At((from + to) * 0.5f - origin));
  run->transform().SetLocalEulerAngles({0, yaw, 0});
  // About one sleeper per 0.75 units, and at least one on a short run. A length of 2 gives
  // int(2.67) = 2 sleepers, at z -0.5 and 0.5, so the spacing carries on evenly into the next run.
  const int sleepers = std::max(1, int(length / 0.75f));
  for (int i = 0; i < sleepers; ++i) {
    const float z = (float(i) + 0.5f) / float(sleepers) * length - length * 0.5f;
    Shape(s, "Sleeper", Meshes::Cube(), kSleeper, {0, 0.05f, z}, {kGauge + 0.6f, 0.1f, 0.28f}, &run->transform())
        ->GetComponent<MeshRenderer>()
        ->material.castShadows = false;
  }
  // Each rail is 0.02 longer than the run, so it reaches 0.01 past both ends and leaves no gap
  // where two runs meet.
  for (float side : {-0.5f, 0.5f})
    Shape(s, "Rail", Meshes::Cube(), kRail, {side * kGauge, 0.16f, 0}, {0.1f, 0.12f, length + 0.02f},
          &run->transform());
}

// One piece of track per tile: half a tile towards each of its track neighbours.
void BuildTrack(Scene& s, const WorldData& world, const std::vector<TileController*>& tiles,
                const std::vector<glm::vec2>& points, Transform* parent,
                std::vector<RailwaySegmentController*>& segments) {
  const auto& track = world.railway.track;
  for (size_t i = 0; i < track.size(); ++i) {
    const TileCoord c = track[i];
    GameObject* holder = Child(s, "Track " + std::to_string(c.x) + "," + std::to_string(c.y), parent, At(points[i]));
    GameObject* piece = Child(s, "Piece", &holder->transform());
    auto* feature = holder->AddComponent<TileFeatureController>();
    // Tiles are stored row by row: with 10 columns, tile (3, 2) is entry 23. A track tile must
    // therefore lie on the map.
    feature->tile = tiles[size_t(c.y * world.columns + c.x)];
    feature->content = piece;
    auto* segment = piece->AddComponent<RailwaySegmentController>();
    // The rails hang one level below the piece because two controllers each hold an object of
    // their own: the tile feature has the piece, the segment has the rails. Merging the two would
    // let one undo the other's choice.
    GameObject* rails = Child(s, "Rails", &piece->transform());
    segment->content = rails;
    segment->railType = 0;
    segment->railOrientation = int32_t(i % 4);
    segment->railContainer = rails;
    // Each tile draws only up to the midpoint towards its neighbours, and the neighbour draws the
    // rest. With points 4 apart each half is 2 long. The first tile has no half behind it and the
    // last none ahead.
    if (i > 0) LayRails(s, points[i], points[i], (points[i] + points[i - 1]) * 0.5f, &rails->transform());
    if (i + 1 < track.size())
      LayRails(s, points[i], points[i], (points[i] + points[i + 1]) * 0.5f, &rails->transform());
    segments.push_back(segment);
  }
}

// The controller sits on the root and the visible cart on a child, so the model can be hidden
// while the root stays active. The sparks hang on the root, outside the model.
CartController* BuildCart(Scene& s, const char* name, float speed, Transform* parent) {
  GameObject* root = Child(s, name, parent);
  auto* cart = root->AddComponent<CartController>();
  cart->speed = speed;
  GameObject* model = Child(s, "Model", &root->transform());
  cart->cart = model;
  Transform* m = &model->transform();
  Shape(s, "Tub", Meshes::Cube(), kCartBody, {0, 0.75f, 0}, {1.3f, 0.7f, 1.9f}, m);
  Shape(s, "Rim", Meshes::Cube(), kCartTrim, {0, 1.12f, 0}, {1.4f, 0.08f, 2.0f}, m);
  Shape(s, "Bench", Meshes::Cube(), Shade(kCartBody, 0.7f), {0, 0.95f, -0.3f}, {1.1f, 0.2f, 0.6f}, m);
  for (float x : {-0.55f, 0.55f})
    for (float z : {-0.6f, 0.6f}) {
      GameObject* wheel = Shape(s, "Wheel", Meshes::Cylinder(12), kWheel, {x, 0.32f, z}, {0.45f, 0.12f, 0.45f}, m);
      // The cylinder's thin axis is y; a quarter turn about z lays it along x as the axle.
      wheel->transform().SetLocalEulerAngles({0, 0, 90});
    }
  cart->playerPosition = Child(s, "Seat", m, {0, 0.45f, -0.1f});
  for (float z : {-0.6f, 0.6f}) {
    GameObject* fx = Child(s, "Sparks", &root->transform(), {0.55f, 0.2f, z});
    auto* p = fx->AddComponent<ParticleSystem>();
    // Loops once started, but does not start by itself; the cart's sparks list is how it is
    // reached.
    p->playOnAwake = false;
    p->looping = true;
    p->rateOverTime = 24;
    p->shape = ParticleShape::Cone;
    p->shapeRadius = 0.1f;
    p->coneAngle = 35;
    p->startLifetime = {0.15f, 0.35f};
    p->startSpeed = {2, 4};
    p->startSize = {0.05f, 0.1f};
    p->gravityModifier = 1;
    p->startColor = {1, 0.78f, 0.3f, 1};
    p->colorOverLifetimeEnd = {1, 0.4f, 0.1f, 0};
    cart->sparks.push_back(p);
  }
  return cart;
}

// A barrier at the end of the platform. Its arm lies along the mount's -x
// across the track; -90 degrees about z raises it.
GameObject* BuildGate(Scene& s, Transform* station, glm::vec3 at, glm::vec2 across) {
  GameObject* mount = Child(s, "Gate Mount", station, at);
  // This yaw points the mount's +x along `across`, so the arm on -x reaches back the other way.
  // For across (0, 1) the yaw is -90 degrees and +x becomes world +z.
  mount->transform().SetLocalEulerAngles({0, glm::degrees(std::atan2(-across.y, across.x)), 0});
  Shape(s, "Gate Post", Meshes::Cylinder(8), kPost, {0, 0.6f, 0}, {0.22f, 1.2f, 0.22f}, &mount->transform());
  GameObject* pivot = Child(s, "Gate", &mount->transform(), {0, 1.05f, 0});
  // Centred at -1 and 2 long, the arm runs from the pivot to -2, so turning the pivot swings it
  // about its end.
  Shape(s, "Arm", Meshes::Cube(), kBarrier, {-1.0f, 0, 0}, {2.0f, 0.12f, 0.12f}, &pivot->transform());
  Shape(s, "Stripe", Meshes::Cube(), kPost, {-1.0f, 0, 0}, {0.3f, 0.13f, 0.13f}, &pivot->transform());
  return pivot;
}

// One radius feeds the trigger sphere, the visible disc and the shape controller, so the ring a
// player sees is the area that reacts. The zone comes back active; BuildRailway switches it off.
GameObject* BuildBoarding(Scene& s, const WorldData& world, RailwayStationController* station, Transform* parent,
                          glm::vec3 at) {
  const float radius = world.railway.boardingRadius;
  GameObject* zone = Child(s, "Boarding", parent, at);
  auto* sphere = zone->AddComponent<SphereCollider>(radius);
  sphere->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<InteractionTrigger>();
  trigger->controller = station;
  trigger->timeout = kBoardingDelay;
  GameObject* ring = Child(s, "Ring", &zone->transform());
  Disc(s, "Disc", radius * 2, glm::vec4(0.45f, 0.80f, 1.0f, 0.55f), &ring->transform());
  auto* shape = zone->AddComponent<TriggerShapeController>();
  shape->radius = radius;
  shape->minScale = 0.85f;
  shape->ring = ring;
  shape->collider = sphere;
  return zone;
}

}  // namespace

// The same offset is added to each tile centre, and the order of the track is kept, so index i
// here is track tile i.
std::vector<glm::vec2> TrackPoints(const WorldData& world) {
  std::vector<glm::vec2> points;
  for (TileCoord c : world.railway.track) points.push_back(world.TileXZ(c) + world.railway.trackOffset);
  return points;
}

// Without a railway nothing is created and the list is empty. Otherwise the track needs at least
// two points, since each end reads its neighbour to find its direction.
std::vector<RailwayStationController*> BuildRailway(Scene& s, const WorldData& world,
                                                    const std::vector<TileController*>& tiles,
                                                    const std::vector<BuildableController*>& sites, Transform* parent) {
  const RailwayData& r = world.railway;
  if (!r.present) return {};
  GameObject* root = Child(s, "Railway", parent);
  const std::vector<glm::vec2> points = TrackPoints(world);
  std::vector<RailwaySegmentController*> segments;
  BuildTrack(s, world, tiles, points, &root->transform(), segments);

  std::vector<RailwayStationController*> stations;
  const char* names[] = {"A", "B"};
  for (int k = 0; k < 2; ++k) {
    const StationData& data = r.stations[k];
    // data.site indexes both the built sites and world.sites, so the two lists must keep the same
    // order, and this entry must not be one that BuildSites left null.
    GameObject* site = &sites[size_t(data.site)]->gameObject();
    const glm::vec2 centre = SiteCenter(world, world.sites[size_t(data.site)]);
    auto* station = site->AddComponent<RailwayStationController>();
    // The barrier stands where the platform meets the track, on the side away from the line.
    const glm::vec2 end = points[k == 0 ? 0 : points.size() - 1];
    const glm::vec2 inward = points[k == 0 ? 1 : points.size() - 2] - end;
    // Points away from the line. If the first two points coincide there is no direction to
    // normalize, so -x stands in.
    const glm::vec2 back = glm::length(inward) > 0 ? -glm::normalize(inward) : glm::vec2(-1, 0);
    const glm::vec2 side{-back.y, back.x};
    // For an end at (0, 0) and a line towards +x, back is (-1, 0) and side is (0, -1), so the gate
    // stands at (-1.3, -1.05), half a unit outside the rail.
    const glm::vec2 gateAt = end + back * 1.3f + side * (kGauge * 0.5f + 0.5f);
    // Under Ready the gate appears with the finished station; if that child is not found, the site
    // itself carries it. The local position below relies on the site not being turned.
    Transform* ready = site->transform().Find("Content/Ready");
    station->gatePivot = BuildGate(s, ready ? ready : &site->transform(), At(gateAt - centre), side);
    station->cartTrigger = BuildBoarding(s, world, station, &site->transform(), At(data.boarding));
    station->cartTrigger->SetActive(false);
    station->leavePosition = Child(s, "Leave", &site->transform(), At(data.leave));

    GameObject* travel = Child(s, std::string("Spline ") + names[k], &root->transform());
    station->railwaySpline = travel->AddComponent<BezierSpline>();
    GameObject* sources = Child(s, std::string("Points ") + names[k], &root->transform());
    for (size_t i = 0; i < points.size(); ++i) {
      // The second station lists the same points backwards: with five points its first is
      // points[4]. Both travel lists thus start at their own station.
      const size_t j = k == 0 ? i : points.size() - 1 - i;
      // The last point has no successor, so the previous step is repeated beyond it and the final
      // heading stays that of the last stretch.
      const glm::vec2 next = k == 0 ? (j + 1 < points.size() ? points[j + 1] : points[j] + (points[j] - points[j - 1]))
                                    : (j > 0 ? points[j - 1] : points[j] + (points[j] - points[j + 1]));
      GameObject* p = Child(s, "Point " + std::to_string(i), &sources->transform(), At(points[j]));
      p->transform().SetRotation(LookRotation(At(next - points[j]), {0, 1, 0}));
      station->points.push_back(p->AddComponent<BezierPoint>());
    }
    for (RailwaySegmentController* segment : segments) {
      station->segments.push_back(segment);
      segment->stations.push_back(station);
    }
    CartController* cart = BuildCart(s, (std::string("Cart ") + names[k]).c_str(), r.cartSpeed, &root->transform());
    cart->transform().SetPosition(At(end));
    cart->Station(station);
    station->cart = cart;
    stations.push_back(station);
  }
  // Needs both controllers, so it waits until the loop is done.
  stations[0]->endStation = stations[1];
  stations[1]->endStation = stations[0];
  return stations;
}

}  // namespace oreworks
