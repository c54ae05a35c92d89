#pragma once
// Random ids for saved entities.
#include <string>

namespace oreworks {

// A new random (version 4) GUID in its 36-character lower-case text form,
// e.g. "3f2504e0-4f89-41d3-9a0c-0305e82c3301". Any thread.
std::string NewGuid();

}  // namespace oreworks
