// The sound bank's file format and the synthesizer that renders its sounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "platform/audio.h"
#include "platform/resources.h"

namespace platform {

namespace {

// A refused value: where it sits in the document and why.
struct BankError : std::runtime_error {
  // The base class keeps just the reason; the path travels beside it so that ReadBank can print
  // both after the source name.
  BankError(const std::string& path, const std::string& reason) : std::runtime_error(reason), path(path) {}
  std::string path;
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Reads the members of one JSON object, refusing members it was not asked
// about (a misspelt parameter would otherwise be ignored in silence).
class Members {
 public:
  // Holds a reference to the JSON object, which must outlive this reader.
  Members(const Json& json, std::string path) : json_(json), path_(std::move(path)) {
    if (!json_.is_object()) throw BankError(path_, "expected an object");
  }
  // After the last read: refuses every member that was not asked for.
  void Done() const {
    // Compares against the keys passed to Get so far, so a call before the last read would refuse
    // members that are valid.
    for (auto it = json_.begin(); it != json_.end(); ++it)
      if (std::find(read_.begin(), read_.end(), it.key()) == read_.end())
        throw BankError(path_ + "/" + it.key(), "unknown parameter");
  }

  // The key is noted even when it is absent. An explicit JSON null comes back as a non-null
  // pointer, so the typed readers refuse it instead of using the default.
  const Json* Get(const char* key) {
    read_.push_back(key);
    auto it = json_.find(key);
    return it == json_.end() ? nullptr : &*it;
  }
  // The default is returned without a range check. The negated comparison also refuses NaN, for
  // which both tests are false.
  float Float(const char* key, float def, float min, float max) {
    const Json* v = Get(key);
    if (!v) return def;
    if (!v->is_number()) throw BankError(path_ + "/" + key, "expected a number");
    const double d = v->get<double>();
    if (!(d >= min && d <= max))
      throw BankError(path_ + "/" + key, "expected a number from " + Number(min) + " to " + Number(max));
    return float(d);
  }
  int Int(const char* key, int def, int min, int max) {
    const Json* v = Get(key);
    if (!v) return def;
    // The type test comes first, so the conversions run on whole numbers alone; 4.0 is stored as a
    // floating-point value and refused.
    if (!v->is_number_integer() || v->get<long long>() < min || v->get<long long>() > max)
      throw BankError(path_ + "/" + key, "expected a whole number from " + Number(min) + " to " + Number(max));
    return int(v->get<long long>());
  }
  bool Bool(const char* key, bool def) {
    const Json* v = Get(key);
    if (!v) return def;
    if (!v->is_boolean()) throw BankError(path_ + "/" + key, "expected true or false");
    return v->get<bool>();
  }

 private:
  const Json& json_;
  std::string path_;
  std::vector<std::string> read_;
};

// The limits hold per value, not per sound: a layer may start at 30 s and last another 30 s, which
// makes a sound of 60 s.
constexpr float kMaxFrequency = 20000;
constexpr float kMaxSeconds = 30;

// A missing member means a sine. Names must match exactly, and a value that is not a string falls
// through to the same error as an unknown name.
Waveform ReadWave(const Json* v, const std::string& path) {
  if (!v) return Waveform::Sine;
  static constexpr std::pair<const char*, Waveform> kNames[] = {{"sine", Waveform::Sine},
                                                                {"square", Waveform::Square},
                                                                {"triangle", Waveform::Triangle},
                                                                {"saw", Waveform::Saw},
                                                                {"noise", Waveform::Noise}};
  if (v->is_string())
    for (const auto& [name, wave] : kNames)
      if (v->get<std::string>() == name) return wave;
  throw BankError(path + "/wave", "expected one of sine, square, triangle, saw, noise");
}

// Ranges are checked one value at a time. Attack, decay and release may add up to more than the
// duration, since Envelope shrinks them to fit.
SoundLayer ReadLayer(const Json& json, const std::string& path) {
  Members m(json, path);
  SoundLayer l;
  l.wave = ReadWave(m.Get("wave"), path);
  l.start = m.Float("start", 0, 0, kMaxSeconds);
  l.duration = m.Float("duration", l.duration, 0.001f, kMaxSeconds);
  // The lower limit of 1 keeps the ratio of end to start frequency in RenderLayer finite.
  l.frequency = m.Float("freq", l.frequency, 1, kMaxFrequency);
  l.frequencyEnd = m.Float("freqEnd", 0, 0, kMaxFrequency);
  l.attack = m.Float("attack", l.attack, 0, kMaxSeconds);
  l.decay = m.Float("decay", l.decay, 0, kMaxSeconds);
  l.sustain = m.Float("sustain", l.sustain, 0, 1);
  l.release = m.Float("release", l.release, 0, kMaxSeconds);
  l.noise = m.Float("noise", 0, 0, 1);
  l.duty = m.Float("duty", l.duty, 0.01f, 0.99f);
  l.lowpass = m.Float("lowpass", 0, 0, kMaxFrequency);
  l.highpass = m.Float("highpass", 0, 0, kMaxFrequency);
  l.tremoloRate = m.Float("tremoloRate", 0, 0, 50);
  l.tremoloDepth = m.Float("tremoloDepth", 0, 0, 1);
  l.gain = m.Float("gain", 1, 0, 4);
  m.Done();
  return l;
}

std::vector<SoundLayer> ReadLayers(const Json& json, const std::string& path) {
  if (!json.is_array() || json.empty()) throw BankError(path, "expected a list of one or more layers");
  std::vector<SoundLayer> layers;
  for (size_t i = 0; i < json.size(); ++i) layers.push_back(ReadLayer(json[i], path + "/" + std::to_string(i)));
  return layers;
}

SoundDef ReadSound(const std::string& name, const Json& json, const std::string& path) {
  Members m(json, path);
  SoundDef s;
  s.name = name;
  s.gain = m.Float("gain", 1, 0, 1);
  s.pitchVariation = m.Float("pitchVariation", 0, 0, 0.5f);
  s.voices = m.Int("voices", s.voices, 1, 32);
  s.world = m.Bool("world", false);
  s.loop = m.Bool("loop", false);
  s.refDistance = m.Float("refDistance", s.refDistance, 0.1f, 1000);
  s.maxDistance = m.Float("maxDistance", s.maxDistance, 0.1f, 10000);
  // The defaults take part as well: a sound that sets just refDistance to 50 keeps maxDistance at
  // 40 and is refused here, whether or not it is a world sound.
  if (s.maxDistance <= s.refDistance) throw BankError(path + "/maxDistance", "must be greater than refDistance");
  s.minInterval = m.Float("minInterval", 0, 0, 10);
  if (const Json* combo = m.Get("combo")) {
    Members c(*combo, path + "/combo");
    s.comboWindow = c.Float("window", 0, 0, 10);
    s.comboStep = c.Float("step", 0, 0, 12);
    s.comboMax = c.Int("max", 0, 0, 48);
    c.Done();
  }
  const Json* layers = m.Get("layers");
  const Json* variants = m.Get("variants");
  // Equal flags mean that both members are present or both are missing; exactly one must be given.
  if (bool(layers) == bool(variants)) throw BankError(path, "needs either \"layers\" or \"variants\"");
  if (layers) {
    // A plain "layers" list is stored as a single variant, so the renderer has one shape to deal
    // with.
    s.variants.push_back(ReadLayers(*layers, path + "/layers"));
  } else {
    if (!variants->is_array() || variants->empty())
      throw BankError(path + "/variants", "expected a list of one or more variants");
    for (size_t i = 0; i < variants->size(); ++i) {
      const std::string at = path + "/variants/" + std::to_string(i);
      Members v((*variants)[i], at);
      const Json* list = v.Get("layers");
      if (!list) throw BankError(at, "missing member \"layers\"");
      v.Done();
      s.variants.push_back(ReadLayers(*list, at + "/layers"));
    }
  }
  m.Done();
  return s;
}

// ---------------------------------------------------------------- synthesis --

// A biquad filter (the usual low- and high-pass of the audio cookbook, Q 0.707).
class Biquad {
 public:
  // The cut-off is held below 0.45 of the sample rate, short of the half where the formulas break
  // down: 20000 Hz at a rate of 44100 becomes 19845. A cut-off of 0 still gives finite
  // coefficients, and RenderLayer then leaves the filter out.
  Biquad(float cutoff, int rate, bool highpass) {
    const double w = 2 * std::numbers::pi * std::min(double(cutoff), 0.45 * rate) / rate;
    const double alpha = std::sin(w) / (2 * 0.7071);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double k = highpass ? (1 + c) / 2 : (1 - c) / 2;
    b0_ = k / a0;
    b1_ = (highpass ? -2 * k : 2 * k) / a0;
    b2_ = k / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  // Each call advances the filter's memory by one sample, so samples must arrive in order and a
  // layer needs its own instance.
  float operator()(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return float(y);
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack, decay, sustain and release over `duration`; a release or attack
// longer than the layer is shortened to fit.
float Envelope(const SoundLayer& l, float t) {
  // All three phases shrink by the same factor. The default layer asks for 0.005 + 0.05 + 0.05 =
  // 0.105 s within 0.1 s, so each is scaled by about 0.952.
  const float total = l.attack + l.decay + l.release;
  const float fit = total > l.duration ? l.duration / total : 1;
  const float a = l.attack * fit, d = l.decay * fit, r = l.release * fit;
  // The level before any release. A phase of length zero fails its test, which also avoids
  // dividing by that zero.
  auto held = [&](float at) {
    if (at < a) return at / a;
    if (at < a + d) return 1 - (1 - l.sustain) * (at - a) / d;
    return l.sustain;
  };
  const float releaseAt = l.duration - r;
  if (t < releaseAt || r <= 0) return held(t);
  // The release starts from the level reached at that moment, even in mid-attack, so there is no
  // jump. From a sustain of 0.5, halfway through the release gives 0.25.
  return held(releaseAt) * std::max(0.f, (l.duration - t) / r);
}

// Adds one layer into `out` from sample `first`, over `count` samples. A
// looping sound holds its layers at full level: the tremolo shapes it.
void RenderLayer(const SoundLayer& l, std::vector<float>& out, size_t first, size_t count, int rate, bool hold,
                 uint32_t seed) {
  Biquad low(l.lowpass, rate, false), high(l.highpass, rate, true);
  // Taken from the sample count, not from l.duration, because a loop renders its layers up to the
  // end of the buffer and the sweep has to span that.
  const double duration = double(count) / rate;
  // Logarithm of the frequency ratio: from 440 to 880 Hz it is 0.693, and halfway through
  // exp(0.693 * 0.5) gives about 622 Hz.
  const double sweep = l.frequencyEnd > 0 ? std::log(double(l.frequencyEnd) / l.frequency) : 0;
  double phase = 0;
  uint32_t noise = seed * 2654435761u + 1;
  // The second bound is needed because start and length are rounded separately, so a layer can
  // reach one sample past the mix.
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = double(i) / rate;
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 give 0 up to just under 2, shifted to the range -1 to just
    // under 1.
    const float white = float(noise >> 8) / float(1 << 23) - 1;
    float tone = 0;
    const float p = float(phase);
    switch (l.wave) {
      case Waveform::Sine:
        tone = float(std::sin(2 * std::numbers::pi * phase));
        break;
      case Waveform::Square:
        tone = p < l.duty ? 1.f : -1.f;
        break;
      case Waveform::Triangle:
        tone = 4 * std::fabs(p - 0.5f) - 1;
        break;
      case Waveform::Saw:
        tone = 2 * p - 1;
        break;
      case Waveform::Noise:
        tone = white;
        break;
    }
    // With Waveform::Noise both terms are the same white sample, so the noise share changes
    // nothing there.
    float s = tone * (1 - l.noise) + white * l.noise;
    if (l.lowpass > 0) s = low(s);
    if (l.highpass > 0) s = high(s);
    const float level = hold ? 1 : Envelope(l, float(t));
    // Starts at full level and dips to 1 - tremoloDepth in mid-swell. At a rate of 0 the cosine
    // stays 1 and the level is untouched.
    const float swell = 1 - l.tremoloDepth * 0.5f * (1 - float(std::cos(2 * std::numbers::pi * l.tremoloRate * t)));
    out[first + i] += s * level * swell * l.gain;
    // The phase is accumulated step by step instead of computed as frequency times time, which
    // keeps the wave continuous while the pitch moves.
    const double f = l.frequency * std::exp(sweep * std::min(1.0, t / duration));
    phase += f / rate;
    // Wrapping to 0..1 is what the square, triangle and saw formulas rely on.
    phase -= std::floor(phase);
  }
}

}  // namespace

// The pointer leads into `sounds` and is valid until that vector changes.
const SoundDef* SoundBank::Find(std::string_view name) const {
  for (const SoundDef& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

std::optional<SoundBank> ReadBank(const Json& json, std::string_view sourceName, std::string* error) {
  try {
    SoundBank bank;
    Members root(json, "");
    const Json* sounds = root.Get("sounds");
    if (!sounds) throw BankError("", "missing member \"sounds\"");
    if (!sounds->is_object() || sounds->empty()) throw BankError("/sounds", "expected a map of one or more sounds");
    root.Done();
    // The order of this walk fixes the position of each sound in the bank, which is what a SoundId
    // refers to.
    for (auto it = sounds->begin(); it != sounds->end(); ++it)
      bank.sounds.push_back(ReadSound(it.key(), it.value(), "/sounds/" + it.key()));
    return bank;
  } catch (const BankError& e) {
    // An error at the root has an empty path and is shown as "/". A bad gain reads like
    // "sounds.json: /sounds/step/gain: expected a number from 0 to 1".
    if (error) *error = std::string(sourceName) + ": " + (e.path.empty() ? "/" : e.path) + ": " + e.what();
    return std::nullopt;
  }
}

}  // namespace

std::optional<SoundBank> ParseSoundBank(std::string_view text, std::string_view sourceName, std::string* error) {
  std::optional<Json> json = Resources::ParseJson(text, sourceName, error);
  if (!json) return std::nullopt;
  return ReadBank(*json, sourceName, error);
}

std::optional<SoundBank> LoadSoundBank(std::string* error) {
  std::optional<Json> json = Resources::LoadJson("sounds", error);
  if (!json) return std::nullopt;
  return ReadBank(*json, (Resources::AssetDir() / "sounds.json").string(), error);
}

// An unknown variant or a rate of zero or less gives an empty result. The sound's own gain is not
// applied to the samples.
std::vector<int16_t> RenderSound(const SoundDef& sound, size_t variant, int sampleRate) {
  if (variant >= sound.variants.size() || sampleRate <= 0) return {};
  const std::vector<SoundLayer>& layers = sound.variants[variant];
  float length = 0;
  for (const SoundLayer& l : layers) length = std::max(length, l.start + l.duration);
  const size_t samples = size_t(std::ceil(double(length) * sampleRate));
  // A loop renders a little past its end and folds that tail over its start,
  // so the seam cannot be heard.
  const size_t fade = sound.loop ? std::min(samples / 4, size_t(sampleRate / 4)) : 0;
  // The extra tail is a quarter of the loop, at most a quarter second: a 2 s loop at 44100 has
  // 88200 samples and a tail of 11025.
  std::vector<float> mix(samples + fade, 0.f);
  for (size_t i = 0; i < layers.size(); ++i) {
    // A copy, because the tremolo rate may be adjusted: 0.7 swells per second over a 3 s loop is
    // 2.1, rounded to 2, which gives 0.667 per second.
    SoundLayer l = layers[i];
    // A loop's swells fit the loop a whole number of times.
    if (sound.loop && l.tremoloRate > 0) l.tremoloRate = std::max(1.f, std::round(l.tremoloRate * length)) / length;
    const size_t first = size_t(std::lround(double(l.start) * sampleRate));
    // In a loop the layer runs to the end of the tail, whatever its duration. The min keeps the
    // unsigned subtraction from wrapping when the start rounds past the end.
    const size_t count =
        sound.loop ? mix.size() - std::min(first, mix.size()) : size_t(std::ceil(double(l.duration) * sampleRate));
    // The seed depends on layer and variant, so their noise differs while repeated renders stay
    // identical.
    RenderLayer(l, mix, first, count, sampleRate, sound.loop, uint32_t(i * 7919 + variant * 104729 + 1));
  }
  // Sample 0 becomes the first tail sample, the natural successor of the loop's last one; the
  // weight then moves linearly back to the original start.
  for (size_t i = 0; i < fade; ++i) {
    const float w = float(i) / float(fade);
    mix[i] = mix[i] * w + mix[samples + i] * (1 - w);
  }
  mix.resize(samples);
  float peak = 0;
  for (float s : mix) peak = std::max(peak, std::fabs(s));
  // Scales down only, so quiet sounds keep their level. Two layers that add up to a peak of 2 are
  // multiplied by 0.475, which also keeps the conversion to 16 bits in range.
  const float scale = peak > 0.95f ? 0.95f / peak : 1.f;
  std::vector<int16_t> out(samples);
  for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::lround(mix[i] * scale * 32767));
  return out;
}

}  // namespace platform
