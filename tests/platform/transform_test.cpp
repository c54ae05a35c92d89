/*
 * Checks world and local poses across a parent link, and the rotation built from a look direction.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/scene.h"

using namespace platform;

TEST(TransformTest, WorldAndLocalPoses) {
  Scene scene;
  GameObject* parent = scene.CreateGameObject("p");
  GameObject* child = scene.CreateGameObject("c", &parent->transform());
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(Euler({0, 90, 0}));  // +Z turns to +X
  child->transform().SetLocalPosition({0, 0, 1});
  // The parent's turn carries the local (0, 0, 1) to +X, so world x is 10 + 1 = 11; detaching must
  // keep that.
  glm::vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  glm::vec3 f = child->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  child->transform().SetParent(nullptr);
  EXPECT_NEAR(child->transform().position().x, 11, 1e-5);
  glm::quat look = LookRotation({1, 0, 0});
  EXPECT_NEAR((look * glm::vec3(0, 0, 1)).x, 1, 1e-5);
  // A zero direction has to give the identity rotation.
  EXPECT_NEAR(glm::length(LookRotation({0, 0, 0}) * glm::vec3(0, 0, 1) - glm::vec3(0, 0, 1)), 0, 1e-6);
}
