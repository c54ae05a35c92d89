/*
 * Runs a ParticleSystem through emission, ageing, stopping and self-removal, and compares particle
 * counts after a set number of frames. The expected values take 60 frames as one second.
 * MakeSystem hands out a system on an inactive object; the tests that use it fill in the fields
 * and then switch the object on, so its first frame already sees the chosen settings. Ranges are
 * pinned by giving them equal ends, such as a lifetime of {1, 1}.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/particles.h"
#include "support/SceneFixture.h"

using namespace platform;
using testing_support::SceneFixture;

namespace {

class ParticlesTest : public SceneFixture {
 protected:
  // A one-shot puff: 10 particles at once, each living 1 s, no steady emission.
  static void Puff(ParticleSystem& ps) {
    ps.looping = false;
    ps.duration = 0.5f;
    ps.rateOverTime = 0;
    ps.bursts = {{0, 10}};
    ps.startLifetime = {1, 1};
    ps.startSpeed = {0, 0};
  }
  // playOnAwake must be in place before the object first becomes active, so the object is switched
  // off before the component is added. The caller has to activate it.
  ParticleSystem* MakeSystem(bool playOnAwake = false) {
    GameObject* go = Create("fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    return ps;
  }
};

TEST_F(ParticlesTest, BurstLivesItsLifetimeThenTheSystemStops) {
  ParticleSystem* ps = MakeSystem();
  Puff(*ps);
  ps->gravityModifier = 1;
  ps->sizeOverLifetimeEnd = 0;
  ps->colorOverLifetimeEnd = {1, 1, 1, 0};
  ps->gameObject().SetActive(true);
  ps->Play();

  Frames(1);
  EXPECT_EQ(ps->particleCount(), 10u);
  EXPECT_TRUE(ps->isPlaying());
  Frames(30);  // born in frame 1, now 0.5 s old: half their life, half size, half faded, fallen ½·g·t²
  EXPECT_EQ(ps->particleCount(), 10u);
  EXPECT_FALSE(ps->isEmitting());
  const Particle& p = ps->particles().front();
  EXPECT_NEAR(p.size, 0.5f, 0.02f);
  EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
  EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.06f);
  // The age is now 59 frames, about 0.98 s, so all ten still live; the two frames further down
  // make it 61, about 1.02 s.
  Frames(29);
  EXPECT_EQ(ps->particleCount(), 10u);
  EXPECT_TRUE(ps->isPlaying());
  Frames(2);  // past 1 s
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, RateOverTimeAndMaxParticles) {
  ParticleSystem* ps = MakeSystem(true);
  ps->rateOverTime = 30;
  ps->startLifetime = {100, 100};
  ps->maxParticles = 1000;
  ps->gameObject().SetActive(true);  // playOnAwake
  EXPECT_TRUE(ps->isPlaying());
  Frames(60);
  EXPECT_NEAR(double(ps->particleCount()), 30, 1);
  ps->maxParticles = 40;
  // Another second at 30 per second would bring 60, so it is the cap of 40 that stops the count.
  // Nothing dies meanwhile with a lifetime of 100 s.
  Frames(60);
  EXPECT_EQ(ps->particleCount(), 40u);
}

TEST_F(ParticlesTest, LoopingBurstFiresEachCycleEvenInLongFrames) {
  ParticleSystem* ps = MakeSystem();
  ps->duration = 1;
  ps->rateOverTime = 0;
  ps->bursts = {{0.25f, 3}};
  ps->startLifetime = {100, 100};
  ps->gameObject().SetActive(true);
  ps->Play();
  Frames(60);
  EXPECT_EQ(ps->particleCount(), 3u);
  // The clock goes from 1 s to 4 s and passes the burst times 1.25, 2.25 and 3.25, which adds 3 ·
  // 3 = 9 to the 3 already there.
  ps->Simulate(3.f);  // three more cycles in one step
  EXPECT_EQ(ps->particleCount(), 12u);
}

TEST_F(ParticlesTest, StopKeepsOrClearsParticles) {
  ParticleSystem* ps = MakeSystem();
  ps->rateOverTime = 60;
  ps->startLifetime = {1, 1};
  ps->gameObject().SetActive(true);
  ps->Play();
  Frames(30);
  const size_t alive = ps->particleCount();
  ASSERT_GT(alive, 20u);

  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // After half a second of emission the oldest particle is about 0.5 s old against a lifetime of 1
  // s, so one more frame can end none of them.
  Frames(1);
  EXPECT_EQ(ps->particleCount(), alive);  // none new, none gone yet
  EXPECT_TRUE(ps->IsAlive());

  ps->Play();
  Frames(5);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, ConeEmitsAlongTheObjectsUpAxis) {
  ParticleSystem* ps = MakeSystem();
  ps->shape = ParticleShape::Cone;
  ps->coneAngle = 20;
  ps->shapeRadius = 0.5f;
  ps->startSpeed = {1, 1};
  ps->startLifetime = {10, 10};
  ps->rateOverTime = 0;
  ps->gameObject().transform().SetPosition({5, 0, 5});
  ps->gameObject().transform().SetEulerAngles({90, 0, 0});  // up turns to +Z
  ps->gameObject().SetActive(true);
  ps->Emit(200);
  std::vector<glm::vec3> start;
  for (const Particle& p : ps->particles()) start.push_back(p.position);
  ps->Simulate(1.f);
  for (size_t i = 0; i < start.size(); ++i) {
    EXPECT_LE(glm::distance(start[i], glm::vec3(5, 0, 5)), 0.5f + 1e-4f);
    // Index i still means the same particle, as a lifetime of 10 s lets none die in the 1 s
    // simulated. A direction within 20° of +Z has a z of at least cos 20° ≈ 0.94.
    const glm::vec3 dir = glm::normalize(ps->particles()[i].position - start[i]);
    EXPECT_GE(dir.z, std::cos(glm::radians(20.f)) - 1e-4f) << i;
  }
}

TEST_F(ParticlesTest, EffectTemplateRemovesItselfWhenDone) {
  Prefab effect{"Smoke", [](Scene& s, Transform* parent) {
                  GameObject* go = s.CreateGameObject("Smoke", parent);
                  auto* ps = go->AddComponent<ParticleSystem>();
                  Puff(*ps);
                  ps->stopAction = ParticleStopAction::Destroy;
                  return go;
                }};
  GameObject* fx = scene->Instantiate(effect);
  Ref<GameObject> ref(fx);
  Frames(59);
  EXPECT_TRUE(ref);
  Frames(4);
  EXPECT_FALSE(ref);

  // A system waiting to be played is not done; once played and stopped it goes.
  GameObject* waiting = scene->Instantiate(effect);
  auto* ps = waiting->GetComponent<ParticleSystem>();
  ps->Stop(true);
  ps->playOnAwake = false;
  waiting->SetActive(false);
  waiting->SetActive(true);
  Ref<GameObject> waitingRef(waiting);
  Frames(5);
  // An assert, because ps points into this object and is used right after.
  ASSERT_TRUE(waitingRef);
  ps->Play();
  Frames(1);
  ps->Stop(true);
  Frames(1);
  EXPECT_FALSE(waitingRef);
}

}  // namespace
