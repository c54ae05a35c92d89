// What both navigation backends share: agents registering and being placed,
// stopping, arriving and asking again when areas change. The mesh, the path
// finding and the crowd are the backend's (platform/navigation_backend.h).
#include "platform/navigation.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/navigation_backend.h"

namespace platform {

namespace {
// The upper limit of the widening search in SetDestination, whose steps (2, 8, 32) land exactly on
// it.
constexpr float kDestinationReach = 32;  // world units around a destination searched for ground
}  // namespace

// ------------------------------------------------------------------ system --

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene) {}

// Agents can outlive the system. Clearing system_ makes their later OnDisable skip Unregister
// instead of calling into a destroyed object.
NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->crowdIndex_ = -1;
  }
}

bool NavigationSystem::IsBuilt() const { return backend_ != nullptr; }

// Crowd indices are slots in the backend about to be dropped, so all go back to -1 first; a stale
// one would address another agent's slot in the next backend. An agent with a destination is
// marked to ask for it again after it is placed.
void NavigationSystem::Reset() {
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    if (a->hasDestination_) a->needsRequest_ = true;
  }
  backend_.reset();
}

// Reset runs before the input is checked, so a failed build leaves no mesh at all. The backend
// reads the area flags through the callback, which is how keys switched off earlier start out
// locked.
bool NavigationSystem::Build(const NavBuildInput& input) {
  Reset();
  std::string error;
  if (input.walkable.empty())
    error = "no walkable ground";
  else if (input.cellSize <= 0 || input.cellHeight <= 0 || input.agentHeight <= 0)
    error = "bad cell or agent size";
  else
    backend_ = BuildNavBackend(
        input, [this](int key) { return IsAreaEnabled(key); }, error);
  if (!backend_) {
    Log::Error("[Navigation] Build failed: " + error);
    return false;
  }
  // Counts successes only, so it is at least 1 whenever a mesh exists and Step can compare
  // triedBuild_ with it.
  ++builds_;
  return true;
}

void NavigationSystem::SetAreaEnabled(int key, bool enabled) {
  // A call that changes nothing must not raise areaVersion_, or every agent with a destination
  // would plan again.
  if (IsAreaEnabled(key) == enabled) return;
  areaEnabled_[key] = enabled;
  ++areaVersion_;
  if (backend_) backend_->SetAreaEnabled(key, enabled);
}

bool NavigationSystem::IsAreaEnabled(int key) const {
  auto it = areaEnabled_.find(key);
  return it == areaEnabled_.end() || it->second;
}

bool NavigationSystem::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& hit) const {
  return backend_ && backend_->Nearest(point, maxDistance, false, hit);
}

bool NavigationSystem::CalculatePath(const glm::vec3& from, const glm::vec3& to,
                                     std::vector<glm::vec3>& corners) const {
  // Cleared here because the backend expects an empty list, and so that without a mesh the caller
  // gets no old corners.
  corners.clear();
  return backend_ && backend_->CalculatePath(from, to, corners);
}

void NavigationSystem::Register(NavMeshAgent& agent) {
  agent.system_ = this;
  agent.crowdIndex_ = -1;
  // 0 matches no built mesh, so the next Step on one tries to place the agent even if it has not
  // moved.
  agent.triedBuild_ = 0;
  if (agent.hasDestination_) agent.needsRequest_ = true;
  agents_.push_back(&agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
  RemoveFromCrowd(agent);
  std::erase(agents_, &agent);
  agent.system_ = nullptr;
}

void NavigationSystem::RemoveFromCrowd(NavMeshAgent& agent) {
  if (agent.crowdIndex_ >= 0 && backend_) backend_->RemoveAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

namespace {
// Clamps only what the crowd receives; the agent's public fields keep the values the caller set.
NavAgentParams ParamsOf(const NavMeshAgent& agent) {
  NavAgentParams p;
  p.maxSpeed = std::max(0.f, agent.speed);
  p.maxAcceleration = std::max(0.f, agent.acceleration);
  p.radius = std::max(0.f, agent.radius);
  p.height = std::max(0.01f, agent.height);
  return p;
}
}  // namespace

bool NavigationSystem::Place(NavMeshAgent& agent, const glm::vec3& position) {
  // Leaving the crowd first frees the slot for reuse, and means that any failure below leaves the
  // agent at -1, off the mesh.
  RemoveFromCrowd(agent);
  if (!IsBuilt()) return false;
  glm::vec3 onMesh;
  if (!backend_->Nearest(position, 2, false, onMesh)) return false;
  const int index = backend_->AddAgent(onMesh, ParamsOf(agent));
  if (index < 0) {
    Log::Warning("[Navigation] no room in the crowd for '" + agent.gameObject().name() + "'");
    return false;
  }
  agent.crowdIndex_ = index;
  ApplyParameters(agent, true);
  agent.transform().SetPosition(onMesh);
  // Read back from the transform, since Step compares this with position() to detect a move by
  // hand.
  agent.lastWritten_ = agent.transform().position();
  agent.arrived_ = false;
  // The new slot has no stop applied. If isStopped is set, the next comparison in Step sees a
  // change and applies it.
  agent.wasStopped_ = false;
  if (agent.hasDestination_) agent.needsRequest_ = true;
  return true;
}

void NavigationSystem::ApplyParameters(NavMeshAgent& agent, bool force) {
  // Compares the raw fields, not the clamped ones, so a negative speed is sent once rather than
  // every step.
  if (!force && agent.appliedSpeed_ == agent.speed && agent.appliedAcceleration_ == agent.acceleration &&
      agent.appliedRadius_ == agent.radius && agent.appliedHeight_ == agent.height)
    return;
  backend_->SetAgentParams(agent.crowdIndex_, ParamsOf(agent));
  agent.appliedSpeed_ = agent.speed;
  agent.appliedAcceleration_ = agent.acceleration;
  agent.appliedRadius_ = agent.radius;
  agent.appliedHeight_ = agent.height;
}

// Hands the destination to the crowd; one on locked ground becomes the
// closest point the agent can reach (the end of a partial path).
void NavigationSystem::RequestTarget(NavMeshAgent& agent) {
  // Cleared even if the backend refuses, so an unreachable destination is not planned every step.
  // A new destination, an area flip, a new placement or a release from isStopped sets it again.
  agent.needsRequest_ = false;
  agent.arrived_ = false;
  glm::vec3 target;
  bool partial = false;
  if (!backend_->RequestTarget(agent.crowdIndex_, agent.destination_, agent.radius, target, partial)) return;
  agent.partial_ = partial;
  agent.crowdTarget_ = target;
}

void NavigationSystem::OnPhase(ScenePhase phase) {
  if (phase == ScenePhase::Tweens) Step(scene_.time().deltaTime);
}

void NavigationSystem::Step(float dt) {
  if (!IsBuilt()) return;
  // Comparing versions folds several flips since the last step into one new request per agent.
  const bool areasChanged = areaVersion_ != agentsSeenVersion_;
  agentsSeenVersion_ = areaVersion_;
  for (NavMeshAgent* a : agents_) {
    const glm::vec3 here = a->transform().position();
    // Off the mesh (new, or the mesh was rebuilt), or moved by hand: place
    // again. One that found no ground waits until it moves or the mesh changes.
    const bool moved = glm::distance(here, a->lastWritten_) > 1e-3f;
    // Example: placement failed on build 1, so triedBuild_ is 1 and the agent is skipped while it
    // stands still; a rebuild makes builds_ 2 and it is tried again.
    if (a->crowdIndex_ < 0 && !moved && a->triedBuild_ == builds_) continue;
    if (a->crowdIndex_ < 0 || moved) {
      if (!Place(*a, here)) {
        a->triedBuild_ = builds_;
        a->lastWritten_ = here;
        continue;
      }
    }
    ApplyParameters(*a, false);
    // Acts only on a change of isStopped: stopping drops the crowd's target, and release asks
    // again if a destination is still held.
    if (a->isStopped != a->wasStopped_) {
      a->wasStopped_ = a->isStopped;
      if (a->isStopped)
        backend_->ResetTarget(a->crowdIndex_);
      else
        a->needsRequest_ = a->hasDestination_;
    }
    if (areasChanged && a->hasDestination_) a->needsRequest_ = true;
    // While stopped, a request stays pending and goes out on the step that sees the release.
    if (a->needsRequest_ && !a->isStopped) RequestTarget(*a);
  }

  backend_->Update(dt);

  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ < 0) continue;
    Transform& t = a->transform();
    t.SetPosition(backend_->Position(a->crowdIndex_));
    a->lastWritten_ = t.position();
    const glm::vec3 v = backend_->Velocity(a->crowdIndex_);
    // The threshold is on squared speed, so below 0.01 units per second the object keeps its
    // heading rather than turning to a near-zero direction.
    if (a->updateRotation && v.x * v.x + v.z * v.z > 1e-4f) t.SetRotation(LookRotation({v.x, 0, v.z}));
    // Brake so as to come to rest stoppingDistance short of the target,
    // keeping the destination. Braking takes v²/2a at full deceleration.
    const float speedNow = glm::length(v);
    // Example: speed 3.5 and acceleration 8 give 12.25 / 16, about 0.77, so a stoppingDistance of
    // 1 starts the braking about 1.77 from the target.
    const float braking = a->acceleration > 0 ? speedNow * speedNow / (2 * a->acceleration) : 0.f;
    const float brakeAt = a->stoppingDistance + braking;
    // The straight distance is never longer than the path, so it cheaply rules out far agents; the
    // path length then keeps one from stopping across a wall from its target. With
    // stoppingDistance 0 the backend alone brings the agent to rest.
    if (a->hasDestination_ && !a->arrived_ && !a->isStopped && a->stoppingDistance > 0 &&
        backend_->HasValidTarget(a->crowdIndex_) && glm::distance(a->lastWritten_, a->crowdTarget_) <= brakeAt &&
        a->remainingDistance() <= brakeAt) {
      backend_->ResetTarget(a->crowdIndex_);
      a->arrived_ = true;
    }
  }
}

// ------------------------------------------------------------------- agent --

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
  if (!system_ || !system_->IsBuilt()) return false;
  // Targets are often the middle of something the mesh has a hole for (a
  // mine's rocks), so the search widens until it finds ground.
  glm::vec3 onMesh;
  bool found = false;
  // Tries 2, 8, then 32, taking locked ground too. Nothing on the agent changes until a point is
  // found, so a failure keeps the current walk.
  for (float reach = 2; reach <= kDestinationReach && !found; reach *= 4)
    found = system_->backend_->Nearest(target, reach, true, onMesh);
  if (!found) return false;
  destination_ = onMesh;
  hasDestination_ = true;
  // Only marks the request; Step hands it over, so of several calls before a step only the last is
  // planned.
  needsRequest_ = true;
  arrived_ = false;
  return true;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  needsRequest_ = false;
  arrived_ = false;
  partial_ = false;
  if (system_ && crowdIndex_ >= 0) system_->backend_->ResetTarget(crowdIndex_);
}

bool NavMeshAgent::pathPending() const {
  if (needsRequest_) return true;
  return system_ && crowdIndex_ >= 0 && system_->backend_->Planning(crowdIndex_);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  const glm::vec3 here = transform().position();
  // The order matters: a crowdIndex_ of 0 or more implies a live backend, because Reset clears the
  // indices before dropping it. After arrival the crowd has no target, so the straight distance
  // stands in.
  if (!system_ || crowdIndex_ < 0 || needsRequest_ || arrived_ || !system_->backend_->HasValidTarget(crowdIndex_))
    return glm::distance(here, crowdTarget_);
  return system_->backend_->RemainingDistance(crowdIndex_);
}

glm::vec3 NavMeshAgent::velocity() const {
  if (!system_ || crowdIndex_ < 0) return glm::vec3(0);
  return system_->backend_->Velocity(crowdIndex_);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
  // Cleared before Place, which would otherwise request the old destination again.
  hasDestination_ = false;
  needsRequest_ = false;
  arrived_ = false;
  partial_ = false;
  transform().SetPosition(position);
  // Keeps the next Step from taking this move for one made by hand.
  lastWritten_ = transform().position();
  if (!system_) return false;
  return system_->Place(*this, position);
}

void NavMeshAgent::OnEnable() {
  Component::OnEnable();
  // Registering does not place the agent; it joins the crowd in the next Step that has a mesh.
  scene().GetSystem<NavigationSystem>().Register(*this);
}

void NavMeshAgent::OnDisable() {
  Component::OnDisable();
  if (system_) system_->Unregister(*this);
}

}  // namespace platform
