#pragma once
// What an impact feedback is for. All kinds play the same pulse today.

namespace oreworks {

enum class ImpactFeedbackType {
  Default = 0,
  Mining = 1,    // every mining hit
  Building = 2,  // the scale animation of a construction step
};

}  // namespace oreworks
