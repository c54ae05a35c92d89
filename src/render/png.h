#pragma once
// Writes RGBA8 images as PNG files (screenshots).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// `rgba` holds width × height × 4 bytes, top row first. False with `error`
// naming the file when it cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace platform
