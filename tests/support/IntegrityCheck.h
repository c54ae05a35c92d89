#pragma once
// SQLite's own verdict on a preference file: "ok" for a sound database,
// else its first complaint, or "cannot open".
#include <filesystem>
#include <string>

namespace testing_support {

std::string IntegrityCheck(const std::filesystem::path& file);

}  // namespace testing_support
