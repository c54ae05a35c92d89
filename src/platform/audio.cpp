// The device side of the audio: OpenAL context, buffers and the source pool.
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log.h"

namespace platform {

namespace {

// Not owned. The destructor clears it if it still points to the instance being destroyed.
Audio* g_current = nullptr;
std::atomic<bool> g_silenceLogged{false};

void LogSilentOnce(const char* why) {
  // The exchange lets only the first caller log, even across threads; later reasons are dropped.
  if (g_silenceLogged.exchange(true)) return;
  Log::Info(std::string("[Audio] ") + why + ": the game runs without sound");
}

ALCdevice* Device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Context(void* p) { return static_cast<ALCcontext*>(p); }

// The game's left-handed world to OpenAL's right-handed one.
void ToAl(const glm::vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

Audio* Audio::Current() { return g_current; }
void Audio::SetCurrent(Audio* audio) { g_current = audio; }

std::unique_ptr<Audio> Audio::Open(SoundBank bank, const Config& config) {
  std::unique_ptr<Audio> audio(new Audio());
  audio->bank_ = std::move(bank);
  // Indexed by SoundId like the bank, one entry for each sound.
  audio->recent_.resize(audio->bank_.sounds.size());
  // Without a device the caller still gets an Audio: Find works, and Play returns an empty handle
  // because device_ is null.
  if (!config.openDevice) {
    LogSilentOnce("No audio device opened (headless)");
    return audio;
  }
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    LogSilentOnce("No audio device found");
    return audio;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    LogSilentOnce("The audio device cannot be used");
    return audio;
  }
  // Set only once the context is current, so the other methods can take a non-null device_ as
  // leave to call OpenAL.
  audio->device_ = device;
  audio->context_ = context;
  // Volume falls in a straight line between the two distances Play sets: with reference 2 and
  // maximum 10, a world sound 6 away plays at half gain.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);

  audio->buffers_.resize(audio->bank_.sounds.size());
  for (size_t s = 0; s < audio->bank_.sounds.size(); ++s) {
    const SoundDef& def = audio->bank_.sounds[s];
    for (size_t v = 0; v < def.variants.size(); ++v) {
      const std::vector<int16_t> samples = RenderSound(def, v, config.sampleRate);
      ALuint buffer = 0;
      alGenBuffers(1, &buffer);
      // OpenAL copies the samples, so the vector may go at the end of the loop body.
      alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
                   config.sampleRate);
      audio->buffers_[s].push_back(buffer);
    }
  }
  // As many sources as the implementation gives, up to the pool size.
  alGetError();
  for (int i = 0; i < config.sources; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    // The first refusal ends the search and the pool is simply smaller.
    if (alGetError() != AL_NO_ERROR) break;
    audio->voices_.push_back(Voice{source});
  }
  if (alGetError() != AL_NO_ERROR || audio->voices_.empty())
    Log::Warning("[Audio] The audio device gave no sources for playing sounds");
  return audio;
}

Audio::~Audio() {
  if (g_current == this) g_current = nullptr;
  if (!context_) return;
  // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
  // source.
  for (const Voice& v : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (const auto& variants : buffers_)
    if (!variants.empty()) alDeleteBuffers(ALsizei(variants.size()), variants.data());
  // The context is released before it is destroyed, and the device is closed last.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Context(context_));
  alcCloseDevice(Device(device_));
}

SoundId Audio::Find(std::string_view name) const {
  for (size_t i = 0; i < bank_.sounds.size(); ++i)
    if (bank_.sounds[i].name == name) return SoundId(i);
  return -1;
}

float Audio::NextRandom() {
  // Xorshift: a state of 0 would stay 0 forever. With a 32-bit state the top 24 bits divided by
  // 2^24 give a value from 0 up to but not including 1, exact in a float.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return float(random_ >> 8) / float(1 << 24);
}

bool Audio::Busy(const Voice& voice) const {
  if (voice.sound < 0) return false;
  // A voice halted by SetPaused stays taken. A one-shot that has ended needs no bookkeeping: its
  // source reports stopped and the voice counts as free.
  if (voice.halted) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

Audio::Voice* Audio::Live(VoiceHandle handle) {
  // Handle indices start at 1, so 0 means no voice.
  if (handle.index == 0 || handle.index > voices_.size()) return nullptr;
  Voice& v = voices_[handle.index - 1];
  // Play raises the generation each time it takes a voice, so a handle to an earlier sound on it
  // no longer matches.
  return v.generation == handle.generation && Busy(v) ? &v : nullptr;
}

const Audio::Voice* Audio::Live(VoiceHandle handle) const { return const_cast<Audio*>(this)->Live(handle); }

// The voice a new play of `sound` takes: its own oldest when the sound is at
// its limit, else a free one, else the oldest one-shot of any sound.
Audio::Voice* Audio::PickVoice(SoundId sound) {
  Voice* oldestOwn = nullptr;
  Voice* oldestAny = nullptr;
  Voice* free = nullptr;
  int own = 0;
  for (Voice& v : voices_) {
    if (!Busy(v)) {
      if (!free) free = &v;
      continue;
    }
    if (v.sound == sound) {
      ++own;
      // started is a running play number, so the smaller one is older.
      if (!oldestOwn || v.started < oldestOwn->started) oldestOwn = &v;
    }
    if (!v.loop && (!oldestAny || v.started < oldestAny->started)) oldestAny = &v;
  }
  // With a limit of 2 and two already playing, the sound replaces its own older voice even if
  // others are free. The result is null when the voices are all held by loops and the sound is
  // below its limit.
  Voice* picked = own >= bank_.sounds[size_t(sound)].voices ? oldestOwn : free ? free : oldestAny;
  if (picked && Busy(*picked)) {
    ++steals_;
    // OpenAL rejects a new buffer on a playing source, so a taken voice is stopped first.
    alSourceStop(picked->source);
  }
  return picked;
}

void Audio::Place(const Voice& voice, const SoundDef& def, const PlayOptions& options) {
  alSourcef(voice.source, AL_GAIN, std::clamp(def.gain * options.gain, 0.f, 1.f));
  ALfloat p[3] = {0, 0, 0};
  // A sound outside the world stays at the origin, which Play makes relative to the listener.
  if (def.world) ToAl(options.position, p);
  alSourcefv(voice.source, AL_POSITION, p);
}

VoiceHandle Audio::Play(SoundId sound, const PlayOptions& options) {
  // A play asked for while muted or paused is dropped, loops included; nothing is queued for
  // later.
  if (sound < 0 || size_t(sound) >= bank_.sounds.size() || !device_ || muted_ || paused_) return {};
  const SoundDef& def = bank_.sounds[size_t(sound)];
  Recent& recent = recent_[size_t(sound)];
  const double since = clock_ - recent.last;
  // A refused play leaves recent.last alone, so rapid requests still get through: with an interval
  // of 0.1 s and requests every 0.04 s, those at 0 and 0.12 play.
  if (since < def.minInterval) return {};
  recent.last = clock_;
  // A variation of 0.1 gives pitches from 0.9 to just under 1.1.
  float pitch = 1 + def.pitchVariation * (2 * NextRandom() - 1);
  if (def.comboWindow > 0) {
    // Each play within the window climbs one step, up to comboMax; a later one starts again at 0.
    // Steps are in semitones: step 3 with comboStep 2 multiplies the pitch by 2^(6/12), about
    // 1.41.
    recent.step = since <= def.comboWindow ? std::min(recent.step + 1, def.comboMax) : 0;
    pitch *= std::exp2(float(recent.step) * def.comboStep / 12);
  }
  Voice* voice = PickVoice(sound);
  if (!voice) return {};
  const std::vector<unsigned>& variants = buffers_[size_t(sound)];
  // With 3 variants, a random 0.7 gives 2.1 and picks index 2; the min keeps a product rounded up
  // to 3 in range.
  const size_t variant = std::min(variants.size() - 1, size_t(NextRandom() * float(variants.size())));
  voice->sound = sound;
  voice->started = ++sequence_;
  voice->loop = def.loop;
  voice->halted = false;
  ++voice->generation;
  const ALuint source = voice->source;
  alSourcei(source, AL_BUFFER, ALint(variants[variant]));
  alSourcei(source, AL_LOOPING, def.loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_PITCH, std::clamp(pitch, 0.5f, 2.f));
  // Sounds outside the world follow the listener, and their rolloff of 0 keeps distance from
  // changing the volume.
  alSourcei(source, AL_SOURCE_RELATIVE, def.world ? AL_FALSE : AL_TRUE);
  alSourcef(source, AL_REFERENCE_DISTANCE, def.refDistance);
  alSourcef(source, AL_MAX_DISTANCE, def.maxDistance);
  alSourcef(source, AL_ROLLOFF_FACTOR, def.world ? 1.f : 0.f);
  Place(*voice, def, options);
  alSourcePlay(source);
  ++plays_;
  return {uint32_t(voice - voices_.data()) + 1, voice->generation};
}

void Audio::Stop(VoiceHandle handle) {
  if (Voice* v = Live(handle)) {
    alSourceStop(v->source);
    v->halted = false;
    // Marks the voice free at once, so the handle is dead from here on.
    v->sound = -1;
  }
}

bool Audio::IsPlaying(VoiceHandle handle) const { return Live(handle) != nullptr; }

void Audio::SetVoice(VoiceHandle handle, const PlayOptions& options) {
  // Changes gain and position only; pitch, variant and looping stay as Play set them. A dead
  // handle is ignored.
  if (Voice* v = Live(handle)) Place(*v, bank_.sounds[size_t(v->sound)], options);
}

void Audio::SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
  if (!device_) return;
  ALfloat p[3], o[6];
  ToAl(position, p);
  // OpenAL takes the orientation as six floats, forward first and then up.
  ToAl(forward, o);
  ToAl(up, o + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, o);
}

void Audio::SetMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (!device_) return;
  // Mutes through the listener, so each voice keeps its own gain for when sound returns.
  alListenerf(AL_GAIN, muted ? 0.f : 1.f);
  if (!muted) return;
  // One-shots end at once; loops keep their place, unheard.
  for (Voice& v : voices_)
    if (!v.loop && Busy(v)) {
      alSourceStop(v.source);
      v.halted = false;
      v.sound = -1;
    }
}

void Audio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!device_) return;
  for (Voice& v : voices_) {
    if (paused) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // Only voices actually playing are halted, so resuming does not restart a one-shot that had
      // already ended.
      if (v.sound < 0 || state != AL_PLAYING) continue;
      alSourcePause(v.source);
      v.halted = true;
    } else if (v.halted) {
      v.halted = false;
      alSourcePlay(v.source);
    }
  }
}

float Audio::Pitch(VoiceHandle handle) const {
  const Voice* v = Live(handle);
  if (!v) return 0;
  ALfloat pitch = 0;
  alGetSourcef(v->source, AL_PITCH, &pitch);
  return pitch;
}

// A negative sound counts the voices of all sounds; paused voices count too.
int Audio::PlayingVoices(SoundId sound) const {
  int n = 0;
  for (const Voice& v : voices_)
    if (Busy(v) && (sound < 0 || v.sound == sound)) ++n;
  return n;
}

}  // namespace platform
