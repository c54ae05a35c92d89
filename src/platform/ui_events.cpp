// Selectables (buttons, input fields) and the event system that routes the
// pointer and the keyboard to them.
#include <cmath>

#include "platform/ui.h"

namespace platform {

// ------------------------------------------------------------- selectable --

bool Selectable::IsInteractable() const {
  if (!interactable || IsDestroying() || !isActiveAndEnabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // Starts at the object itself, so a group beside the Selectable counts too. An ancestor
    // without a RectTransform or an active group is stepped over, and the walk goes on to the
    // root.
    const RectTransform* rt = RectTransform::Find(t->gameObject());
    const CanvasGroup* group = rt ? rt->parts().group : nullptr;
    if (!group || !group->enabled() || group->IsDestroying()) continue;
    if (!group->interactable) return false;
    // Tested after the group's own switch: a group that ignores its parents still blocks when it
    // is not interactable itself.
    if (group->ignoreParentGroups) break;
  }
  return true;
}

bool Selectable::isPressed() const { return pressed_; }

void Selectable::Awake() {
  UIBehaviour::Awake();
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  UIBehaviour::OnEnable();
  scene().GetSystem<UISystem>().AddSelectable(this);
}

void Selectable::OnDisable() {
  UIBehaviour::OnDisable();
  pressed_ = false;
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveSelectable(this);
  // Back to white, so a graphic that stays visible doesn't keep the pressed or disabled tint.
  if (Graphic* g = targetGraphic.Get()) g->SetTint({1, 1, 1, 1});
}

void Selectable::ApplyTint() const {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  if (transition != Transition::ColorTint) {
    g->SetTint({1, 1, 1, 1});
    return;
  }
  // Not interactable wins over pressed. The multiplier scales alpha as well: with 2, the default
  // disabled colour (0.78, 0.78, 0.78, 0.5) becomes 1.56 and 1.0, clamped to opaque white.
  const glm::vec4 c = !IsInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
  g->SetTint(glm::clamp(c * colors.colorMultiplier, glm::vec4(0), glm::vec4(1)));
}

// Raises only the button's own onClick; the event system's onButtonClicked comes from Process
// alone.
void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

// ------------------------------------------------------------ input field --

namespace {
size_t CodepointCount(std::string_view s) {
  size_t n = 0;
  // DecodeUtf8 moves pos past the code point it reads, which is what ends this loop.
  for (size_t pos = 0; pos < s.size(); ++n) DecodeUtf8(s, pos);
  return n;
}

// The first `limit` code points of s (all of it when limit <= 0).
std::string_view Limited(std::string_view s, int limit) {
  if (limit <= 0) return s;
  size_t pos = 0;
  for (int n = 0; n < limit && pos < s.size(); ++n) DecodeUtf8(s, pos);
  // pos is a byte offset on a code point boundary, so no character is split: limit 1 on a two-byte
  // letter followed by "a" keeps 2 bytes.
  return s.substr(0, pos);
}
}  // namespace

void InputField::SetText(std::string_view text) {
  // Cut before comparing, so only a change that survives the limit is reported: with limit 3 and
  // "abc" held, setting "abcd" raises nothing.
  text = Limited(text, characterLimit);
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  text = Limited(text, characterLimit);
  text_.assign(text.data(), text.size());
  Refresh();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  if (EventSystem* es = EventSystem::current(scene())) {
    // The old field ends its edit, running its onEndEdit listeners, before the event system points
    // at this one.
    if (InputField* other = es->focused_.Get(); other && other != this) other->DeactivateInputField();
    es->focused_ = this;
  }
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before onEndEdit is raised, so a listener that calls this again returns at the guard
  // above.
  focused_ = false;
  if (EventSystem* es = EventSystem::current(scene()); es && es->focused_.Get() == this) es->focused_ = nullptr;
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::LateUpdate() { Refresh(); }

void InputField::Type(const std::vector<unsigned>& codepoints, bool backspace) {
  bool changed = false;
  if (backspace && !text_.empty()) {
    // Backspace applies before the typed characters and removes all bytes of one code point. In a
    // full field, a backspace and a letter in the same frame therefore replace the last character.
    text_.resize(text_.size() - LastCodepointLength(text_));
    changed = true;
  }
  size_t count = characterLimit > 0 ? CodepointCount(text_) : 0;
  for (unsigned cp : codepoints) {
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters are keys, not text
    if (characterLimit > 0 && count >= size_t(characterLimit)) break;
    AppendUtf8(text_, cp);
    ++count;
    changed = true;
  }
  // At most one onValueChanged per call, however many characters arrived.
  if (!changed) return;
  Refresh();
  onValueChanged.Invoke(text_);
}

// Shows the text with a caret that blinks twice a second while focused.
void InputField::Refresh() {
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && !focused_);
  Text* label = textComponent.Get();
  if (!label) return;
  shown_.assign(text_);
  // Uses the real-time clock: at 12.3 s the remainder is 0.3 and the caret shows, at 12.7 s it is
  // hidden. The caret goes into shown_ only, so listeners and the limit never see it.
  const bool caretOn = focused_ && std::fmod(time().realtimeSinceStartup, 1.0) < 0.5;
  if (caretOn) shown_.push_back('|');
  label->SetText(shown_);
}

// ------------------------------------------------------------ event system --

PointerEventData::PointerEventData(EventSystem* system) : eventSystem(system) {}

EventSystem* EventSystem::current(Scene& scene) { return scene.GetSystem<UISystem>().CurrentEventSystem(); }

void EventSystem::OnEnable() { scene().GetSystem<UISystem>().AddEventSystem(this); }

void EventSystem::OnDisable() {
  if (Selectable* s = pressed_.Get()) s->pressed_ = false;
  pressed_ = nullptr;
  refused_ = nullptr;
  if (InputField* f = focused_.Get()) f->DeactivateInputField();
  // DeactivateInputField clears the reference of the scene's current event system, which need not
  // be this one.
  focused_ = nullptr;
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveEventSystem(this);
}

void EventSystem::RaycastAll(const PointerEventData& data, KeptVector<RaycastResult>& out) const {
  RaycastAll(data.position, out);
}

void EventSystem::RaycastAll(glm::vec2 screenPoint, KeptVector<RaycastResult>& out) const {
  scene().GetSystem<UISystem>().RaycastAll(screenPoint, out);
}

bool EventSystem::IsPointOverUI(glm::vec2 screenPoint, LayerMask layers) const {
  // scratch_ is shared with TargetAt, so each call overwrites the results of the last.
  RaycastAll(screenPoint, scratch_);
  for (const RaycastResult& r : scratch_)
    if (layers.Contains(r.gameObject->layer())) return true;
  return false;
}

bool EventSystem::IsPointerOverGameObject() const { return IsPointOverUI(scene().input().PointerPosition()); }

GameObject* EventSystem::currentSelectedGameObject() const {
  InputField* f = focused_.Get();
  return f ? &f->gameObject() : nullptr;
}

// The Selectable that a press at `p` reaches: the nearest one on the top
// element or above it. An element with none above it swallows the press.
Selectable* EventSystem::TargetAt(glm::vec2 p) const {
  RaycastAll(p, scratch_);
  if (scratch_.empty()) return nullptr;
  // Only the top element is followed upwards; what lies beneath it is never tried.
  for (const Transform* t = &scratch_.front().gameObject->transform(); t; t = t->parent()) {
    const RectTransform* rt = RectTransform::Find(t->gameObject());
    Selectable* s = rt ? rt->parts().selectable : nullptr;
    // Disabled Selectables are passed over, but one that is merely not interactable is returned,
    // so that Process can record the refusal.
    if (s && !s->IsDestroying() && s->isActiveAndEnabled()) return s;
  }
  return nullptr;
}

// Runs press, release, then keys, so a press and release within one frame still click, and a field
// focused by that click receives the same frame's typing.
void EventSystem::Process(Input& input) {
  const glm::vec2 p = input.PointerPosition();
  if (input.GetPointerDown()) {
    if (Selectable* old = pressed_.Get()) old->pressed_ = false;
    Selectable* target = TargetAt(p);
    const bool usable = target && target->IsInteractable();
    pressed_ = usable ? target : nullptr;
    refused_ = target && !usable ? target : nullptr;
    if (Selectable* s = pressed_.Get()) s->pressed_ = true;
    // A press on the focused field itself keeps its focus.
    if (InputField* f = focused_.Get(); f && f != target) f->DeactivateInputField();
  }
  if (input.GetPointerUp()) {
    Selectable* s = pressed_.Get();
    // The press is ended before any listener runs, so a click handler already sees nothing
    // pressed.
    pressed_ = nullptr;
    if (s) s->pressed_ = false;
    Selectable* refused = refused_.Get();
    refused_ = nullptr;
    Selectable* released = s || refused ? TargetAt(p) : nullptr;
    if (s && s == released && s->IsInteractable()) {
      if (auto* button = dynamic_cast<Button*>(s)) {
        // An onClick listener may destroy the button; the Ref then yields null and onButtonClicked
        // is skipped.
        const Ref<Button> clicked(button);
        button->onClick.Invoke();
        if (Button* b = clicked.Get()) onButtonClicked.Invoke(*b);
      } else if (auto* field = dynamic_cast<InputField*>(s)) {
        field->ActivateInputField();
      }
    }
    // A press sets either pressed_ or refused_, never both, so no click listener has run above
    // when this applies. A target that became interactable while held gets neither event.
    if (refused && refused == released && !refused->IsInteractable()) onRefused.Invoke(*refused);
  }
  InputField* field = focused_.Get();
  if (!field) return;
  if (!field->IsInteractable()) {
    field->DeactivateInputField();
    return;
  }
  field->Type(input.TextTyped(), input.GetKeyDown(Key::Backspace));
  // Handled after Type, so characters typed in the same frame as Enter are part of the text given
  // to onEndEdit.
  if (input.GetKeyDown(Key::Enter)) field->DeactivateInputField();
}

}  // namespace platform
