#pragma once
// StateDigest: what a play session has reached, as named values and one
// hash over them: every currency, the level, the XP, every tile, every
// upgrade, every construction site (paid so far, standing or not), every
// storage (ore held) and every worker (its state, ore carried). Two runs
// that reach the same digest reached the same game. A replay compares its
// digest with the recording's every simulated second.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Scene;
}

namespace oreworks::app {

struct StateDigest {
  std::vector<std::pair<std::string, std::string>> values;  // name, value as text (floats round-trip)
  uint64_t hash = 0;                                        // FNV-1a over "name=value;" of every entry

  // The first entry whose value differs from `other`'s (or is missing there):
  // "name: recorded X, replayed Y"; empty when the two agree.
  std::string FirstDifference(const StateDigest& recorded) const;
  std::string ToJson() const;  // {"hash":"…","values":{"name":"value",…}} on one line
};

// Reads the digest of the scene's game as it stands (after a frame).
StateDigest DigestOf(platform::Scene& scene);
// The same into `out`, reusing its storage: after the first call on a scene
// whose objects do not change, it allocates nothing.
void DigestInto(platform::Scene& scene, StateDigest& out);
// Rebuilds a digest from its recorded values (the hash is recomputed).
StateDigest DigestFrom(std::vector<std::pair<std::string, std::string>> values);

}  // namespace oreworks::app
