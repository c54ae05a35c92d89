/*
 * Steps a scene by hand, 0.02 s at a time, and checks what PhysicsSystem makes of it: trigger
 * enters and exits, the character capsule, rigid bodies, overlap and ray queries, and what stays
 * in the Bullet world after objects go. The trigger tests share the fixture's log: TriggerLog
 * components on either side of a pair append to it during Steps, and TakeLog empties it so that
 * the next check sees new events alone. Trigger callbacks come during a step, so a test moves or
 * switches something, steps, and then reads the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mesh.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

// The step length given to Scene::Step. It also enters expected values: a move of 3 within one
// step is a velocity of 3 / 0.02 = 150.
constexpr float kStep = 0.02f;

// Records "<own object>+<other object>" on enter and "-" on exit.
class TriggerLog : public Component {
 public:
  // The vector is borrowed, not owned. Pointing several components at the same one keeps their
  // calls in the order they were made, which is what the tests compare.
  explicit TriggerLog(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(Collider& other) override {
    log_->push_back(gameObject().name() + "+" + other.gameObject().name());
  }
  void OnTriggerExit(Collider& other) override {
    log_->push_back(gameObject().name() + "-" + other.gameObject().name());
  }

 private:
  std::vector<std::string>* log_;
};

class DestroyOtherOnEnter : public Component {
 public:
  // DestroyImmediate takes effect inside the callback, so the other object is gone before its own
  // half of the same enter could be delivered.
  void OnTriggerEnter(Collider& other) override { scene().DestroyImmediate(&other.gameObject()); }
};

class PhysicsTest : public SceneFixture {
 protected:
  // One physics step per call.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene->Step(kStep);
  }
  PhysicsSystem& physics() { return scene->GetSystem<PhysicsSystem>(); }

  // The position is in world space, also under a parent: a child placed at {2, 2, 0} below a root
  // at {0, 2, 0} is 2 to the side of it, at the same height.
  GameObject* At(const char* name, const glm::vec3& position, Transform* parent = nullptr) {
    GameObject* go = Create(name, parent);
    go->transform().SetPosition(position);
    return go;
  }
  // A static trigger sphere that logs.
  GameObject* Zone(const char* name, const glm::vec3& position, float radius = 1) {
    // Without a Rigidbody the zone is static, so it takes a body or a character on the other side
    // to make a pair report.
    GameObject* go = At(name, position);
    go->AddComponent<SphereCollider>(radius)->SetIsTrigger(true);
    go->AddComponent<TriggerLog>(&log);
    return go;
  }
  // A kinematic sphere that logs, moved by its transform.
  GameObject* Visitor(const char* name, const glm::vec3& position) {
    GameObject* go = At(name, position);
    go->AddComponent<SphereCollider>(0.25f);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<TriggerLog>(&log);
    return go;
  }
  // The box is 1 thick and centred at y = -0.5, which puts its top face at y = 0. A sphere at rest
  // on it therefore has its own radius as its height.
  GameObject* Ground() {
    GameObject* go = At("ground", {0, -0.5f, 0});
    go->AddComponent<BoxCollider>(glm::vec3(40, 1, 40));
    return go;
  }
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// ---------------------------------------------------------------- triggers --

TEST_F(PhysicsTest, TriggerEntersOnceWhileInsideAndExitsOnLeaving) {
  GameObject* zone = Zone("zone", {0, 0, 0});
  zone->AddComponent<TriggerLog>(&log)->SetEnabled(false);  // disabled components hear triggers too
  GameObject* v = Visitor("v", {-3, 0, 0});
  Steps(2);
  EXPECT_TRUE(log.empty());
  // The centres are 0.8875 · √2 ≈ 1.255 apart and the radii add up to 1.25. On x and y the
  // visitor's bounds start at 0.8875 - 0.25 = 0.6375, well inside the zone's 1, so a test on
  // bounds alone would report a touch here.
  v->transform().SetPosition({0.8875f, 0.8875f, 0});  // bounds overlap, spheres 0.005 apart
  Steps(2);
  EXPECT_TRUE(log.empty()) << "overlapping bounds are not a touch";

  v->transform().SetPosition({-0.5f, 0, 0});
  Steps(1);
  // The zone's two loggers, one of them disabled, each write a line before the visitor's does; the
  // pair itself counts once.
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "zone+v", "v+zone"}));
  v->transform().SetPosition({0.5f, 0, 0});
  Steps(5);
  EXPECT_TRUE(log.empty()) << "staying inside enters only once";
  EXPECT_EQ(physics().TriggerPairCount(), 1);

  v->transform().SetPosition({3, 0, 0});
  Steps(2);
  EXPECT_EQ(TakeLog(), (Log{"zone-v", "zone-v", "v-zone"}));
  EXPECT_EQ(physics().TriggerPairCount(), 0);
}

TEST_F(PhysicsTest, ANearMissIsNotATouch) {
  GameObject* box = At("box", {0, 0, 0});
  box->AddComponent<BoxCollider>(glm::vec3(2))->SetIsTrigger(true);
  box->AddComponent<TriggerLog>(&log);
  GameObject* v = Visitor("v", {1.255f, 0, 0});  // 0.005 off the face: within Bullet's contact margin
  Steps(3);
  EXPECT_TRUE(log.empty());
  // The sphere's near side is now at 1.2 - 0.25 = 0.95, inside the box's face at x = 1; before, it
  // was at 1.005.
  v->transform().SetPosition({1.2f, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (Log{"box+v", "v+box"}));
}

// Each case: a zone (trigger or not) and a visitor walked through it by its
// transform; does the pair report?
TEST_F(PhysicsTest, TriggerPairsReportOnlyWithABodyOrCharacterOnOneSide) {
  // Inside this test the enum hides the fixture's Visitor method, so the visitors are put together
  // by hand from At.
  enum class Visitor { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic, Character };
  struct Case {
    const char* name;
    bool zoneIsTrigger;
    Visitor visitor;
    bool reports;
  };
  const Case cases[] = {
      {"static collider in static trigger", true, Visitor::Static, false},
      {"static trigger in static trigger", true, Visitor::StaticTrigger, false},
      {"kinematic body in static trigger", true, Visitor::Kinematic, true},
      {"dynamic body in static trigger", true, Visitor::Dynamic, true},
      {"character in static trigger", true, Visitor::Character, true},
      {"kinematic trigger over static collider", false, Visitor::KinematicTrigger, true},
      {"kinematic body against static collider", false, Visitor::Kinematic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* zone = At("zone", {0, 0, 0});
    zone->AddComponent<SphereCollider>(1.f)->SetIsTrigger(c.zoneIsTrigger);
    zone->AddComponent<TriggerLog>(&log);
    GameObject* v = At("v", {-3, 0, 0});
    if (c.visitor == Visitor::Character) {
      v->AddComponent<CharacterController>(0.25f, 1.f);
    } else {
      auto* sphere = v->AddComponent<SphereCollider>(0.25f);
      sphere->SetIsTrigger(c.visitor == Visitor::StaticTrigger || c.visitor == Visitor::KinematicTrigger);
      if (c.visitor == Visitor::Kinematic || c.visitor == Visitor::KinematicTrigger)
        v->AddComponent<Rigidbody>()->SetIsKinematic(true);
      // Without gravity the body does not fall away from where the test puts it, so the two
      // placements decide when it touches the zone.
      if (c.visitor == Visitor::Dynamic) v->AddComponent<Rigidbody>()->SetUseGravity(false);
    }
    v->AddComponent<TriggerLog>(&log);
    // One step outside comes first, so that the pair starts apart and the enter belongs to the
    // move.
    Steps(1);
    v->transform().SetPosition({0, 0, 0});
    Steps(2);
    v->transform().SetPosition({3, 0, 0});
    Steps(2);
    // The trigger's object hears first.
    const Log expected = !c.reports        ? Log{}
                         : c.zoneIsTrigger ? Log{"zone+v", "v+zone", "zone-v", "v-zone"}
                                           : Log{"v+zone", "zone+v", "v-zone", "zone-v"};
    EXPECT_EQ(TakeLog(), expected);
    // Both objects go at once, or the next case would also meet this zone at the origin.
    scene->DestroyImmediate(zone);
    scene->DestroyImmediate(v);
  }
}

TEST_F(PhysicsTest, SwitchingOnInsideEntersAndSwitchingOffInsideExits) {
  GameObject* zone = Zone("zone", {0, 0, 0});
  GameObject* v = Visitor("v", {0, 0, 0});
  auto* sphere = v->GetComponent<SphereCollider>();
  sphere->SetEnabled(false);
  Steps(2);
  EXPECT_TRUE(log.empty()) << "a switched-off collider is not there";

  sphere->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"}));

  // Switching off inside ends the stay as if the collider had left: one
  // exit on both sides at the next step, and a fresh enter when it is back.
  sphere->SetEnabled(false);
  EXPECT_TRUE(log.empty()) << "the exit waits for the next step";
  Steps(2);
  EXPECT_EQ(TakeLog(), (Log{"zone-v", "v-zone"}));
  EXPECT_EQ(physics().TriggerPairCount(), 0);
  sphere->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"})) << "no stale pair: it enters again";

  v->SetActive(false);
  Steps(2);
  EXPECT_EQ(TakeLog(), (Log{"zone-v", "v-zone"}));
  v->SetActive(true);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"}));

  // Off and on again before any step: the old stay exits, the new one enters.
  sphere->SetEnabled(false);
  sphere->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone-v", "v-zone", "zone+v", "v+zone"}));

  zone->GetComponent<SphereCollider>()->SetEnabled(false);  // the volume itself
  Steps(2);
  EXPECT_EQ(TakeLog(), (Log{"zone-v", "v-zone"}));
  zone->GetComponent<SphereCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"}));

  // Unlike switching off, destruction ends the pair without telling either side, the surviving
  // zone included.
  scene->Destroy(v);
  Steps(3);
  EXPECT_TRUE(TakeLog().empty()) << "destroying inside leaves no exit";
  EXPECT_EQ(physics().TriggerPairCount(), 0);
}

// A character capsule switched off inside (the rider boarding a cart) leaves
// every zone it stood in; a pair switched off before its enter was heard
// ends silently.
TEST_F(PhysicsTest, CapsuleSwitchedOffLeavesEveryZoneAndUnheardEntersStaySilent) {
  Zone("a", {0, 0, 0});
  Zone("b", {0.5f, 0, 0});
  GameObject* rider = At("rider", {0.25f, 0, 0});
  auto* capsule = rider->AddComponent<CharacterController>(0.3f, 1.f);
  rider->AddComponent<TriggerLog>(&log);
  Steps(1);
  // The capsule, with radius 0.3 at x = 0.25, stands in both zones, and each of the two pairs is
  // heard on both sides.
  EXPECT_EQ(TakeLog().size(), 4u);
  capsule->SetEnabled(false);
  Steps(1);
  Log exits = TakeLog();
  // Sorted, since the test does not fix which zone's exit comes first.
  std::sort(exits.begin(), exits.end());
  EXPECT_EQ(exits, (Log{"a-rider", "b-rider", "rider-a", "rider-b"}));

  // Enters of one step: the first one heard switches the capsule off again,
  // so the second zone never heard its enter and hears no exit either.
  struct SwitchOffOnEnter : Component {
    CharacterController* target = nullptr;
    void OnTriggerEnter(Collider&) override { target->SetEnabled(false); }
  };
  auto* off = rider->AddComponent<SwitchOffOnEnter>();
  off->target = capsule;
  capsule->SetEnabled(true);
  Steps(1);
  Log seen = TakeLog();
  ASSERT_EQ(seen.size(), 2u) << "one pair was heard before the capsule went off";
  // The zone's side is heard first, so the leading letter names the zone, whichever of the two it
  // was. Only that pair may exit at the next step; the other never had an enter.
  const std::string zone = seen[0].substr(0, 1);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{zone + "-rider", "rider-" + zone}));
}

TEST_F(PhysicsTest, CallbacksMayDestroyWhatIsStillToBeDelivered) {
  GameObject* zone = Zone("zone", {0, 0, 0});
  zone->AddComponent<DestroyOtherOnEnter>();
  Visitor("a", {0.3f, 0, 0});
  Visitor("b", {-0.3f, 0, 0});
  Steps(2);
  // The zone hears both, and each visitor is gone before it could hear the zone.
  EXPECT_EQ(log, (Log{"zone+a", "zone+b"}));
  EXPECT_EQ(physics().TriggerPairCount(), 0);
  // The zone's own Bullet object is the one left; both visitors took theirs with them.
  EXPECT_EQ(physics().BulletObjectCount(), 1);
}

TEST_F(PhysicsTest, LayerMatrixAndObjectLayersFilterTriggers) {
  const int a = Layers::Define("PhysicsTestA");
  const int b = Layers::Define("PhysicsTestB");
  GameObject* zone = Zone("zone", {0, 0, 0});
  zone->SetLayer(a);
  GameObject* v = Visitor("v", {-3, 0, 0});
  v->SetLayer(b);
  Physics::IgnoreLayerCollision(*scene, a, b);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(*scene, b, a));
  Steps(1);
  v->transform().SetPosition({0, 0, 0});
  Steps(2);
  EXPECT_TRUE(TakeLog().empty());

  Physics::IgnoreLayerCollision(*scene, a, b, false);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"})) << "pairs that overlap already follow the new matrix";

  v->transform().SetPosition({-3, 0, 0});
  Physics::IgnoreLayerCollision(*scene, a, b);
  Steps(2);
  TakeLog();
  // Only the combination of a and b is ignored. With v on layer a as well, both sides share one
  // layer and the trigger reports again.
  v->SetLayer(a);  // an object's new layer counts from the next step
  v->transform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+v", "v+zone"}));
}

TEST_F(PhysicsTest, TriggerOnTheCharactersObjectSeesBodiesButNotTheCharacter) {
  GameObject* player = At("player", {0, 0, 0});
  player->AddComponent<CharacterController>(0.5f, 2.f);
  player->AddComponent<SphereCollider>(1.5f)->SetIsTrigger(true);
  player->AddComponent<TriggerLog>(&log);
  GameObject* ore = At("ore", {5, 0, 0});
  ore->AddComponent<SphereCollider>(0.2f);
  ore->AddComponent<Rigidbody>()->SetUseGravity(false);
  Steps(2);
  // The ore's near side is at 1 - 0.2 = 0.8, inside the trigger's 1.5 and clear of the capsule's
  // 0.5. A pair with the character itself would show up as "player+player". The ore has no logger,
  // so a single line is expected.
  ore->transform().SetPosition({1, 0, 0});
  Steps(2);
  EXPECT_EQ(log, (Log{"player+ore"}));
}

// ----------------------------------------------------- character capsule --

TEST_F(PhysicsTest, CharacterSlidesAlongAWallKeepingTheParallelMotion) {
  GameObject* wall = At("wall", {2, 0, 0});
  wall->AddComponent<BoxCollider>(glm::vec3(1, 4, 40));  // face at x = 1.5
  GameObject* player = At("player", {0, 0, 0});
  auto* cc = player->AddComponent<CharacterController>(0.5f, 2.f);
  Steps(1);

  cc->Move({3, 0, 3});  // one move: a third reaches the wall, the rest slides
  glm::vec3 p = player->transform().position();
  // The centre stops one radius and the skin short of the face: 1.5 - 0.5 = 1, less skinWidth. Z
  // keeps its full 3, since only the part of the move that points into the wall is lost.
  EXPECT_NEAR(p.x, 1.f - cc->skinWidth(), 0.005f);
  EXPECT_NEAR(p.z, 3.f, 0.01f);
  EXPECT_NEAR(p.y, 0.f, 1e-3f);

  // Twenty moves add 20 · 0.1 = 2 along z, from 3 to 5, while x must neither creep into the wall
  // nor drift away from it.
  for (int i = 0; i < 20; ++i) cc->Move({0.1f, 0, 0.1f});  // pressing along the wall
  p = player->transform().position();
  EXPECT_NEAR(p.x, 1.f - cc->skinWidth(), 0.005f);
  EXPECT_NEAR(p.z, 5.f, 0.02f);
  EXPECT_NEAR(p.y, 0.f, 1e-3f);
}

TEST_F(PhysicsTest, CharacterIsPushedOutOfOverlapsAndReportsItsVelocity) {
  GameObject* player = At("player", {0, 0, 0});
  auto* cc = player->AddComponent<CharacterController>(0.5f, 2.f);
  GameObject* wall = At("wall", {0.8f, 0, 0});
  wall->AddComponent<BoxCollider>(glm::vec3(1, 4, 4));  // face at x = 0.3, inside the capsule
  Steps(1);
  // A move of zero still resolves the overlap. The capsule reaches to x = 0.5 and the face is at
  // 0.3, so the centre goes to 0.3 - 0.5 = -0.2, less the skin.
  cc->Move({0, 0, 0});
  EXPECT_NEAR(player->transform().position().x, 0.3f - 0.5f - cc->skinWidth(), 0.01f);

  // Dynamic bodies and triggers don't stop it; the frame's delta time is 0.02 s.
  GameObject* ball = At("ball", {-0.2f, 0, 1.5f});
  ball->AddComponent<SphereCollider>(0.3f);
  ball->AddComponent<Rigidbody>()->SetUseGravity(false);
  Zone("zone", {-0.2f, 0, 2.5f});
  const glm::vec3 start = player->transform().position();
  cc->Move({0, 0, 3});
  EXPECT_NEAR(player->transform().position().z - start.z, 3.f, 1e-4f);
  EXPECT_NEAR(cc->velocity().z, 3.f / kStep, 0.01f);

  cc->SetEnabled(false);
  cc->Move({0, 0, 1});
  EXPECT_NEAR(player->transform().position().z - start.z, 3.f, 1e-4f) << "a disabled capsule does not move";
}

// ------------------------------------------------------------ rigid body --

TEST_F(PhysicsTest, UpwardImpulseRisesByVSquaredOverTwoGAndLandsOnTheGround) {
  struct Case {
    float mass;
    float rise;  // v² / 2g with v = 10 / mass
  };
  // Mass 1 gives v = 10 and a rise of 100 / 19.62 ≈ 5.1; mass 2 gives v = 5 and 25 / 19.62 ≈ 1.27.
  // Twice the mass means a quarter of the height.
  for (const Case c : {Case{1.f, 5.1f}, Case{2.f, 1.27f}}) {
    SCOPED_TRACE(c.mass);
    GameObject* ground = Ground();
    GameObject* ore = At("ore", {0, 0.25f, 0});
    ore->AddComponent<SphereCollider>(0.25f);
    auto* rb = ore->AddComponent<Rigidbody>();
    rb->SetMass(c.mass);
    Steps(150);
    const float rest = ore->transform().position().y;
    EXPECT_NEAR(rest, 0.25f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping()) << "at rest long enough to sleep: the impulse must wake it";

    rb->AddForce({0, 10, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().y, 10.f / c.mass, 1e-3f);
    float peak = rest;
    // 200 steps are 4 s. The longer flight, with v = 10, lasts 2 · 10 / 9.81 ≈ 2 s, which leaves
    // time to settle before the last check.
    for (int i = 0; i < 200; ++i) {
      Steps(1);
      peak = std::max(peak, ore->transform().position().y);
    }
    EXPECT_NEAR(peak - rest, c.rise, 0.05f * c.rise) << "peak " << peak - rest;
    EXPECT_NEAR(ore->transform().position().y, rest, 0.03f) << "back on the ground, not through it";
    scene->DestroyImmediate(ground);
    scene->DestroyImmediate(ore);
  }
}

TEST_F(PhysicsTest, ConvexMeshRockHangsWhileKinematicAndFallsOntoTheGroundWhenDynamic) {
  Ground();
  std::shared_ptr<const Mesh> mesh = Meshes::Rock(7);
  GameObject* rock = At("rock", {0, 3, 0});
  rock->transform().SetLocalScale(glm::vec3(0.8f));
  rock->AddComponent<MeshCollider>(mesh);
  auto* rb = rock->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  Steps(20);
  EXPECT_FLOAT_EQ(rock->transform().position().y, 3.f);

  // The hull is where the mesh is (a cube mesh shows it exactly), and a ray
  // names the mesh collider and its body.
  GameObject* crate = At("crate", {5, 3, 0});
  crate->transform().SetLocalScale(glm::vec3(0.8f));
  auto* crateHull = crate->AddComponent<MeshCollider>(Meshes::Cube());
  RaycastHit hit;
  // The ray is off centre but within the cube's half edge of 0.4. The top face is at 3 + 0.4 =
  // 3.4; a hull that ignored the scale would be hit at 3.5 instead.
  ASSERT_TRUE(Physics::Raycast(*scene, {5.2f, 10, 0.1f}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider, crateHull);
  EXPECT_NEAR(hit.point.y, 3.4f, 0.01f);
  ASSERT_TRUE(Physics::Raycast(*scene, {0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider, rock->GetComponent<MeshCollider>());
  EXPECT_EQ(hit.rigidbody(), rb);
  // An upper limit only: the ray runs down through the middle, where the surface may lie below the
  // highest vertex.
  EXPECT_LE(hit.point.y, 3 + 0.8f * mesh->BoundsMax().y + 0.01f);

  rb->SetIsKinematic(false);
  Steps(250);
  float lowest = 1e9f;
  // The rock can settle at an angle, so the height of its origin says little. Its lowest vertex in
  // world space is what must lie on the ground.
  for (const glm::vec3& p : mesh->positions) lowest = std::min(lowest, rock->transform().TransformPoint(p).y);
  EXPECT_NEAR(lowest, 0.f, 0.03f) << "resting on the ground by its hull";
}

// A hull on a box lies on the box's face however the two met: box made
// before or after the hull (Bullet orders the pair by that), a box turned or
// tilted, the hull well inside the face or over its edge (where the general
// test decides). It comes to rest with its lowest corner on the face, near
// where it landed.
TEST_F(PhysicsTest, AHullComesToRestOnTheFaceOfABoxHoweverTheyMeet) {
  struct Case {
    const char* name;
    bool boxFirst;
    glm::vec3 boxEuler;  // degrees
    glm::vec2 drop;      // x, z over the box's middle, in the box's frame
  } cases[] = {
      {"box first", true, {0, 0, 0}, {0, 0}},          {"hull first", false, {0, 0, 0}, {0.6f, -0.4f}},
      {"box turned", true, {0, 35, 0}, {-0.7f, 0.3f}}, {"box tilted", false, {12, 0, -8}, {0, 0}},
      {"over the edge", true, {0, 0, 0}, {1.45f, 0}},
  };
  std::shared_ptr<const Mesh> mesh = Meshes::Rock(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const glm::quat turn(glm::radians(c.boxEuler));
    auto makeBox = [&] {
      GameObject* box = Create("box");
      box->transform().SetPositionAndRotation({0, -0.5f, 0}, turn);
      box->AddComponent<BoxCollider>(glm::vec3(4, 1, 4));
      return box;
    };
    GameObject* box = c.boxFirst ? makeBox() : nullptr;
    // The drop offset is turned with the box, so it is measured along the box's own sides; the 1.5
    // of height is then added along the world's y axis.
    GameObject* rock = At("rock", turn * glm::vec3(c.drop.x, 0, c.drop.y) + glm::vec3(0, 1.5f, 0));
    rock->transform().SetLocalScale(glm::vec3(0.7f));
    rock->AddComponent<MeshCollider>(mesh);
    auto* body = rock->AddComponent<Rigidbody>();
    if (!box) box = makeBox();
    Steps(200);
    float lowest = 1e9f;
    // Each vertex goes from the rock to the world and on into the box's frame. There the top face
    // is flat at y = 0.5, half the thickness, however the box is turned or tilted.
    for (const glm::vec3& p : mesh->positions)
      lowest = std::min(lowest, box->transform().InverseTransformPoint(rock->transform().TransformPoint(p)).y);
    EXPECT_NEAR(lowest, 0.5f, 0.03f) << "on the face, not in it or above it";
    EXPECT_LT(glm::length(body->velocity()), 0.5f) << "not thrown about";
    const glm::vec3 local = box->transform().InverseTransformPoint(rock->transform().position());
    EXPECT_LT(glm::distance(glm::vec2(local.x, local.z), c.drop), 0.6f) << "near where it landed";
  }
}

TEST_F(PhysicsTest, BodyTakesChildCollidersAsShapesAndQueriesNameTheChild) {
  GameObject* root = At("root", {0, 2, 0});
  GameObject* left = At("left", {-2, 2, 0}, &root->transform());
  GameObject* right = At("right", {2, 2, 0}, &root->transform());
  auto* box = left->AddComponent<BoxCollider>(glm::vec3(1));
  auto* sphere = right->AddComponent<SphereCollider>(0.5f);
  auto* rb = root->AddComponent<Rigidbody>();  // after its colliders: it takes them over
  rb->SetIsKinematic(true);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  EXPECT_EQ(physics().BulletObjectCount(), 1);

  // A trigger touching one shape of the body names that shape.
  left->AddComponent<TriggerLog>(&log);
  right->AddComponent<TriggerLog>(&log);
  // The zone reaches down to 2.6 - 0.3 = 2.3 and the right sphere up to 2.5, so they overlap by
  // 0.2, while the left box is 4 away and must stay silent.
  GameObject* zone = Zone("zone", {2, 2.6f, 0}, 0.3f);
  Steps(1);
  EXPECT_EQ(TakeLog(), (Log{"zone+right", "right+zone"}));
  scene->DestroyImmediate(zone);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(*scene, {2, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(*scene, {-2, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider, box);

  Ground();
  rb->SetIsKinematic(false);
  Steps(150);
  // The box's half edge and the sphere's radius are both 0.5, so with the body level both ends
  // come down to y = 0.5.
  EXPECT_NEAR(left->transform().position().y, 0.5f, 0.05f) << "the box lands";
  EXPECT_NEAR(right->transform().position().y - left->transform().position().y, 0, 0.05f)
      << "both shapes move as one body";

  scene->DestroyImmediate(rb);  // its colliders stay, as statics
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_TRUE(box->inWorld());
  // The ground, and now the box and the sphere each as an object of its own.
  EXPECT_EQ(physics().BulletObjectCount(), 3);
}

// An ore piece's two spheres (collect and solid) sit at one point: Bullet
// gets the outer one only, and a zone still hears each sphere where it
// reaches that sphere's own radius.
TEST_F(PhysicsTest, ConcentricSpheresOfABodyAreOneShapeAndEachStillTouchesZonesAtItsRadius) {
  GameObject* piece = At("piece", {-3, 0, 0});
  GameObject* core = At("core", {-3, 0, 0}, &piece->transform());
  piece->AddComponent<SphereCollider>(0.6f);
  core->AddComponent<SphereCollider>(0.2f);
  piece->AddComponent<Rigidbody>()->SetIsKinematic(true);
  piece->AddComponent<TriggerLog>(&log);
  core->AddComponent<TriggerLog>(&log);
  Zone("zone", {0, 0, 0}, 1);
  Steps(1);
  EXPECT_EQ(physics().BulletObjectCount(), 2);

  // The rows build on one another: the piece goes in from 1.4 to 1.1 and out again. The core
  // touches below 1 + 0.2 = 1.2 and the outer sphere below 1 + 0.6 = 1.6, so each row changes the
  // state of one sphere alone.
  const struct {
    float x;
    Log heard;
  } moves[] = {
      {1.4f, {"zone+piece", "piece+zone"}},  // within 1 + 0.6 of the zone, beyond 1 + 0.2
      {1.1f, {"zone+core", "core+zone"}},
      {1.4f, {"zone-core", "core-zone"}},
      {3.f, {"zone-piece", "piece-zone"}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.x);
    piece->transform().SetPosition({m.x, 0, 0});
    Steps(2);
    EXPECT_EQ(TakeLog(), m.heard);
  }

  Ground();
  piece->transform().SetPosition({5, 3, 5});
  piece->GetComponent<Rigidbody>()->SetIsKinematic(false);
  Steps(150);
  EXPECT_NEAR(piece->transform().position().y, 0.6f, 0.05f) << "it rests on its outer sphere";
}

// A touch that stays is not heard again, however long nothing moves; a side
// that grows or turns where it stands is looked at again.
TEST_F(PhysicsTest, ATouchLastsWhileNothingMovesAndGrowingOrTurningInPlaceIsHeard) {
  GameObject* zone = Zone("zone", {0, 0, 0}, 1);
  auto bar = [&](const char* name, float x) {
    GameObject* go = At(name, {x, 0, 0});  // its near end 0.5 closer to the zone than x
    go->AddComponent<BoxCollider>(glm::vec3(1, 0.2f, 0.2f));
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<TriggerLog>(&log);
    return go;
  };
  // 0.05 short of the zone: their bounds overlap, so Bullet holds the pairs already.
  GameObject* right = bar("right", 1.55f);
  bar("left", -1.55f);  // heard once the zone grows
  Steps(3);
  EXPECT_TRUE(log.empty());

  // Each row sets both scale and angles and leaves them for the next. The right bar's near end is
  // at 1.55 - 0.5 = 1.05; scaled by 1.2 it is at 1.55 - 0.6 = 0.95, inside the zone. Turned by
  // 90°, only half its width, 0.1, points that way, which puts the near side at 1.45. The zone
  // grown to 1.1 then takes in the left bar, whose end is still 1.05 away.
  const struct {
    const char* what;
    Transform* changed;
    glm::vec3 scale;
    glm::vec3 euler;
    Log heard;
  } changes[] = {
      {"a body grows", &right->transform(), {1.2f, 1, 1}, {}, {"zone+right", "right+zone"}},
      {"nothing moves", &right->transform(), {1.2f, 1, 1}, {}, {}},
      {"it turns away", &right->transform(), {1.2f, 1, 1}, {0, 90, 0}, {"zone-right", "right-zone"}},
      {"it turns back", &right->transform(), {1.2f, 1, 1}, {}, {"zone+right", "right+zone"}},
      {"the zone grows", &zone->transform(), glm::vec3(1.1f), {}, {"zone+left", "left+zone"}},
      {"nothing moves again", &zone->transform(), glm::vec3(1.1f), {}, {}},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.changed->SetLocalScale(c.scale);
    c.changed->SetLocalEulerAngles(c.euler);
    // Twenty steps rather than one, so that a touch reported again while nothing changes would
    // show up in the log.
    Steps(20);
    EXPECT_EQ(TakeLog(), c.heard);
  }
  EXPECT_EQ(physics().TriggerPairCount(), 2);
}

// ---------------------------------------------------------------- queries --

TEST_F(PhysicsTest, OverlapSphereRespectsRadiusLayersTriggersAndBuffer) {
  const int tile = Layers::Define("Tile");
  At("a", {0, 0, 0})->AddComponent<SphereCollider>(0.5f);
  GameObject* b = At("b", {3, 0, 0});
  b->SetLayer(tile);
  b->AddComponent<BoxCollider>(glm::vec3(1));  // face at x = 2.5
  At("c", {-3, 0, 0})->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);

  struct Case {
    glm::vec3 center;
    float radius;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;
  };
  const auto all = LayerMask::Everything();
  const auto collide = QueryTriggerInteraction::Collide;
  // The probe at x = 1.5 with radius 1.2 spans 0.3 to 2.7, past a's surface at 0.5 and b's face at
  // 2.5, so there the mask decides. At 1.2 with radius 0.5 it spans 0.7 to 1.7 and reaches
  // neither; with 0.8 it starts at 0.4 and finds a.
  const Case cases[] = {
      {{0, 0, 0}, 0.1f, all, collide, {"a"}},
      {{1.2f, 0, 0}, 0.5f, all, collide, {}},
      {{1.2f, 0, 0}, 0.8f, all, collide, {"a"}},
      {{1.5f, 0, 0}, 1.2f, all, collide, {"a", "b"}},
      {{1.5f, 0, 0}, 1.2f, LayerMask::Layer(tile), collide, {"b"}},
      {{1.5f, 0, 0}, 1.2f, ~LayerMask::Layer(tile), collide, {"a"}},
      {{-3, 0, 0}, 0.2f, all, collide, {"c"}},
      {{-3, 0, 0}, 0.2f, all, QueryTriggerInteraction::Ignore, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << " r " << c.radius);
    std::array<Collider*, 4> buffer{};
    const int n = Physics::OverlapSphere(*scene, c.center, c.radius, buffer, c.mask, c.triggers);
    std::vector<std::string> names;
    // The returned count says how many entries to read. Their order is not part of what is tested,
    // hence the sort.
    for (int i = 0; i < n; ++i) names.push_back(buffer[size_t(i)]->gameObject().name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected);
  }
  std::array<Collider*, 1> one{};
  EXPECT_EQ(Physics::OverlapSphere(*scene, {1.5f, 0, 0}, 1.2f, one), 1) << "never more than the buffer holds";
}

TEST_F(PhysicsTest, RaycastFindsTheNearestMatchingColliderAndFollowsMovedStatics) {
  const int tile = Layers::Define("Tile");
  At("a", {0, 0, 0})->AddComponent<SphereCollider>(0.5f);
  GameObject* b = At("b", {3, 0, 0});
  b->SetLayer(tile);
  b->AddComponent<BoxCollider>(glm::vec3(1));
  At("c", {-3, 0, 0})->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);

  struct Case {
    glm::vec3 origin, direction;
    float maxDistance;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
    glm::vec3 normal;
  };
  const auto all = LayerMask::Everything();
  const auto ignore = QueryTriggerInteraction::Ignore;
  // Distances run to the surface, not to the centre: from x = -10, a's near side at -0.5 is 9.5
  // away, c's at -3.5 is 6.5 and b's face at 2.5 is 12.5. The second row's direction has length 2,
  // yet its distance stays 6.5 in world units. A zero direction finds nothing.
  const Case cases[] = {
      {{-10, 0, 0}, {1, 0, 0}, 100, all, ignore, "a", 9.5f, {-1, 0, 0}},
      {{-10, 0, 0}, {2, 0, 0}, 100, all, QueryTriggerInteraction::Collide, "c", 6.5f, {-1, 0, 0}},
      {{-10, 0, 0}, {1, 0, 0}, 100, LayerMask::Layer(tile), ignore, "b", 12.5f, {-1, 0, 0}},
      {{10, 0, 0}, {-1, 0, 0}, 100, all, ignore, "b", 6.5f, {1, 0, 0}},
      {{-10, 0, 0}, {1, 0, 0}, 5, all, ignore, nullptr, 0, {}},
      {{-10, 0, 0}, {0, 0, 0}, 100, all, ignore, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << " mask " << c.mask.value);
    RaycastHit hit;
    const bool found = Physics::Raycast(*scene, c.origin, c.direction, c.maxDistance, hit, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr);
    // Besides leaving no hit to check, one of these rows has a zero direction, which the normalize
    // below could not turn into a unit vector.
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0, 1e-3f);
  }

  b->transform().SetPosition({3, 5, 0});  // a static collider moved by its transform
  Steps(1);
  RaycastHit hit;
  // The ray that hit b before now runs beneath it: the box spans y from 4.5 to 5.5.
  EXPECT_FALSE(Physics::Raycast(*scene, {-10, 0, 0}, {1, 0, 0}, 100, hit, LayerMask::Layer(tile)));
  ASSERT_TRUE(Physics::Raycast(*scene, {-10, 5, 0}, {1, 0, 0}, 100, hit, LayerMask::Layer(tile)));
  EXPECT_NEAR(hit.distance, 12.5f, 1e-3f);
}

// ------------------------------------------------------------- lifetime --

TEST_F(PhysicsTest, DestroyedAndDeactivatedObjectsLeaveNothingInTheWorld) {
  std::vector<GameObject*> roots;
  scene->Build([&](Scene& s) {
    GameObject* wall = s.CreateGameObject("wall");
    wall->AddComponent<BoxCollider>(glm::vec3(1, 3, 8));
    GameObject* zone = s.CreateGameObject("zone");
    zone->AddComponent<SphereCollider>(3.f)->SetIsTrigger(true);
    GameObject* cart = s.CreateGameObject("cart");
    cart->transform().SetPosition({0, 3, 0});
    cart->AddComponent<Rigidbody>();
    // The wheel's collider is added after its parent's Rigidbody and still becomes a shape of the
    // cart's body. The seat, being a trigger, counts as a Bullet object of its own.
    s.CreateGameObject("wheel", &cart->transform())->AddComponent<CapsuleCollider>(0.3f, 1.f, 0);
    s.CreateGameObject("seat", &cart->transform())->AddComponent<SphereCollider>(0.8f)->SetIsTrigger(true);
    GameObject* rock = s.CreateGameObject("rock");
    rock->transform().SetPosition({1, 1, 1});
    rock->AddComponent<MeshCollider>(Meshes::IcoSphere(1));
    rock->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* player = s.CreateGameObject("player");
    player->transform().SetPosition({-1, 0, 0});
    player->AddComponent<CharacterController>();
    roots = {wall, zone, cart, rock, player};
  });
  Steps(3);
  EXPECT_EQ(physics().BulletObjectCount(), 6);  // wall, zone, cart body, seat, rock, player
  EXPECT_GT(physics().TriggerPairCount(), 0);

  // The wall takes one object with it and the cart two, its body and the seat: 6 - 3 = 3.
  roots[0]->SetActive(false);
  roots[2]->SetActive(false);
  EXPECT_EQ(physics().BulletObjectCount(), 3);
  for (GameObject* go : roots) scene->Destroy(go);
  Steps(1);
  EXPECT_EQ(physics().BulletObjectCount(), 0);
  EXPECT_EQ(physics().TriggerPairCount(), 0);
  Steps(2);  // and stepping an empty world is fine
}

}  // namespace

TEST_F(PhysicsTest, SwitchingOffOneShapeOfABodyKeepsItsOtherShapesSolid) {
  Ground();
  // An ore piece: its own sphere (switched off for a while, like a collect
  // collider) and a solid child that must keep it on the ground meanwhile.
  GameObject* ore = At("ore", {0, 2, 0});
  auto* own = ore->AddComponent<SphereCollider>(0.3f);
  At("solid", {0, 2, 0}, &ore->transform())->AddComponent<SphereCollider>(0.25f);
  ore->AddComponent<Rigidbody>();
  Steps(2);
  // The ground's top is at y = 0 and both spheres share one centre, so the resting height is the
  // radius of the largest sphere switched on: 0.25 now, and 0.3 once own is back, which has to
  // lift the piece by 0.05.
  own->SetEnabled(false);
  Steps(150);
  EXPECT_NEAR(ore->transform().position().y, 0.25f, 0.03f) << "rests on the child sphere";
  own->SetEnabled(true);
  Steps(100);
  EXPECT_NEAR(ore->transform().position().y, 0.3f, 0.03f) << "both shapes again: the larger one holds it";
}
