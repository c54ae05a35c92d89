#pragma once
// StateDigest: what a play session has reached, as named values and one
// hash over them: every currency, the level, the XP, every tile, every
// upgrade, every construction site (paid so far, standing or not), every
// storage (ore held) and every worker (its state, ore carried). Two runs
// that reach the same digest reached the same game. A replay compares its
// digest with the recording's every simulated second.
#include <cstdint>
#include <memory>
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

// Reads the digest of the scene's game as it stands (after a frame), once.
StateDigest DigestOf(platform::Scene& scene);

// Takes the digest of one scene again and again, cheaply (a recording or a
// replay does so every simulated second). The components it reads are found
// by one walk of the hierarchy and kept as Refs until the hierarchy changes
// (Scene::HierarchyVersion) or one of them is gone; a number that did not
// change since the last digest is not formatted again. Once the scene's
// objects stop changing, Take allocates nothing.
class StateDigester {
 public:
  StateDigester();
  ~StateDigester();
  StateDigester(const StateDigester&) = delete;
  StateDigester& operator=(const StateDigester&) = delete;
  // The digest as the scene stands; valid until the next Take.
  const StateDigest& Take(platform::Scene& scene);
  long walks() const { return walks_; }  // subtrees walked so far

 private:
  struct Kept;
  bool Current(const platform::Scene& scene) const;
  void Collect(platform::Scene& scene, bool takeOver);
  std::unique_ptr<Kept> kept_;
  StateDigest digest_;
  long walks_ = 0;
};
// Rebuilds a digest from its recorded values (the hash is recomputed).
StateDigest DigestFrom(std::vector<std::pair<std::string, std::string>> values);

}  // namespace oreworks::app
