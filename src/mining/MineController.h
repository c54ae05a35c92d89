#pragma once
// MineController: a rock formation on a tile that gives one kind of ore. The
// player's mining tool and hired workers hit it; each hit knocks a share of
// its rock pieces off and throws out ore pieces. After `hits` hits it is
// exhausted, vanishes and grows back after `respawnTime`.
//
// The live mine is an instance of the template chosen by `oreType`, built
// under `content`. Its rock pieces are the descendants on the "Rock" layer;
// the parts that block the player carry an OreColliderController.
//
// States:
// | state     | currentHits      | mine (instance) | interactable | regrowth clock                  |
// |-----------|------------------|-----------------|--------------|---------------------------------|
// | fresh     | hits             | live            | yes          | stopped                         |
// | damaged   | 0 < .. < hits    | live            | yes          | runs only with exactly 1 hit    |
// |           |                  |                 |              | left and nobody hitting         |
// | exhausted | 0                | none            | no           | stopped; a new instance pops up |
// |           |                  |                 |              | respawnTime s after exhaustion  |
// The regrowth clock (respawnTimer) restarts at 0 after every hit and when
// the interaction ends with hits left; it stops (-1) when an interaction
// begins. With one hit left, respawnTime seconds on it regrow the mine to
// full at once (the old instance is destroyed, the new one pops up).
//
// Clocks: the regrowth clock and the wait after exhaustion count the
// engine's frame clock; the pop-up and rock tweens run on the tween clock
// (at the game speed).
//
// Physics: at the first hit of an instance each rock piece gets a kinematic
// Rigidbody and a convex MeshCollider of its own mesh; a knocked-off piece
// turns dynamic and falls, shrinks and is destroyed (its body with it).
#include <functional>
#include <string_view>
#include <vector>

#include "interaction/InteractionController.h"
#include "mining/MineEvent.h"
#include "mining/MineSettings.h"
#include "mining/OreType.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace IdleFramework {
class CurrencyController;
class ModifierController;
}  // namespace IdleFramework

namespace oreworks {

class OreColliderController;
class OreController;
class TileFeatureController;

class MineController : public InteractionController, public MineSettings {
 public:
  using CollectCallback = std::function<void(OreController&)>;

  static constexpr int kMaxOrePiecesPerHit = 30;       // pieces one hit throws out at most
  static constexpr float kSpawnOvershootScale = 1.3f;  // pop-up: scale 0 -> 1.3 ...
  static constexpr float kSpawnGrowDuration = 0.6f;    // ... over 0.6 s,
  static constexpr float kSpawnSettleDuration = 0.3f;  // then -> 1 over 0.3 s (tween clock)
  static constexpr float kOreSpawnHeight = 1;          // world units above the mine where ore appears
  static constexpr float kOreImpulse = 10;             // newton-seconds, straight up
  static constexpr float kFxHeight = 2;                // world units above the mine for miningFX
  static constexpr float kRockShrinkDelay = 0.8f;      // tween-clock seconds before a fallen rock shrinks
  static constexpr float kRockShrinkDuration = 0.8f;   // tween-clock seconds of the shrink to 0
  static constexpr float kRockDestroyDelay = 1;        // frame-clock seconds after the shrink until removal
  static constexpr float kRestingSpeed = 0.1f;         // world units per second: a fallen rock below it lies still
  static constexpr float kRestingTurn = 0.5f;          // radians per second, likewise

  // --- configuration (scene) ---
  // hits, quantityPerHit, ammountPerRock, xpPerHit and respawnTime: MineSettings.
  platform::Ref<IdleFramework::CurrencyController> currency;  // the ore's currency
  oreworks::OreType oreType = oreworks::OreType::Coal;
  // Parent of the live instance.
  platform::Ref<platform::GameObject> content;
  // The instance builders, one per ore type, each named (Prefab::name) after
  // its type ("Coal", "Copper", "Iron"); the scene's inactive template
  // children of `content`.
  std::vector<platform::Prefab> templates;
  platform::Prefab oreTemplate;  // one ore piece (an OreController with a Rigidbody)
  platform::Prefab miningFX;     // effect spawned at each mining action, without parent; removes itself
  MineEvent onMine;              // after each mining action

  // --- run-time ---
  int currentHits = 0;                                              // hits left on the live instance
  platform::Prefab mineTemplate;                                    // the template of oreType, chosen in Awake
  platform::Ref<platform::GameObject> mine;                         // the live instance; null while exhausted
  platform::KeptVector<platform::Ref<platform::GameObject>> rocks;  // standing rock pieces, highest first
  int rocksPerHit = 0;                                              // rock pieces knocked off per hit
  platform::Ref<TileFeatureController> feature;                     // the tile feature on this object, found in Awake
  float respawnTimer = -1;                                          // seconds on the regrowth clock; negative: stopped

  // --- properties ---
  int CurrentHits() const { return currentHits; }
  IdleFramework::CurrencyController* Currency() const;  // the ore's currency, or null
  bool IsInteractable() const override { return currentHits > 0; }
  // Standing in reach is enough: a mine that grows back under a standing
  // player is mined again without leaving the zone.
  bool ResumesWhileStaying() const override { return true; }
  // The tile feature's Unlocked: the tile or tiles under the mine are unlocked.
  bool Unlocked() const;

  // One mining action with damage `hits` (the hitter's; the field of the
  // same name is the mine's own). `modifier` (may be null) turns
  // quantityPerHit into the ore count per hit (at most kMaxOrePiecesPerHit
  // pieces, which then carry the rest of the ore); `onCollect` (may be empty) is
  // called for each ore piece spawned; `addXp` grants xpPerHit once,
  // whatever the damage. A damage below 0 counts as 0. A mine without hits
  // left ignores it.
  void Mine(int hits, const IdleFramework::ModifierController* modifier, const CollectCallback& onCollect, bool addXp);

  void Awake() override;   // picks the template, finds the feature, spawns at once
  void Update() override;  // the interaction, then the regrowth clock and the wait after exhaustion

  void OnInteractionBegin() override;  // stops the regrowth clock; joins the player's reach list
  void OnInteractionEnd() override;    // hits left: regrowth clock from 0; leaves the reach list

 private:
  static void LeaveWorldIfLyingStill(platform::GameObject& piece);  // a fallen rock, as its shrink begins
  void Spawn(bool animated);
  void Respawn(bool immediate);
  void PrepareRocks();
  void KnockOffRocks(int times);
  void SpawnOre(int count, float ammountEach, const CollectCallback& onCollect);
  const platform::Prefab* FindTemplate(std::string_view name) const;

  float exhaustedTime_ = -1;  // frame-clock seconds since exhaustion; negative: no spawn pending
  // Scratch of Respawn, on the kept heap like `rocks` (a mine first mined or
  // respawned in a frame takes its room there).
  platform::KeptVector<OreColliderController*> markers_;
  platform::KeptVector<platform::Ref<platform::GameObject>> blockers_;
};

}  // namespace oreworks
