#pragma once
// TriggerShapeController: the visual ring of a sphere trigger zone, which
// grows to maxScale while the player is inside and shrinks to minScale when
// they leave. The ring's uniform scale is tweened over 0.3 s (the tweening
// library's default ease); leaving mid-tween tweens back from wherever it got.
// Between the player's comings and goings it sleeps (Component::Sleep).
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace oreworks {

class TriggerShapeController : public platform::Component {
 public:
  static constexpr float kScaleDuration = 0.3f;  // seconds of a ring tween

  // --- configuration (scene) ---
  float radius = 1.0f;                       // world units; applied to the trigger sphere when the world is authored
  float minScale = 0;                        // ring scale while the player is outside
  float maxScale = 1.0f;                     // ring scale while the player is inside
  platform::Ref<platform::GameObject> ring;  // the scaled ring; may be absent
  platform::Ref<platform::SphereCollider> collider;  // the zone's trigger sphere

  // --- state ---
  bool inside = false;  // the player is inside
  bool _inside = true;  // what the ring shows; starts opposite to inside so creation snaps it

  void Awake() override;   // immediate update: the ring snaps to minScale
  void Update() override;  // tweens the ring when inside changed
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 private:
  void UpdateShape(bool immediate);
  platform::Tween scaleTween_;  // the ring's running scale tween, if any
};

}  // namespace oreworks
