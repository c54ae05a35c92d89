#pragma once
// Navigation: one navmesh over the walkable ground of the whole map, and
// agents that walk on it.
//
// The world builds the mesh once, up front, from walkable rectangles (tiles,
// bridges), each tagged with a key (the tile it belongs to), and obstacle
// boxes that cut holes in the ground. The ground is cut into pieces that
// never straddle two rectangles, so every piece belongs to exactly one key.
// SetAreaEnabled(key, false) flags that key's ground off: agents plan around
// it and stop at its edge; SetAreaEnabled(key, true) flags it back on (no
// rebuild). Every change makes the agents re-request their
// destinations, so a worker waiting at a locked tile's edge walks on once the
// tile unlocks.
//
// The mesh, path finding and crowd come from a backend the build links
// (platform/navigation_backend.h): Recast/Detour where installed, the
// engine's own walkable grid otherwise (the browser), with the same
// behaviour. Agents are driven by the crowd in NavigationSystem at
// ScenePhase::Tweens, i.e. after Update and routines: a destination set in
// Update is planned the same frame; the agent's new position is written to
// its transform before LateUpdate. velocity() read in Update is the previous
// frame's. Moving an agent's transform by hand (or moving its parent) is
// taken as a Warp to the new place at the next navigation step.
// Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

// A rectangle of walkable ground in the XZ plane at height `y`.
struct NavWalkableRect {
  glm::vec2 min{0, 0};  // world X, Z of one corner
  glm::vec2 max{0, 0};  // world X, Z of the opposite corner
  float y = 0;          // world height of the ground surface
  int key = 0;          // area key (e.g. the tile's index) used by SetAreaEnabled
};

// A box that blocks walking: its footprint is removed from the ground below
// it (agents keep `agentRadius` away from its sides).
struct NavObstacleBox {
  glm::vec3 center{0, 0, 0};  // world units
  glm::vec3 halfExtents{0.5f, 0.5f, 0.5f};
  float yawDegrees = 0;  // rotation about +Y
};

struct NavBuildInput {
  std::vector<NavWalkableRect> walkable;  // later rectangles win where they overlap
  std::vector<NavObstacleBox> obstacles;
  float agentRadius = 0.4f;  // world units of clearance from edges and obstacles
  float agentHeight = 2;     // world units
  float maxClimb = 0.4f;     // world units of step between neighbouring ground
  float cellSize = 0.2f;     // horizontal voxel size, world units (smaller: finer, slower build)
  float cellHeight = 0.1f;   // vertical voxel size, world units
  int maxAgents = 256;       // agents that can walk at once
};

class NavMeshAgent;
class NavBackend;

class NavigationSystem : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Navigation;
  explicit NavigationSystem(Scene& scene);
  ~NavigationSystem() override;

  // Builds (or rebuilds) the navmesh and the crowd. Area flags set before
  // keep their state. Agents already on the map are placed again and keep
  // their destinations. False (with a logged reason, the old mesh dropped)
  // when the input has no walkable ground or the backend cannot build it.
  bool Build(const NavBuildInput& input);
  bool IsBuilt() const;

  // Flips the polygons of every rectangle with this key; unknown keys are
  // remembered for the next Build. Agents re-request their targets.
  void SetAreaEnabled(int key, bool enabled);
  bool IsAreaEnabled(int key) const;                     // true unless switched off
  uint64_t areaVersion() const { return areaVersion_; }  // bumped by every effective flip

  // Nearest point of the enabled navmesh within `maxDistance` (world units,
  // horizontal; vertical reach is twice the agent height). False when none.
  bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& hit) const;
  // Corners of the path over enabled ground from `from` to `to` (both
  // included). False when either end is off the mesh; a path that cannot
  // reach `to` ends at the reachable point closest to it and returns false.
  bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const;

  size_t AgentCount() const { return agents_.size(); }  // agents registered (active and enabled)

  void OnPhase(ScenePhase phase) override;

 private:
  friend class NavMeshAgent;

  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  void Step(float dt);
  bool Place(NavMeshAgent& agent, const glm::vec3& position);  // (re)adds to the crowd
  void RemoveFromCrowd(NavMeshAgent& agent);
  void RequestTarget(NavMeshAgent& agent);
  void ApplyParameters(NavMeshAgent& agent, bool force);
  void Reset();  // drops mesh, query and crowd

  Scene& scene_;
  std::unique_ptr<NavBackend> backend_;
  std::vector<NavMeshAgent*> agents_;  // registered in OnEnable, removed in OnDisable
  std::unordered_map<int, bool> areaEnabled_;
  uint64_t areaVersion_ = 0;
  uint64_t agentsSeenVersion_ = 0;
  uint64_t builds_ = 0;  // successful Build calls, so agents that found no ground retry on a new mesh
};

// Walks its object over the navmesh. Settings may change at any time.
class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;          // top speed, world units per second
  float acceleration = 8;      // world units per second²
  float stoppingDistance = 0;  // stops once this close to the destination (along the path)
  float radius = 0.4f;         // world units, for avoiding other agents
  float height = 2;            // world units
  bool updateRotation = true;  // turn the object to face its velocity; false = the caller turns it
  bool isStopped = false;      // true: brake to a halt and stay, keeping the destination

  // Plans a walk to the navmesh point nearest `target` (searched up to 32
  // world units around it), locked ground included: when that point lies on
  // a locked area the agent walks to the closest reachable point and
  // continues once the area opens. False, and the current walk kept, when no
  // navmesh lies within reach or the mesh is not built.
  bool SetDestination(const glm::vec3& target);
  const glm::vec3& destination() const { return destination_; }
  void ResetPath();  // forget the destination and brake
  bool hasPath() const { return hasDestination_; }
  bool pathPending() const;  // planning still in progress

  // World units along the path still to walk (to the reachable end when the
  // destination is cut off); 0 without a destination.
  float remainingDistance() const;
  glm::vec3 velocity() const;  // world units per second
  // Places the agent at the navmesh point nearest `position` and clears its
  // walk; false when there is no navmesh near it (the object is still moved).
  bool Warp(const glm::vec3& position);
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system_ = nullptr;  // set while registered
  int crowdIndex_ = -1;                 // slot in the crowd, -1 while off the mesh
  uint64_t triedBuild_ = 0;             // mesh the last failed placement tried (retried when moved)
  glm::vec3 destination_{0, 0, 0};      // on the navmesh (locked areas included)
  glm::vec3 crowdTarget_{0, 0, 0};      // where the crowd walks: destination_, or the closest reachable point
  glm::vec3 lastWritten_{0, 0, 0};      // position written to the transform last step
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  bool hasDestination_ = false;
  bool needsRequest_ = false;  // destination set but not yet handed to the crowd
  bool partial_ = false;       // crowdTarget_ stops short of a locked destination
  bool arrived_ = false;       // within stoppingDistance: braked, destination kept
  bool wasStopped_ = false;
};

}  // namespace platform
