#pragma once
// PopupController<T>: the shared base of the popups shown over the HUD (the
// level-up, settings and storage popups). T is the concrete popup itself:
// `class LevelUpPopup : public PopupController<LevelUpPopup>`.
//
// Each popup type has one registered instance (Instance()); a second popup of
// the same type destroys its own object at creation. A popup is never
// deactivated: hidden means its overlay group is transparent and lets the
// pointer through.
//
// | state   | overlay alpha   | takes input    | how it is entered                       |
// |---------|-----------------|----------------|-----------------------------------------|
// | hidden  | 0               | no             | creation (instant, no hooks or events)  |
// | showing | fading to 1     | yes            | Show(): OnWillShow, onShow at once      |
// | shown   | 1               | yes            | end of the fade: OnDidShow              |
// | hiding  | fading to 0     | no             | Hide(): OnWillHide at once              |
// | hidden  | 0               | no             | end of the fade: OnDidHide, onHide      |
// "Takes input" is the overlay group's interactable and blocksRaycasts: a
// popup stops taking taps the moment it begins to hide, so a second tap
// during the fade can neither press its buttons again nor be swallowed by
// its backdrop. IsHiding() tells purchases to refuse meanwhile.
// An animated show or hide plays "popup_open" or "popup_close" as it begins.
// Show(true) / Hide(true) jump to the end state without hooks, events or sound.
// The fade takes kFadeDuration seconds of tween clock (so it runs at the game
// speed) with the tween library's default ease. Requests are neither queued
// nor cancelled: each starts its own fade at once, and every fade that
// completes runs its end hook; only the newest request sets whether the
// popup takes input.
//
// Main thread only.
#include <cstdint>

#include "economy/EventLink.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/SoundManager.h"

namespace oreworks {

template <class T>
class PopupController : public platform::Component {
 public:
  static constexpr float kFadeDuration = 0.6f;  // tween-clock seconds of a show or hide fade

  // The registered popup of type T, or null (none yet, or it was destroyed).
  // Keep the pointer only for the current call.
  static T* Instance() { return instance_.Get(); }

  // --- configuration (scene; both required) ---
  platform::Ref<platform::CanvasGroup> overlay;  // root group: alpha faded, blocks the pointer while shown
  platform::Ref<platform::Button> closeButton;   // hides the popup when clicked

  platform::Event<> onShow;  // a show begins (not raised by an instant show)
  platform::Event<> onHide;  // a hide has finished its fade (not raised by an instant hide)

  void Show() { Toggle(true, false); }
  void Show(bool instant) { Toggle(true, instant); }
  void Hide() { Toggle(false, false); }
  void Hide(bool instant) { Toggle(false, instant); }
  // From the start of an animated hide until its fade ends or a show begins.
  bool IsHiding() const { return hiding_; }
  // See the table above.
  void Toggle(bool visible, bool instant) {
    platform::CanvasGroup* group = overlay.Get();
    if (!group) return;
    const float alpha = visible ? 1.f : 0.f;
    ++request_;
    hiding_ = !visible && !instant;
    TakeInput(*group, visible);
    if (instant) {
      group->alpha = alpha;
      return;
    }
    SoundManager::Play(visible ? "popup_open" : "popup_close");
    if (visible) {
      OnWillShow();
      onShow.Invoke();
    } else {
      OnWillHide();
    }
    // The fade dies with the overlay or with this popup, so its callback
    // never reaches a destroyed popup. The request and the direction share
    // one word, so the callback fits in the function's own room (no heap).
    platform::Tweens::To(*group, &platform::CanvasGroup::alpha, alpha, kFadeDuration)
        .SetLink(&gameObject())
        .OnComplete([this, fade = request_ << 1 | uint64_t(visible)] { OnFadeComplete(fade & 1, fade >> 1); });
  }

  // Registers as Instance and starts hidden; a duplicate destroys its object.
  void Awake() override {
    Component::Awake();
    if (T* registered = Instance(); registered && registered != this) {
      duplicate_ = true;
      scene().Destroy(&gameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
    Toggle(false, true);
  }
  void OnEnable() override {
    Component::OnEnable();
    if (duplicate_) return;
    if (platform::Button* button = closeButton.Get())
      closeLink_.Connect(*button, button->onClick, [this] { OnCloseButtonClicked(); });
  }
  void OnDisable() override {
    Component::OnDisable();
    closeLink_.Disconnect();
  }

  virtual void OnCloseButtonClicked() { Hide(); }
  // Hooks of an animated show or hide; they do nothing here.
  virtual void OnWillShow() {}
  virtual void OnDidShow() {}
  virtual void OnWillHide() {}
  virtual void OnDidHide() {}

 private:
  static void TakeInput(platform::CanvasGroup& group, bool take) {
    group.interactable = take;
    group.blocksRaycasts = take;
  }
  void OnFadeComplete(bool shown, uint64_t request) {
    if (shown) {
      OnDidShow();
      return;
    }
    if (request == request_) hiding_ = false;
    OnDidHide();
    onHide.Invoke();
  }

  // Never cleared: it reads null by itself once the popup is destroyed, so a
  // popup of a newly loaded scene registers again.
  static inline platform::Ref<T> instance_;
  IdleFramework::EventLink<> closeLink_;
  bool duplicate_ = false;  // a second popup of this type; its object goes at the end of the frame
  bool hiding_ = false;     // an animated hide is under way
  uint64_t request_ = 0;    // show and hide requests so far; a fade knows whether it is the newest
};

}  // namespace oreworks
