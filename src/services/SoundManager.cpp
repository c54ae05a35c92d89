/*
 * Loads the stored sound choice, hands it to the current audio as its mute state, and feeds that
 * audio elapsed time and a listener pose in LateUpdate. The play calls look up the current audio
 * themselves, so they need no instance.
 */
#include "services/SoundManager.h"

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/prefs.h"

namespace oreworks {

void SoundManager::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;  // a copy: the held manager keeps the switch
  soundEnabled = prefs().GetInt(kPrefKey, 1) == 1;
  Apply();
}

void SoundManager::SoundEnabled(bool value) {
  if (value == soundEnabled) return;
  soundEnabled = value;
  prefs().SetInt(kPrefKey, value ? 1 : 0);
  Apply();
}

void SoundManager::Apply() const {
  if (platform::Audio* audio = platform::Audio::Current()) audio->SetMuted(!soundEnabled);
}

void SoundManager::Play(std::string_view name) {
  if (platform::Audio* audio = platform::Audio::Current()) audio->Play(name);
}

void SoundManager::PlayAt(std::string_view name, const glm::vec3& position) {
  if (platform::Audio* audio = platform::Audio::Current()) audio->Play(name, {position});
}

void SoundManager::LateUpdate() {
  platform::Audio* audio = platform::Audio::Current();
  if (!audio) return;
  // Comes before the camera lookup, so the audio's clock advances even in a scene without a main
  // camera; the listener is then left as it was.
  audio->Update(time().unscaledDeltaTime);
  if (const platform::Camera* camera = platform::Camera::main(scene())) {
    const platform::Transform& t = camera->transform();
    audio->SetListener(t.position(), t.forward(), t.up());
  }
}

}  // namespace oreworks
