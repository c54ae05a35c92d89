#include "platform/particles.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kGravity = 9.81f;  // world units per second², like the physics world
constexpr float kTwoPi = 6.2831853f;

// Seeds for systems without their own: distinct per system, the same on every run.
uint64_t NextDefaultSeed() {
  static uint64_t counter = 0;
  return ++counter * 0x9E3779B97F4A7C15ull;
}

}  // namespace

// ----------------------------------------------------------------- random --

float ParticleSystem::Random01() {
  // splitmix64: small, fast, good enough for effects.
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return float(z >> 40) / float(1ull << 24);
}

float ParticleSystem::Draw(const FloatRange& range) { return range.min + (range.max - range.min) * Random01(); }

// ---------------------------------------------------------------- control --

void ParticleSystem::Play() {
  if (emitting_) return;
  playing_ = true;
  emitting_ = true;
  finished_ = false;
  cycleTime_ = 0;
  emitDebt_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
  states_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) EmitOne();
  // Particles emitted by hand also end in the stop action once they are gone.
  if (count > 0) finished_ = false;
}

void ParticleSystem::EmitOne() {
  const Transform& t = transform();
  const glm::vec3 origin = t.position();
  glm::vec3 position = origin;
  glm::vec3 direction;
  const float u = Random01();
  const float phi = kTwoPi * Random01();
  switch (shape) {
    case ParticleShape::Point:
    case ParticleShape::Sphere: {
      const float z = 2.f * u - 1.f;
      const float r = std::sqrt(std::max(0.f, 1.f - z * z));
      direction = {r * std::cos(phi), z, r * std::sin(phi)};
      if (shape == ParticleShape::Sphere) position += direction * (shapeRadius * std::cbrt(Random01()));
      break;
    }
    case ParticleShape::Cone: {
      // A point on the base disc; its distance from the axis sets how far
      // from the axis it flies (the rim at the full cone angle).
      const float rho = std::sqrt(u);
      const glm::vec3 radial = t.right() * std::cos(phi) + t.forward() * std::sin(phi);
      position += radial * (shapeRadius * rho);
      const float angle = glm::radians(coneAngle) * (shapeRadius > 0 ? rho : std::sqrt(Random01()));
      direction = t.up() * std::cos(angle) + radial * std::sin(angle);
      break;
    }
  }
  const float size = Draw(startSize);
  states_.push_back({direction * Draw(startSpeed), 0.f, std::max(1e-4f, Draw(startLifetime)), size});
  particles_.push_back({position, size * sizeOverLifetimeStart, startColor * colorOverLifetimeStart});
}

// ------------------------------------------------------------- simulation --

void ParticleSystem::Simulate(float dt) {
  const glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (size_t i = 0; i < states_.size();) {
    State& s = states_[i];
    s.age += dt;
    if (s.age >= s.lifetime) {
      // Swap-remove: order does not matter to the renderer, which sorts by depth.
      states_[i] = states_.back();
      states_.pop_back();
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    s.velocity = (s.velocity + gravity * dt) * keep;
    Particle& p = particles_[i];
    p.position += s.velocity * dt;
    const float life = s.age / s.lifetime;
    p.size = s.size * (sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * life);
    p.color = startColor * glm::mix(colorOverLifetimeStart, colorOverLifetimeEnd, life);
    ++i;
  }

  // Emission over [from, to) of the cycle clock, wrapping for looping systems,
  // so every burst fires once per cycle however the frames fall.
  float remaining = emitting_ ? dt : 0.f;
  while (remaining > 0 && emitting_) {
    const float from = cycleTime_;
    const float to = std::min(duration, from + remaining);
    remaining -= to - from;
    for (const ParticleBurst& b : bursts)
      if (b.time >= from && b.time < to) Emit(b.count);
    emitDebt_ += rateOverTime * (to - from);
    const int due = int(emitDebt_);
    emitDebt_ -= float(due);
    Emit(due);
    cycleTime_ = to;
    if (cycleTime_ < duration) break;
    if (looping && duration > 0) {
      cycleTime_ = 0;
    } else {
      emitting_ = false;
    }
  }
  FinishIfDone();
}

void ParticleSystem::FinishIfDone() {
  if (finished_ || emitting_ || !particles_.empty()) return;
  playing_ = false;
  finished_ = true;
  switch (stopAction) {
    case ParticleStopAction::None:
      break;
    case ParticleStopAction::Destroy:
      scene().Destroy(&gameObject());
      break;
    case ParticleStopAction::Disable:
      gameObject().SetActive(false);
      break;
  }
}

// ------------------------------------------------------------ registration --

void ParticleSystem::Awake() {
  Component::Awake();
  rng_ = randomSeed ? randomSeed : NextDefaultSeed();
  finished_ = true;  // nothing played yet: no stop action
}

void ParticleSystem::OnEnable() {
  Component::OnEnable();
  scene().GetSystem<ParticleSimulation>().systems_.push_back(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Component::OnDisable();
  Stop(true);
  finished_ = true;
  auto* simulation = scene().FindSystem<ParticleSimulation>();
  if (!simulation) return;
  auto& list = simulation->systems_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
}

void ParticleSimulation::OnPhase(ScenePhase phase) {
  if (phase != ScenePhase::LateSystems) return;
  const float dt = scene_.time().deltaTime;
  walk_.assign(systems_.begin(), systems_.end());
  for (const Ref<ParticleSystem>& ref : walk_)
    if (ParticleSystem* s = ref.Get(); s && s->isActiveAndEnabled()) s->Simulate(dt);
}

}  // namespace platform
