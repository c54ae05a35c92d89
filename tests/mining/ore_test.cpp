/*
 * Tests a single ore piece through its life: waiting out the collect delay, showing the visual of
 * its ore type, and flying to whoever collects it. Pieces are spawned between frames, then the
 * scene runs for a counted number of frames to land before, during or after a delay or flight. The
 * last test places several collectors to check which one a stray piece goes to.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "mining/OreCollectorController.h"
#include "mining/OreController.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "support/OrePrefabs.h"
#include "support/SceneFixture.h"

using oreworks::OreController;
using oreworks::OreType;
using platform::GameObject;
using platform::Ref;

namespace {

// A floor and the template ore piece; pieces are created between frames.
class OreTest : public testing_support::SceneFixture {
 protected:
  // The box is 1 high and centred at −0.5, so its top lies at y = 0 and pieces spawned at 0.3
  // start just above it.
  OreTest() { Create("Floor")->AddComponent<platform::BoxCollider>(glm::vec3(40, 1, 40), glm::vec3(0, -0.5f, 0)); }
  OreController* Spawn(const glm::vec3& at) {
    GameObject* piece = scene->Instantiate(testing_support::OrePiecePrefab(), at, glm::quat(1, 0, 0, 0));
    return piece->GetComponent<OreController>();
  }
  // Reads the child's own active flag, whatever its parents' state. The child must exist, since
  // the result of Find is used unchecked.
  bool Shown(const OreController& ore, const char* child) const {
    return ore.transform().Find(child)->gameObject().activeSelf();
  }
};

TEST_F(OreTest, ACollectorNoticesAPieceOnlyOnceItsCollectDelayHasPassed) {
  GameObject* collector = Create("Collector");
  collector->AddComponent<platform::SphereCollider>(10.f)->SetIsTrigger(true);
  auto* volume = collector->AddComponent<oreworks::OreCollectorController>();
  int reports = 0;
  double reportedAt = -1;
  volume->onCollectOre.AddListener([&](OreController&, platform::Transform& target) {
    ++reports;
    reportedAt = scene->time().time;
    EXPECT_EQ(&target, &collector->transform());
  });
  Frames(1);

  // Both times come from the scene clock, so the delay is measured in game time and not by
  // counting frames. The small tolerance absorbs rounding in the summed frame times.
  const double createdAt = scene->time().time;
  OreController* ore = Spawn({0, 0.3f, 0});  // inside the volume from the start
  EXPECT_EQ(ore->collectCollider.Get(), ore->GetComponent<platform::SphereCollider>());
  EXPECT_FALSE(ore->collectCollider->enabled());
  Frames(58);
  EXPECT_EQ(reports, 0) << "not noticeable during collectDelay";
  // A result of at least 1 says that the report came, within ten more frames, and that it needed a
  // frame to come.
  EXPECT_GE(FramesUntil([&] { return reports > 0; }, 10), 1) << "switched on inside the volume: an enter";
  EXPECT_GE(reportedAt - createdAt, 1.0 - 1e-6);
  EXPECT_EQ(reports, 1);
  EXPECT_GT(ore->transform().position().y, 0.f) << "kept on the floor meanwhile";
}

TEST_F(OreTest, WritingADifferentOreTypeShowsThatOreOnly) {
  OreController* ore = Spawn({0, 1, 0});
  // An extra child that matches no ore type. It shows whether a write touched the visuals: writing
  // the value already held leaves it on, while a real change switches it off with the other ores.
  GameObject* glow = Create("Glow", &ore->transform());

  ore->OreType(OreType::Coal);  // the template's own value
  EXPECT_TRUE(glow->activeSelf()) << "the template's visual stays";
  EXPECT_TRUE(Shown(*ore, "Coal"));

  ore->OreType(OreType::Iron);
  EXPECT_EQ(ore->OreType(), OreType::Iron);
  EXPECT_TRUE(Shown(*ore, "Iron"));
  EXPECT_FALSE(Shown(*ore, "Coal"));
  EXPECT_FALSE(Shown(*ore, "Copper"));
  EXPECT_FALSE(glow->activeSelf());
}

TEST_F(OreTest, CollectFliesToTheTargetsCurrentPositionOnce) {
  OreController* ore = Spawn({0, 0.3f, 0});
  Frames(30);
  GameObject* target = Create("Target");
  target->transform().SetPosition({4, 1, 0});

  platform::Tween flight = ore->Collect(target->transform());
  ASSERT_TRUE(flight.IsActive());
  EXPECT_TRUE(ore->Collected());
  EXPECT_FALSE(ore->Collect(target->transform()).IsActive()) << "a collected piece starts no second flight";
  EXPECT_FLOAT_EQ(flight.Duration(), OreController::kCollectDuration);

  glm::vec3 arrivedAt(0);
  const Ref<OreController> piece = ore;
  // The position is taken at the moment of completion, because the frames that still run
  // afterwards could move the piece before the test looks.
  flight.OnComplete([&] { arrivedAt = piece->transform().position(); });
  Frames(9);  // halfway in time: on the way, not there
  const float halfway = ore->transform().position().x;
  EXPECT_GT(halfway, 0.5f);
  EXPECT_LT(halfway, 3.5f);
  // Moving the target to the other side of the start separates a flight that follows it from one
  // aimed at the position it had when Collect was called, (4, 1, 0).
  target->transform().SetPosition({-3, 2, 1});  // the target moves mid-flight
  Frames(12);
  EXPECT_FALSE(flight.IsActive());
  EXPECT_EQ(arrivedAt, glm::vec3(-3, 2, 1)) << "arrives exactly where the target is now";
}

TEST_F(OreTest, AFlightOutlivesItsTargetAndDiesWithItsPiece) {
  OreController* ore = Spawn({0, 0.3f, 0});
  GameObject* target = Create("Target");
  target->transform().SetPosition({4, 1, 0});
  platform::Tween flight = ore->Collect(target->transform());
  Frames(3);
  // Losing the target must not break the running flight, whereas losing the piece, further down,
  // ends the tween within a frame. Thirty frames are more than a whole flight takes.
  scene->DestroyImmediate(target);
  Frames(30);  // keeps running without a target to fly to
  EXPECT_FALSE(flight.IsActive());

  OreController* other = Spawn({1, 0.3f, 0});
  GameObject* keeper = Create("Keeper");
  platform::Tween second = other->Collect(keeper->transform());
  scene->DestroyImmediate(&other->gameObject());
  Frames(1);
  EXPECT_FALSE(second.IsActive()) << "killed with the piece";
}

}  // namespace

namespace {

// A piece that landed out of every collector's reach is not left lying: it
// is sent to the nearest collector; one its worker pulls itself is not.
TEST_F(OreTest, APieceOutOfEveryReachIsSentToTheNearestCollector) {
  std::vector<std::pair<oreworks::OreCollectorController*, OreController*>> heard;
  oreworks::OreCollectorController* collectors[2] = {};
  // The nearer place comes second, so a search that took the first collector it found would fail.
  // With radius 1, volumes at 6 and 12 stay clear of both pieces.
  const glm::vec3 places[2] = {{12, 1, 0}, {6, 1, 0}};
  for (int i = 0; i < 2; ++i) {
    GameObject* c = Create("Collector");
    c->transform().SetPosition(places[i]);
    c->AddComponent<platform::SphereCollider>(1.f)->SetIsTrigger(true);
    collectors[i] = c->AddComponent<oreworks::OreCollectorController>();
    // The collector pointer is captured by value, so each listener reports its own collector after
    // the loop has moved on.
    collectors[i]->onCollectOre.AddListener([&heard, self = collectors[i]](OreController& ore, platform::Transform&) {
      heard.push_back({self, &ore});
    });
  }
  Frames(1);
  OreController* stray = Spawn({0, 0.3f, 0});
  OreController* pulled = Spawn({0, 0.3f, 1});
  // Reserved before its delay runs out, this piece must stay out of the automatic sending,
  // although it lies as far from the volumes as the stray one.
  pulled->reserved = true;
  Frames(60);
  EXPECT_TRUE(heard.empty()) << "nothing during the collect delay";
  Frames(6);
  ASSERT_EQ(heard.size(), 1u) << "once, for the stray piece only";
  EXPECT_EQ(heard[0].first, collectors[1]) << "the nearer collector";
  EXPECT_EQ(heard[0].second, stray);
}

}  // namespace
