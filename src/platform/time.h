#pragma once
// The engine clock of one scene. The game never changes the engine's time
// scale; game speed acts on tweens and on the game's own multipliers.

namespace platform {

struct Time {
  float deltaTime = 0;              // seconds of this frame (inside FixedUpdate: the fixed step)
  float unscaledDeltaTime = 0;      // seconds of this frame, always the frame's own
  float fixedDeltaTime = 0.02f;     // seconds of one physics step
  double time = 0;                  // frame clock: seconds since start, this frame's time included
  double fixedTime = 0;             // seconds of physics steps run so far
  double realtimeSinceStartup = 0;  // real (wall) seconds since the scene began
  long frameCount = 0;              // frames stepped so far (1 during the first frame)
  bool inFixedStep = false;         // true while FixedUpdate and the physics step run
};

}  // namespace platform
