#pragma once
// The navigation backend behind NavigationSystem and NavMeshAgent
// (platform/navigation.h). Users of navigation never include this.
//
// Two backends implement it, and the build links one:
// - navigation_recast.cpp: a Recast navmesh with Detour path finding and a
//   DetourCrowd (the desktop build, where Recast/Detour are installed);
// - navigation_grid.cpp: the engine's own, for builds without Recast (the
//   browser): a grid of walkable cells, A* over it with the path pulled
//   straight, and agents steered along their corners.
// navigation.cpp holds everything the two share (agents registering,
// placing, stopping, arrival, area flags); tests/platform runs the same
// navigation tests against both.
//
// Agents live in slots (0..maxAgents-1) the backend hands out. Main thread only.
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation.h"

namespace platform {

struct NavAgentParams {
  float radius = 0.4f;        // world units
  float height = 2;           // world units
  float maxSpeed = 3.5f;      // world units per second
  float maxAcceleration = 8;  // world units per second²
};

class NavBackend {
 public:
  virtual ~NavBackend() = default;

  // Nearest point of the mesh within a box of `horizontal` world units
  // around `p` (vertically twice the agent height): enabled ground only, or
  // locked ground too. False when there is none.
  virtual bool Nearest(const glm::vec3& p, float horizontal, bool lockedToo, glm::vec3& onMesh) const = 0;
  virtual void SetAreaEnabled(int key, bool enabled) = 0;
  // NavigationSystem::CalculatePath's contract; `corners` arrives empty.
  virtual bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) = 0;

  // A new agent at `onMesh` (a point Nearest returned); -1 when the crowd is full.
  virtual int AddAgent(const glm::vec3& onMesh, const NavAgentParams& params) = 0;
  virtual void RemoveAgent(int slot) = 0;
  virtual void SetAgentParams(int slot, const NavAgentParams& params) = 0;
  // Walks the agent to `destination` (on the mesh, locked ground included).
  // A destination on locked ground is replaced by the reachable point
  // closest to it, drawn back by `radius` from the locked edge (`partial`
  // true). False, and the agent's walk unchanged, when nothing is reachable.
  virtual bool RequestTarget(int slot, const glm::vec3& destination, float radius, glm::vec3& target,
                             bool& partial) = 0;
  virtual void ResetTarget(int slot) = 0;  // brake to a halt, no target
  virtual void Update(float dt) = 0;       // moves every agent
  virtual glm::vec3 Position(int slot) const = 0;
  virtual glm::vec3 Velocity(int slot) const = 0;
  virtual bool HasValidTarget(int slot) const = 0;  // walking to its target, or arrived there
  virtual bool Planning(int slot) const = 0;        // a requested target not yet planned
  // World units along the planned path to the target; only while HasValidTarget.
  virtual float RemainingDistance(int slot) const = 0;
};

// Builds the linked backend's mesh and crowd. `areaEnabled` tells which keys
// start locked. Null, with `error` saying why, when the input cannot be built.
// Routes the backend library's own allocations through heap::Owner::Navigation
// (heap.h). False for a backend without a library of its own (the grid).
bool InstallNavigationHeapCounter();

std::unique_ptr<NavBackend> BuildNavBackend(const NavBuildInput& input, const std::function<bool(int)>& areaEnabled,
                                            std::string& error);

}  // namespace platform
