#pragma once
// OpenAL Soft's file-writing backend for tests: no sound card needed. The
// library reads its configuration once per process, at the first device
// opened, so WaveCapture::Get() must come before any audio is opened; every
// device opened afterwards writes (and overwrites) the same file, complete
// once the device is closed. ConfigFor() gives the same configuration to a
// child program through ALSOFT_CONF.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// What a device wrote: 16-bit samples, interleaved.
struct WaveFile {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  double Seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
  size_t Frame(double seconds) const {
    return std::min(samples.size() / size_t(std::max(channels, 1)), size_t(std::max(0.0, seconds) * rate));
  }
  // Largest magnitude in [from, to) seconds; `channel` -1: all channels.
  int Peak(double from, double to, int channel = -1) const {
    int peak = 0;
    for (size_t f = Frame(from); f < Frame(to); ++f)
      for (int c = 0; c < channels; ++c)
        if (channel < 0 || c == channel)
          peak = std::max(peak, std::abs(int(samples[f * size_t(channels) + size_t(c)])));
    return peak;
  }
  double Energy(double from, double to, int channel = -1) const {
    double sum = 0;
    for (size_t f = Frame(from); f < Frame(to); ++f)
      for (int c = 0; c < channels; ++c)
        if (channel < 0 || c == channel)
          sum += double(samples[f * size_t(channels) + size_t(c)]) * samples[f * size_t(channels) + size_t(c)];
    return sum;
  }
  // The first moment after `from` seconds where a sample exceeds `threshold`; -1: never.
  double Onset(int threshold, double from = 0) const {
    for (size_t f = Frame(from); f < samples.size() / size_t(std::max(channels, 1)); ++f)
      for (int c = 0; c < channels; ++c)
        if (std::abs(int(samples[f * size_t(channels) + size_t(c)])) > threshold) return double(f) / rate;
    return -1;
  }
};

// Reads a RIFF/WAVE file of 16-bit PCM (plain or extensible format); false when it is not one.
inline bool ReadWave(const std::filesystem::path& file, WaveFile& out) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
    return false;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    if (!std::memcmp(bytes.data() + at, "fmt ", 4) && body + 16 <= bytes.size()) {
      out.channels = u16(body + 2);
      out.rate = int(u32(body + 4));
      if (u16(body + 14) != 16) return false;
      haveFormat = true;
    } else if (!std::memcmp(bytes.data() + at, "data", 4) && haveFormat) {
      const size_t n = std::min<size_t>(size, bytes.size() - body) / 2;
      out.samples.resize(n);
      std::memcpy(out.samples.data(), bytes.data() + body, n * 2);
      return out.channels > 0 && out.rate > 0;
    }
    at = body + size + (size & 1);
  }
  return false;
}

class WaveCapture {
 public:
  // The process's capture, set up on first use.
  static WaveCapture& Get() {
    static WaveCapture capture;
    return capture;
  }
  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& config() const { return config_; }

  // A configuration writing to `file`, for a child program.
  static void WriteConfig(const std::filesystem::path& config, const std::filesystem::path& file) {
    std::ofstream out(config);
    out << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\ndither = false\n"
        << "[wave]\nfile = " << file.string() << "\n";
  }

  bool Read(WaveFile& out) const { return ReadWave(file_, out); }

 private:
  WaveCapture() {
    dir_ = std::filesystem::temp_directory_path() / ("oreworks-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "out.wav";
    config_ = dir_ / "alsoft.conf";
    WriteConfig(config_, file_);
    setenv("ALSOFT_CONF", config_.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  ~WaveCapture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_, file_, config_;
};

}  // namespace testing_support
