/*
 * Routes every kind of feedback through Play, which tests the flag held in memory, so a pulse
 * never reads the preference store.
 */
#include "services/HapticsManager.h"

#include "platform/haptics.h"
#include "platform/prefs.h"

namespace oreworks {
namespace {
constexpr const char* kHapticsKey = "haptics_enabled";
}

void HapticsManager::Awake() {
  Singleton::Awake();
  ReadStoredChoice();
}

// Any stored value other than 1 counts as off, not just 0.
void HapticsManager::ReadStoredChoice() { hapticsEnabled = prefs().GetInt(kHapticsKey, 1) == 1; }

void HapticsManager::HapticsEnabled(bool value) {
  if (value == hapticsEnabled) return;
  hapticsEnabled = value;
  prefs().SetInt(kHapticsKey, value ? 1 : 0);
}

void HapticsManager::ButtonFeedback() { Play(); }
void HapticsManager::ImpactFeedback(ImpactFeedbackType /*type*/) { Play(); }
void HapticsManager::DefaultFeedback() { Play(); }

void HapticsManager::Play() {
  if (hapticsEnabled) platform::Haptics::PlayMediumImpact();
}

}  // namespace oreworks
