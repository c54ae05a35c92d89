#pragma once
// Pulse: a button that waits for the player (LEVEL UP!) breathes: while
// active its scale swings between 1 and 1 + amplitude, `perSecond` times a
// second on the frame clock. Switched off (hidden), it is back at scale 1.
#include "platform/object.h"
#include "platform/scene.h"

namespace oreworks {

class Pulse : public platform::Component {
 public:
  float amplitude = 0.08f;
  float perSecond = 1.4f;

  void OnEnable() override;   // starts from scale 1
  void OnDisable() override;  // back to scale 1
  void Update() override;

  float Scale() const;  // the scale shown now

 private:
  float age_ = 0;
};

}  // namespace oreworks
