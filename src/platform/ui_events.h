#pragma once
// UI input: Selectable, Button, InputField and the EventSystem that routes
// the pointer and typing to them.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/ui_graphics.h"

namespace platform {

class Canvas;
class CanvasGroup;
class CanvasScaler;
class Graphic;
class ILayoutController;
class ILayoutElement;
class RectMask2D;
class Selectable;
class UIBehaviour;
class RectTransform;
class UISystem;
class EventSystem;
class WorldText;

// ----------------------------------------------------------- selectables --
struct ColorBlock {
  glm::vec4 normalColor{1, 1, 1, 1};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

// Base of Button and InputField: interactable state and colour tint.
class Selectable : public UIBehaviour {
 public:
  enum class Transition { None, ColorTint };
  bool interactable = true;  // the component's own switch
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // tinted; defaults to the Graphic on this object at Awake

  // Own switch, active and enabled, and every CanvasGroup above interactable.
  bool IsInteractable() const;
  bool isPressed() const;  // the pointer went down on this and is still held

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EventSystem;
  friend class UISystem;
  void ApplyTint() const;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  // A press and a release both on this interactable button click it. A
  // release elsewhere, or a press that began on something else, clicks nothing.
  Event<> onClick;
  // Clicks from code (as if tapped) when interactable.
  void Press();
};

// A one-line text box. A click focuses it (the window shows the keyboard
// while EventSystem::WantsTextInput()); typed text is appended, Backspace
// deletes the last character, Enter or a press elsewhere ends editing.
class InputField : public Selectable {
 public:
  Ref<Text> textComponent;                   // shows the text (with a caret while focused)
  Ref<Graphic> placeholder;                  // shown while the text is empty
  int characterLimit = 0;                    // code points; 0 = none
  Event<const std::string&> onValueChanged;  // after each change of the text
  Event<const std::string&> onEndEdit;       // when editing ends (Enter, focus lost)

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);  // raises onValueChanged when it changes
  void SetTextWithoutNotify(std::string_view text);
  bool isFocused() const { return focused_; }
  void ActivateInputField();    // focus
  void DeactivateInputField();  // end editing (raises onEndEdit when it was focused)

  void OnDisable() override;
  void LateUpdate() override;  // keeps the shown text, caret and placeholder current

 private:
  friend class EventSystem;
  void Type(const std::vector<unsigned>& codepoints, bool backspace);
  void Refresh();
  std::string text_;
  std::string shown_;
  bool focused_ = false;
};

// ------------------------------------------------------------ event system --
// One element under a screen point.
struct RaycastResult {
  GameObject* gameObject = nullptr;  // the element's object (its layer decides filters); read at once
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // root canvas
  glm::vec2 screenPosition{0, 0};
  int sortingOrder = 0;  // of the root canvas
  int depth = 0;         // draw index within its canvas (higher is on top)
};

// Where a raycast looks; one record can be reused for many queries.
struct PointerEventData {
  explicit PointerEventData(EventSystem* system = nullptr);
  Ref<EventSystem> eventSystem;
  glm::vec2 position{0, 0};  // screen pixels
  void Reset() { position = {0, 0}; }
};

// Reads the pointer each frame and routes it to the UI. The scene should
// hold one (the last enabled one is current).
//
// | frame event      | effect                                                         |
// |------------------|----------------------------------------------------------------|
// | pointer down     | the top element under the pointer takes the press: the nearest |
// |                  | Selectable on it or above it is pressed if interactable; an    |
// |                  | element without one (a panel, a popup backdrop) swallows it.   |
// |                  | A focused input field that is not pressed loses focus.         |
// | pointer up       | the pressed Selectable, if it is again the target under the    |
// |                  | pointer and still interactable, is clicked (Button.onClick,    |
// |                  | InputField focus). The press ends either way.                  |
// | text / keys      | go to the focused input field.                                 |
// A tap that a Selectable refuses (pressed and released on it while it is not
// interactable) raises onRefused; every click of a button also raises
// onButtonClicked, after the button's own listeners. Feedback (sound)
// listens to these two.
class EventSystem : public Component {
 public:
  // The current event system of the scene: the one enabled last among those
  // still enabled; null when there is none.
  static EventSystem* current(Scene& scene);

  // Every UI element under the point, top first: root canvases from the
  // highest sorting order, inside a canvas from the last drawn. `out` is
  // cleared first and never shrinks, so a reused buffer allocates nothing.
  // Graphics with raycastTarget off, under a group that does not block
  // raycasts, outside an enclosing RectMask2D, inactive or disabled are
  // skipped; world-space canvases are not raycast.
  void RaycastAll(const PointerEventData& data, KeptVector<RaycastResult>& out) const;
  void RaycastAll(glm::vec2 screenPoint, KeptVector<RaycastResult>& out) const;
  // Whether any element under the point lies on a layer of `layers`. No allocation.
  bool IsPointOverUI(glm::vec2 screenPoint, LayerMask layers = LayerMask::Everything()) const;
  // The same for this frame's pointer position.
  bool IsPointerOverGameObject() const;

  Event<Button&> onButtonClicked;  // after the button's own onClick
  Event<Selectable&> onRefused;    // a tap on a Selectable that is not interactable

  Selectable* pressed() const { return pressed_.Get(); }
  InputField* focusedField() const { return focused_.Get(); }
  GameObject* currentSelectedGameObject() const;  // the focused field's object
  bool WantsTextInput() const { return focused_.Get() != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  friend class InputField;
  void Process(Input& input);
  Selectable* TargetAt(glm::vec2 p) const;
  Ref<Selectable> pressed_;
  Ref<Selectable> refused_;  // pressed while not interactable; refuses the tap if released on it
  Ref<InputField> focused_;
  mutable KeptVector<RaycastResult> scratch_;
  uint64_t enabledAt_ = 0;
};

}  // namespace platform
