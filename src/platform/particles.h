#pragma once
// Particle effects: smoke, sparks, bursts.
//
// A ParticleSystem emits simple particles (no collisions) from its object's
// position and simulates them in world space, so an emitter that moves
// leaves its particles behind. ParticleSimulation steps every playing system
// once per frame at ScenePhase::LateSystems (after LateUpdate, so emitters
// sit where the frame left them); the renderer then reads particles().
//
// Life of a system:
// | call / moment                  | isPlaying | emits | particles           |
// |--------------------------------|-----------|-------|---------------------|
// | Play()                         | true      | yes   | kept                |
// | duration ends, not looping     | true      | no    | live out            |
// | Stop() / Stop(false)           | false     | no    | live out            |
// | Stop(true)                     | false     | no    | cleared at once     |
// | stopped and none alive         | false     | no    | none: stopAction    |
// | object deactivated / disabled  | false     | no    | cleared             |
// A non-looping system whose last particle dies stops by itself. With
// stopAction Destroy the object is then destroyed (at the end of the frame):
// effect templates remove themselves. playOnAwake plays whenever the object
// becomes active and enabled.
//
// Each system draws from its own random generator (seeded by `randomSeed`,
// 0 = a fresh seed per system), so effects never disturb the game's random
// sequence. Main thread only.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

// What the renderer draws: a camera-facing square of `size` world units.
struct Particle {
  glm::vec3 position{0, 0, 0};  // world units
  float size = 1;               // world units (edge of the square)
  glm::vec4 color{1, 1, 1, 1};  // linear RGBA, alpha < 1 is transparent
};

enum class ParticleShape {
  Point,   // from the object's position, in all directions
  Sphere,  // from inside a ball of `shapeRadius`, moving outwards
  Cone,    // from a disc of `shapeRadius` across the object's up (+Y) axis, within `coneAngle` of it
};

enum class ParticleStopAction {
  None,
  Destroy,  // destroy the object once stopped with no particle alive
  Disable,  // deactivate the object then
};

struct ParticleBurst {
  float time = 0;  // seconds into each emission cycle
  int count = 10;  // particles emitted at once
};

struct FloatRange {
  float min = 1;
  float max = 1;  // a value is drawn uniformly in [min, max] per particle
};

class ParticleSystem : public Component {
 public:
  // --- main ---
  float duration = 5;   // seconds of one emission cycle
  bool looping = true;  // cycles repeat until Stop
  bool playOnAwake = true;
  FloatRange startLifetime{5, 5};  // seconds
  FloatRange startSpeed{5, 5};     // world units per second
  FloatRange startSize{1, 1};      // world units
  glm::vec4 startColor{1, 1, 1, 1};
  float gravityModifier = 0;  // × 9.81 world units per second² downwards
  float drag = 0;             // fraction of velocity lost per second (0..)
  int maxParticles = 1000;    // emission pauses while this many are alive
  ParticleStopAction stopAction = ParticleStopAction::None;
  uint32_t randomSeed = 0;  // 0 = a fresh seed per system

  // --- emission ---
  float rateOverTime = 10;           // particles per second while emitting
  KeptVector<ParticleBurst> bursts;  // at set times of each cycle

  // --- shape ---
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;  // world units (sphere, cone base)
  float coneAngle = 25;   // degrees from the up axis (cone)

  // --- over lifetime (two-key gradients: birth -> death, multiplying the start values) ---
  float sizeOverLifetimeStart = 1;
  float sizeOverLifetimeEnd = 1;
  glm::vec4 colorOverLifetimeStart{1, 1, 1, 1};
  glm::vec4 colorOverLifetimeEnd{1, 1, 1, 1};

  // --- control ---
  void Play();                    // (re)starts the emission cycle; no effect while already emitting
  void Stop(bool clear = false);  // stops emitting; `clear` also removes every particle
  void Clear();                   // removes every particle, keeps playing
  void Emit(int count);           // emits now, playing or not
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  size_t particleCount() const { return particles_.size(); }
  float playbackTime() const { return cycleTime_; }  // seconds into the current cycle

  // Live particles in world space; valid until the next simulation step.
  const KeptVector<Particle>& particles() const { return particles_; }

  // Advances by `dt` seconds (the simulation calls this; tests may too).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct State {
    glm::vec3 velocity;  // world units per second
    float age;           // seconds
    float lifetime;      // seconds
    float size;          // start size
  };
  void EmitOne();
  float Draw(const FloatRange& range);
  float Random01();
  void FinishIfDone();

  KeptVector<Particle> particles_;  // parallel to states_
  KeptVector<State> states_;
  float cycleTime_ = 0;  // seconds
  float emitDebt_ = 0;   // fractional particles owed to rateOverTime
  uint64_t rng_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool finished_ = false;  // stopAction already carried out
};

class ParticleSimulation : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::Particles;
  explicit ParticleSimulation(Scene& scene) : scene_(scene) {}
  void OnPhase(ScenePhase phase) override;
  const KeptVector<ParticleSystem*>& systems() const { return systems_; }  // enabled, in enabling order

 private:
  friend class ParticleSystem;
  Scene& scene_;
  KeptVector<ParticleSystem*> systems_;   // registered in OnEnable, removed in OnDisable
  KeptVector<Ref<ParticleSystem>> walk_;  // this frame's systems (stop actions may change the list)
};

}  // namespace platform
