/*
 * Encodes an RGBA8 image with stb and streams the bytes to a file, reporting a failure from any
 * step as one error text.
 */
#include "render/png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
void AppendToFile(void* context, void* data, int size) {
  auto* state = static_cast<std::pair<std::FILE*, bool>*>(context);
  // The flag is only ever cleared, so one short write fails the whole image even if later chunks
  // succeed.
  if (std::fwrite(data, 1, size_t(size), state->first) != size_t(size)) state->second = false;
}
}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + file.string() + ": " + why;
    return false;
  };
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return fail("no image");
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  std::pair<std::FILE*, bool> state{f, true};
  const int encoded = stbi_write_png_to_func(AppendToFile, &state, width, height, 4, rgba.data(), width * 4);
  // Closing flushes buffered bytes, so a write error may show up only here.
  const bool closed = std::fclose(f) == 0;
  if (!encoded || !state.second || !closed) return fail("write failed");
  return true;
}

}  // namespace platform
