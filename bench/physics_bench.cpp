// One physics step of a mining scene: 200 small ore pieces falling and
// rolling on 500 static tiles, with 50 trigger zones among them. Ours runs
// our component layer (transform sync, write-back, trigger pairs and their
// callbacks); the baseline builds the same world straight in Bullet and runs
// only stepSimulation. Every 50 steps each piece gets an upward impulse, so
// the pieces keep flying and landing instead of falling asleep.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

constexpr int kPieces = 200;
constexpr int kTilesX = 25, kTilesZ = 20;  // 500 static tiles, 2 × 1 × 2 each
constexpr int kZones = 50;
constexpr float kTile = 2.f;
constexpr float kPieceRadius = 0.15f;
constexpr float kPieceMass = 0.1f;
constexpr float kZoneRadius = 1.5f;
constexpr float kStep = 0.02f;
constexpr int kKickEvery = 50;
constexpr float kKick = 0.4f;  // newton-seconds: about 8 units up

struct Layout {
  std::vector<btVector3> tiles, zones, pieces;
};

Layout MakeLayout() {
  Layout l;
  for (int x = 0; x < kTilesX; ++x)
    for (int z = 0; z < kTilesZ; ++z) l.tiles.emplace_back(x * kTile, -0.5f, z * kTile);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> ux(0, (kTilesX - 1) * kTile), uz(0, (kTilesZ - 1) * kTile), uy(0.5f, 4.f);
  for (int i = 0; i < kZones; ++i) l.zones.emplace_back(ux(rng), 0.5f, uz(rng));
  // Pieces fall around the zones, so the triggers have something to report.
  std::uniform_real_distribution<float> near(-2.f, 2.f);
  for (int i = 0; i < kPieces; ++i) {
    const btVector3& zone = l.zones[size_t(i % kZones)];
    l.pieces.emplace_back(zone.x() + near(rng), uy(rng), zone.z() + near(rng));
  }
  return l;
}

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

class CountTriggers : public platform::Component {
 public:
  explicit CountTriggers(long* count) : count_(count) {}
  void OnTriggerEnter(platform::Collider&) override { ++*count_; }
  void OnTriggerExit(platform::Collider&) override { ++*count_; }

 private:
  long* count_;
};

void BM_PhysicsStep_Ours(benchmark::State& state) {
  const Layout layout = MakeLayout();
  auto prefs = platform::Prefs::InMemory();
  platform::Scene scene(prefs.get());
  long events = 0;
  std::vector<platform::Rigidbody*> pieces;
  scene.Build([&](platform::Scene& s) {
    for (const btVector3& p : layout.tiles) {
      platform::GameObject* tile = s.CreateGameObject("tile");
      tile->transform().SetPosition(ToGlm(p));
      tile->AddComponent<platform::BoxCollider>(glm::vec3(kTile, 1, kTile));
    }
    for (const btVector3& p : layout.zones) {
      platform::GameObject* zone = s.CreateGameObject("zone");
      zone->transform().SetPosition(ToGlm(p));
      zone->AddComponent<platform::SphereCollider>(kZoneRadius)->SetIsTrigger(true);
      zone->AddComponent<CountTriggers>(&events);
    }
    for (const btVector3& p : layout.pieces) {
      platform::GameObject* piece = s.CreateGameObject("ore");
      piece->transform().SetPosition(ToGlm(p));
      piece->AddComponent<platform::SphereCollider>(kPieceRadius);
      auto* rb = piece->AddComponent<platform::Rigidbody>();
      rb->SetMass(kPieceMass);
      pieces.push_back(rb);
    }
  });
  platform::PhysicsSystem& physics = scene.GetSystem<platform::PhysicsSystem>();
  long step = 0;
  for (auto _ : state) {
    if (step++ % kKickEvery == 0)
      for (platform::Rigidbody* rb : pieces) rb->AddForce({0, kKick, 0}, platform::ForceMode::Impulse);
    physics.Step(kStep);
  }
  benchmark::DoNotOptimize(events);
  state.counters["trigger_events"] = double(events);
  state.SetItemsProcessed(state.iterations() * kPieces);
}

// The same world in plain Bullet, the way a Bullet program would set it up.
void BM_PhysicsStep_Baseline(benchmark::State& state) {
  const Layout layout = MakeLayout();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Our world's one Bullet setting, so the ratio is the cost of our layer alone
  // (with Bullet's default the baseline also refreshes 550 static bounds per step).
  world.setForceUpdateAllAabbs(false);

  btBoxShape tileShape(btVector3(kTile / 2, 0.5f, kTile / 2));
  btSphereShape zoneShape(kZoneRadius);
  btSphereShape pieceShape(kPieceRadius);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  auto add = [&](btCollisionShape* shape, const btVector3& at, float mass, bool trigger) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
    bodies.push_back(std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
    if (trigger)
      bodies.back()->setCollisionFlags(bodies.back()->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  };
  for (const btVector3& p : layout.tiles) add(&tileShape, p, 0, false);
  for (const btVector3& p : layout.zones) add(&zoneShape, p, 0, true);
  std::vector<btRigidBody*> pieces;
  for (const btVector3& p : layout.pieces) pieces.push_back(add(&pieceShape, p, kPieceMass, false));

  long step = 0;
  for (auto _ : state) {
    if (step++ % kKickEvery == 0)
      for (btRigidBody* rb : pieces) {
        rb->activate(true);
        rb->applyCentralImpulse(btVector3(0, kKick, 0));
      }
    world.stepSimulation(kStep, 0);
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  state.SetItemsProcessed(state.iterations() * kPieces);
}

}  // namespace

BENCHMARK(BM_PhysicsStep_Ours);
BENCHMARK(BM_PhysicsStep_Baseline);
BENCHMARK_MAIN();
