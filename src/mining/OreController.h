#pragma once
// OreController: one ore piece, a small dynamic body thrown out of a mine
// that carries an amount of the ore's currency until a collector pulls it in.
//
// Life of a piece:
// | moment                       | what happens                                            |
// |------------------------------|---------------------------------------------------------|
// | Awake (creation)             | the own collider becomes collectCollider, switched off  |
// | collectDelay s later (frame  | collectCollider on again: a collector around it hears   |
// | clock)                       | an enter now                                            |
// | two physics steps later       | not noticed nor reserved: the nearest active            |
// |                              | collector's onCollectOre is raised for it, so it flies  |
// |                              | in from wherever it landed                              |
// | Collect(target)              | collected; flies to target in 0.3 s (InQuad, tween      |
// |                              | clock); the caller attaches payment and destruction     |
// | destroyed by the collector   | its body and colliders leave the physics world          |
//
// Template (content): the root carries this component, the Rigidbody, the
// "Ore"-tagged collider the collectors notice and one child per ore type
// named "Coal", "Copper", "Iron" (only the current one active). Trap: the
// collect collider is off during the delay, so a piece that must land on the
// floor meanwhile needs a further solid collider (on a child, so that it is
// part of the same body but not the one that is switched).
#include "mining/OreType.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace IdleFramework {
class CurrencyController;
}

namespace oreworks {

class OreCollectorController;

class OreController : public platform::Component {
 public:
  static constexpr float kCollectDuration = 0.3f;  // tween-clock seconds of the flight to a collector

  // --- configuration (set by the mine that spawns the piece) ---
  platform::Ref<IdleFramework::CurrencyController> currency;  // credited on collection
  float ammount = 0;                                          // amount of `currency` the piece carries
  float collectDelay = 1.0f;  // frame-clock seconds after creation before a collector can notice it
  bool reserved = false;      // a worker pulls this piece itself: no other collector is sent for it
  bool noticed = false;       // a collector's volume reported it (set by OreCollectorController)

  // --- run-time ---
  platform::Ref<platform::Collider> collectCollider;  // own collider, found in Awake; off during the delay

  oreworks::OreType OreType() const { return oreType; }
  // A different value shows that ore: every direct child is deactivated,
  // then the child named after the type is activated. The same value
  // changes nothing, so the template's own visual stays.
  void OreType(oreworks::OreType type);
  bool Collected() const { return collected; }  // set by the first Collect, never cleared

  // Starts the flight to `target` and returns its tween: each update moves
  // the piece from where it is toward the target's current position by the
  // eased fraction t (0 -> 1 over kCollectDuration, InQuad), so it arrives
  // exactly. The caller attaches arrival (pay, destroy) with OnComplete. A
  // piece already collected returns the null tween. The tween dies with the
  // piece; a target destroyed mid-flight leaves the piece where it got to.
  platform::Tween Collect(platform::Transform& target);

  void Awake() override;  // takes and switches off the collect collider

 private:
  platform::Routine EnableCollectColliderLater();
  OreCollectorController* NearestCollector();
  void ShowVisual();

  oreworks::OreType oreType = oreworks::OreType::Coal;  // the template's visual until written otherwise
  bool collected = false;
};

}  // namespace oreworks
