#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/log.h"
#include "platform/navigation.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Three 10×10 tiles in a row along +X (keys 1, 2, 3), a wall on the border
// of tiles 1 and 2 from z = 0 to z = 7, and tile 3 locked.
class NavigationTest : public SceneFixture {
 protected:
  void SetUp() override {
    nav = &scene->GetSystem<NavigationSystem>();
    NavBuildInput input;
    for (int i = 0; i < 3; ++i) input.walkable.push_back({{10.f * i, 0}, {10.f * (i + 1), 10}, 0, i + 1});
    input.obstacles.push_back({{10, 1, 3.5f}, {0.5f, 1, 3.5f}, 0});
    nav->SetAreaEnabled(3, false);  // before the build: kept
    ASSERT_TRUE(nav->Build(input));
  }
  NavMeshAgent* MakeAgent(const glm::vec3& at) {
    GameObject* go = Create("worker");
    go->transform().SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }
  static bool InWall(const glm::vec3& p) { return p.x > 9.5f && p.x < 10.5f && p.z < 7; }

  NavigationSystem* nav = nullptr;
};

TEST_F(NavigationTest, AgentWalksAroundTheObstacleToItsTarget) {
  NavMeshAgent* agent = MakeAgent({5, 0, 2});
  agent->updateRotation = false;
  Frames(1);
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({15, 0, 2}));
  EXPECT_TRUE(agent->pathPending());

  Frames(1);
  const float planned = agent->remainingDistance();
  EXPECT_GT(planned, 14.f);  // the detour past z = 7 and back, not the 10 straight across
  bool wentAround = false, hitWall = false;
  const int frames = FramesUntil(
      [&] {
        const glm::vec3 p = agent->transform().position();
        wentAround |= p.z > 7;
        hitWall |= InWall(p);
        return Flat(p, {15, 0, 2}) < 0.3f;
      },
      1200);
  ASSERT_GT(frames, 0) << "stuck at " << agent->transform().position().x << ", " << agent->transform().position().z;
  EXPECT_TRUE(wentAround);
  EXPECT_FALSE(hitWall);
  EXPECT_LT(agent->remainingDistance(), 0.5f);
  EXPECT_NEAR(agent->transform().position().y, 0, 0.02f);
  EXPECT_FLOAT_EQ(glm::degrees(glm::eulerAngles(agent->transform().rotation()).y), 0);  // left to the caller

  // A target inside the obstacle is taken to the nearest ground beside it.
  ASSERT_TRUE(agent->SetDestination({10, 0, 3.5f}));
  EXPECT_FALSE(InWall(agent->destination()));
  EXPECT_LT(Flat(agent->destination(), {10, 0, 3.5f}), 1.f);
}

TEST_F(NavigationTest, LockedTileIsClosedUntilItUnlocks) {
  NavMeshAgent* agent = MakeAgent({15, 0, 5});
  Frames(1);
  ASSERT_TRUE(agent->SetDestination({25, 0, 5}));  // on the locked tile: still accepted
  std::vector<glm::vec3> corners;
  EXPECT_FALSE(nav->CalculatePath({15, 0, 5}, {25, 0, 5}, corners));
  ASSERT_FALSE(corners.empty());
  EXPECT_LE(corners.back().x, 20.01f);

  float furthest = 0;
  Frames(300);  // 5 s: far more than it needs to reach the border
  for (int i = 0; i < 60; ++i, Frames(1)) furthest = std::max(furthest, agent->transform().position().x);
  EXPECT_LE(furthest, 20.05f);
  EXPECT_GT(furthest, 19.f);  // it went as far as it could
  EXPECT_LT(glm::length(agent->velocity()), 0.1f);

  nav->SetAreaEnabled(3, true);  // no rebuild; the agent asks again by itself
  EXPECT_TRUE(nav->CalculatePath({15, 0, 5}, {25, 0, 5}, corners));
  const int frames = FramesUntil([&] { return Flat(agent->transform().position(), {25, 0, 5}) < 0.3f; }, 600);
  EXPECT_GT(frames, 0);
}

TEST_F(NavigationTest, StoppingDistanceAndStopKeepTheDestination) {
  NavMeshAgent* agent = MakeAgent({2, 0, 8});
  agent->stoppingDistance = 2;
  Frames(1);
  ASSERT_TRUE(agent->SetDestination({18, 0, 8}));
  Frames(60);
  agent->isStopped = true;
  Frames(60);
  const glm::vec3 held = agent->transform().position();
  EXPECT_GT(held.x, 3.f);
  EXPECT_LT(glm::length(agent->velocity()), 0.05f);
  Frames(30);
  EXPECT_LT(Flat(agent->transform().position(), held), 0.01f);

  agent->isStopped = false;  // walks on to the same destination, stops 2 short
  Frames(600);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_NEAR(Flat(agent->transform().position(), {18, 0, 8}), 2, 0.5f);
  EXPECT_LT(glm::length(agent->velocity()), 0.05f);
}

TEST_F(NavigationTest, WarpAndMovingTheTransformTeleport) {
  NavMeshAgent* agent = MakeAgent({2, 0, 2});
  Frames(1);
  EXPECT_TRUE(agent->Warp({12, 0, 9}));
  EXPECT_FALSE(agent->hasPath());
  Frames(1);
  EXPECT_LT(Flat(agent->transform().position(), {12, 0, 9}), 0.05f);

  agent->transform().SetPosition({4, 0, 9});  // by hand: the agent continues from there
  ASSERT_TRUE(agent->SetDestination({6, 0, 9}));
  EXPECT_GT(FramesUntil([&] { return Flat(agent->transform().position(), {6, 0, 9}) < 0.3f; }, 120), 0);

  EXPECT_FALSE(agent->Warp({100, 0, 100}));  // no ground there
  EXPECT_FALSE(agent->SetDestination({100, 0, 100}));
}

TEST_F(NavigationTest, TwoAgentsWalkingIntoEachOtherPassAndBothArrive) {
  NavMeshAgent* a = MakeAgent({11, 0, 8.5f});
  NavMeshAgent* b = MakeAgent({19, 0, 8.5f});
  Frames(1);
  ASSERT_TRUE(a->SetDestination({19, 0, 8.5f}));
  ASSERT_TRUE(b->SetDestination({11, 0, 8.5f}));
  float closest = 100;
  const int frames = FramesUntil(
      [&] {
        const glm::vec3 pa = a->transform().position(), pb = b->transform().position();
        closest = std::min(closest, Flat(pa, pb));
        return Flat(pa, {19, 0, 8.5f}) < 0.3f && Flat(pb, {11, 0, 8.5f}) < 0.3f;
      },
      900);
  EXPECT_GT(frames, 0) << "a at " << a->transform().position().x << ", b at " << b->transform().position().x;
  EXPECT_GT(closest, 0.4f);  // they stepped aside, not through each other
}

TEST_F(NavigationTest, BuildWithoutGroundFailsLoudly) {
  LogCapture log;
  EXPECT_FALSE(nav->Build({}));
  EXPECT_FALSE(nav->IsBuilt());
  EXPECT_EQ(log.Count(LogLevel::Error, "[Navigation]"), 1);
  NavMeshAgent* agent = MakeAgent({2, 0, 2});
  Frames(2);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
}

}  // namespace
