// Screenshots as PNG files: written top row first, read back byte for byte.
#include "render/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

using platform::WritePng;

// Writes a tiny image and decodes it again with stb_image to compare size and bytes, then checks
// that a missing folder and a pixel buffer that is too short are both refused.
TEST(Png, WritesWhatReadsBackTheSame) {
  const int w = 3, h = 2;
  std::vector<uint8_t> rgba;
  // Each pixel differs, the last being (200, 105, 35), so swapped rows, columns or channels would
  // show.
  for (int i = 0; i < w * h; ++i)
    rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(7 * i), 255});
  // The process id keeps test runs at the same time off each other's file.
  const auto file = std::filesystem::temp_directory_path() / ("oreworks-png-" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(WritePng(file, w, h, rgba, &error)) << error;
  int rw = 0, rh = 0, channels = 0;
  unsigned char* back = stbi_load(file.c_str(), &rw, &rh, &channels, 4);
  ASSERT_TRUE(back);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(std::vector<uint8_t>(back, back + rgba.size()), rgba);
  stbi_image_free(back);
  std::filesystem::remove(file);
}

TEST(Png, RefusesWhatItCannotWriteAndSaysWhere) {
  std::string error;
  EXPECT_FALSE(WritePng("/nonexistent-folder/shot.png", 1, 1, {0, 0, 0, 255}, &error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
  EXPECT_FALSE(WritePng("/tmp/unused.png", 2, 2, {0, 0, 0, 255}, &error)) << "4 pixels promised, 1 given";
}
