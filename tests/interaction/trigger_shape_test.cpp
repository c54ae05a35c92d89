/*
 * Checks a ring that grows while the player is inside a trigger volume and shrinks after the
 * player leaves, each way over 0.3 s. A teleport followed by a physics step flips the inside
 * state, which starts a tween from the ring's current scale. Durations are counted in frames, with
 * some slack for those the teleport itself uses up.
 */
#include <gtest/gtest.h>

#include "interaction/TriggerShapeController.h"
#include "platform/physics.h"
#include "support/SceneFixture.h"

using namespace oreworks;

namespace {

class TriggerShapeTest : public testing_support::SceneFixture {
 protected:
  TriggerShapeTest() {
    zone = Create("Zone");
    // Kept inactive while collider, ring and scales are filled in, so the controller wakes with
    // all of them set.
    zone->SetActive(false);
    auto* sphere = zone->AddComponent<platform::SphereCollider>(1.f);
    sphere->SetIsTrigger(true);
    ring = Create("Ring", &zone->transform());
    shape = zone->AddComponent<TriggerShapeController>();
    shape->collider = sphere;
    shape->ring = ring;
    shape->minScale = 0.5f;
    shape->maxScale = 2;
    zone->SetActive(true);
    player = Create("Player");
    player->SetTag("Player");
    player->transform().SetPosition({20, 0, 0});
    player->AddComponent<platform::CharacterController>();
  }
  float RingScale() const { return ring->transform().localScale().x; }
  void Teleport(glm::vec3 p) {
    player->transform().SetPosition(p);
    const double before = scene->time().fixedTime;
    FramesUntil([&] { return scene->time().fixedTime > before; });
  }

  platform::GameObject* zone = nullptr;
  platform::GameObject* ring = nullptr;
  platform::GameObject* player = nullptr;
  TriggerShapeController* shape = nullptr;
};

TEST_F(TriggerShapeTest, TheRingStartsAtItsOutsideScale) {
  EXPECT_FLOAT_EQ(RingScale(), 0.5f);
  EXPECT_FALSE(shape->_inside);
}

TEST_F(TriggerShapeTest, GrowsOverPointThreeSecondsWhileThePlayerIsInside) {
  Teleport({0, 0, 0});
  EXPECT_TRUE(shape->inside);
  const int frames = FramesUntil([&] { return RingScale() == 2.f; }, 60);
  // 0.3 s is 18 frames at 60 per second, and Teleport may already have run the first of them. The
  // exact comparison with 2 works because the tween finishes on its target value.
  EXPECT_GE(frames, 16);
  EXPECT_LE(frames, 19);
  // Leaving shrinks it over the same 0.3 s, starting from the full size.
  Teleport({20, 0, 0});
  EXPECT_FALSE(shape->inside);
  EXPECT_GT(RingScale(), 1.8f) << "starts from where it was, no snap";
  const int shrink = FramesUntil([&] { return RingScale() == 0.5f; }, 60);
  EXPECT_GE(shrink, 15);
  EXPECT_LE(shrink, 19);
  EXPECT_FLOAT_EQ(RingScale(), 0.5f);
}

TEST_F(TriggerShapeTest, LeavingMidGrowthShrinksBackFromWhereTheRingGot) {
  Teleport({0, 0, 0});
  Frames(5);
  const float reached = RingScale();
  ASSERT_GT(reached, 0.5f);
  ASSERT_LT(reached, 2.f);
  Teleport({20, 0, 0});
  float previous = RingScale();
  EXPECT_LE(previous, reached + 0.3f) << "continues from where it got, no jump";
  EXPECT_GT(previous, reached - 0.3f) << "no snap to the outside scale";
  int frames = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_LE(RingScale(), previous);
    // Remembers the last frame in which the scale still changed, which gives the tween's length.
    // The way back is shorter than after full growth but takes the same 0.3 s.
    if (RingScale() < previous) frames = i + 1;
    previous = RingScale();
  }
  EXPECT_FLOAT_EQ(RingScale(), 0.5f);
  EXPECT_GE(frames, 14) << "a 0.3 s tween from where it got";
  EXPECT_LE(frames, 19);
}

TEST_F(TriggerShapeTest, WithoutARingNothingHappens) {
  // Clears only the controller's reference; the ring object lives on, so its scale can still be
  // read.
  shape->ring.Reset();
  Teleport({0, 0, 0});
  Frames(30);
  EXPECT_FLOAT_EQ(RingScale(), 0.5f);
}

}  // namespace
