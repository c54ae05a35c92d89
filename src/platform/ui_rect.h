#pragma once
// UI rectangles and canvases: the screen, Rect, RectTransform, the UIBehaviour
// base, Canvas, CanvasScaler, CanvasGroup and RectMask2D. The coordinate
// conventions and the touch-target rule are described in ui.h.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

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

constexpr float kMinTouchTargetDp = 48;  // least hit size of a button or input field, in dp

// ---------------------------------------------------------------- screen --
// The drawable area of one scene's window. The window writes it every frame
// (drawable size, not window size, on high-DPI screens); headless runs keep
// the reference phone.
struct Screen {
  int width = 1080;   // pixels
  int height = 1920;  // pixels
  float dpi = 420;    // pixels per inch
  // What a notch, rounded corners or the system's bars cover, in pixels in
  // from each edge. Screen-space canvases lay out inside the rest, so the
  // HUD stays readable and reachable; the 3D view still fills the screen.
  struct Insets {
    float left = 0, right = 0, top = 0, bottom = 0;
  } safeInsets{};

  float DpToPixels(float dp) const { return dp * dpi / 160.f; }
  float PixelsToDp(float px) const { return px * 160.f / dpi; }
  glm::vec2 size() const { return {float(width), float(height)}; }
  glm::vec2 SafeMin() const { return {safeInsets.left, safeInsets.bottom}; }  // pixels, origin bottom left
  glm::vec2 SafeSize() const;                                                 // pixels, at least 1 × 1

  static Screen& Of(Scene& scene);  // the scene's screen (lives in its UISystem)
};

// ------------------------------------------------------------------ rect --
struct Rect {
  float x = 0, y = 0;  // min corner
  float width = 0, height = 0;

  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// Which RectTransform values a layout component drives (a record for
// inspection; the values stay writable).
enum DrivenTransformProperties : uint32_t {
  kDrivenNone = 0,
  kDrivenAnchoredPositionX = 1 << 0,
  kDrivenAnchoredPositionY = 1 << 1,
  kDrivenAnchorMinX = 1 << 2,
  kDrivenAnchorMinY = 1 << 3,
  kDrivenAnchorMaxX = 1 << 4,
  kDrivenAnchorMaxY = 1 << 5,
  kDrivenSizeDeltaX = 1 << 6,
  kDrivenSizeDeltaY = 1 << 7,
  kDrivenPivotX = 1 << 8,
  kDrivenPivotY = 1 << 9,
};

// --------------------------------------------------------- RectTransform --
class RectTransform final : public Component {
 public:
  // Awakes before game components so that element positions are placed
  // (world position = screen pixels) when their creation hooks read them.
  static constexpr int kExecutionOrder = -3000;
  void Awake() override;

  // The RectTransform of an object, added when it has none.
  static RectTransform& Of(GameObject& object);

  glm::vec2 anchorMin() const { return anchorMin_; }  // fraction of the parent rect (0..1)
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }          // fraction of the own rect (0..1)
  glm::vec2 sizeDelta() const { return sizeDelta_; }  // size minus the anchors' span, units
  glm::vec2 anchoredPosition() const;                 // pivot relative to the anchor reference point, units
  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 v);  // keeps the anchored position (the rect moves about the new pivot)
  void SetSizeDelta(glm::vec2 v);
  void SetAnchoredPosition(glm::vec2 v);
  // Sets the size along one axis to `size` units, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to the parent's corners with the given insets (units).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The rect in local units, relative to the pivot: x = -pivot.x × width.
  Rect rect() const;
  glm::vec2 size() const { return rect().size(); }
  // The four corners in world space (screen pixels under an overlay canvas):
  // bottom-left, bottom-right, top-right, top-left.
  void GetWorldCorners(glm::vec3 out[4]) const;
  // Axis-aligned bounds of the world corners (screen pixels under an overlay canvas).
  Rect ScreenRect() const;

  RectTransform* parentRect() const;  // RectTransform of the parent object, if any
  Canvas* canvas() const;             // the root canvas this element is drawn on, if any

  uint32_t drivenProperties() const { return driven_; }

  // The UI components registered on this object (see UIBehaviour), for the
  // canvas' walks. Pointers stay valid while registered.
  struct Parts {
    KeptVector<UIBehaviour*> behaviours;  // every registered one, in registration order
    KeptVector<Graphic*> graphics;
    struct Element {
      UIBehaviour* owner;
      ILayoutElement* element;
    };
    struct Controller {
      UIBehaviour* owner;
      ILayoutController* controller;
      bool self;   // an ILayoutSelfController
      bool group;  // an ILayoutGroup
    };
    KeptVector<Element> layoutElements;
    KeptVector<Controller> layoutControllers;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    Selectable* selectable = nullptr;
  };
  const Parts& parts() const { return parts_; }
  void AddPart(UIBehaviour* part);
  void RemovePart(UIBehaviour* part);
  // The RectTransform of an object, or null; cheaper than GetComponent.
  static RectTransform* Find(const GameObject& object);

  // Brings the Transform's local position in line with the anchored position
  // (taking over a move of the Transform first). Every reader calls it; the
  // UI system calls it top-down below every rect that changed.
  void Sync() const;
  // Sync of the whole chain from the root canvas down (root placed for the
  // current screen); returns this rect. World queries use it.
  Rect SyncChain() const;

  // Tells the frame's layout pass that something this rect's layout depends
  // on changed (a text, a sprite, a group's spacing): the layout root above it
  // is rebuilt. The rect's own setters, its children coming and going, an
  // active or enabled change and the settings of the UI components (see
  // LayoutInput) call it; a component of the game's own whose reported sizes
  // change calls it (or LayoutRebuilder::MarkLayoutForRebuild).
  void MarkLayoutDirty() { MarkDirty(kLayoutDirty); }
  // Rects computed on this thread so far (every rect() and layout step
  // counts one per element); the layout pass reports its share.
  static uint64_t RectsComputed();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

 private:
  friend class Canvas;
  friend class UISystem;
  friend class DrivenRectTransformTracker;
  // kLayoutDirty: rebuild the layout root above this rect. kGeometryDirty:
  // the rect itself may have moved or resized, so its subtree is synced and
  // told of size changes.
  enum DirtyBits : uint8_t { kLayoutDirty = 1, kGeometryDirty = 2 };
  void MarkDirty(uint8_t bits);
  glm::vec2 AnchorReference(const Rect& parent) const;
  Rect ComputeRect(const Rect* parent) const;
  Rect ParentRectOrEmpty() const;
  void SyncWith(const Rect* parent) const;

  glm::vec2 anchorMin_{0.5f, 0.5f};
  glm::vec2 anchorMax_{0.5f, 0.5f};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 sizeDelta_{100, 100};
  mutable glm::vec2 anchoredPosition_{0, 0};
  mutable glm::vec2 writtenLocal_{0, 0};  // local position xy as last written by Sync
  mutable bool synced_ = false;
  mutable glm::vec2 lastSize_{-1, -1};  // for dimension-change hooks
  uint32_t driven_ = 0;
  UISystem* ui_ = nullptr;    // from Awake to OnDestroy: where dirty rects are queued
  uint8_t dirty_ = 0;         // DirtyBits not yet served by the layout pass
  bool queued_ = false;       // in the UI system's dirty list
  bool quietResize_ = false;  // resized by its own elements' rebuild: no layout follows
  uint32_t walked_ = 0;       // the last layout round that synced this rect
  Parts parts_;
};

// Records which properties of which rects a component drives. Clear before
// driving again (the layout contract does so in every input pass).
class DrivenRectTransformTracker {
 public:
  void Add(const Component* driver, RectTransform* rect, uint32_t properties);
  void Clear();

 private:
  std::vector<Ref<RectTransform>> rects_;
};

// ------------------------------------------------------------ UIBehaviour --
// Base of every UI component, the layout elements and groups of the game
// included: at Awake it registers with its object's RectTransform, which is
// how the canvas finds graphics, groups, buttons and layout parts without
// searching components every frame. Overrides of Awake and OnDestroy call
// the base first. Destroy a RectTransform only with its object.
//
// Enabling or disabling one marks its rect's layout dirty; overrides of
// OnEnable and OnDisable call the base too.
class UIBehaviour : public Component {
 public:
  RectTransform& rectTransform() const;  // added on first use if the object has none
  // Called (during the frame's UI pass) when this object's rect changed size.
  virtual void OnRectTransformDimensionsChange() {}
  // Marks the rect this component registered with for a layout rebuild
  // (nothing before Awake: a new rect is laid out anyway).
  void SetLayoutDirty();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Ref<RectTransform> registeredWith_;
};

// A setting of a UI component that feeds the layout (a text's font size, an
// image's sprite, a group's spacing). It reads like the plain value; giving
// it a different value marks the owner's rect for a layout rebuild, so the
// frame's layout pass revisits only what changed. Members of a compound
// value are read through ->, and the whole value is assigned at once
// (`group->m_Padding = {10, 10, 10, 10}`).
template <class T>
class LayoutInput {
 public:
  LayoutInput(UIBehaviour* owner, T value) : owner_(owner), value_(value) {}
  LayoutInput(const LayoutInput&) = delete;
  LayoutInput& operator=(const LayoutInput& other) { return *this = other.value_; }
  LayoutInput& operator=(const T& value) {
    if (value_ == value) return *this;
    value_ = value;
    owner_->SetLayoutDirty();
    return *this;
  }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

 private:
  UIBehaviour* owner_;
  T value_;
};

// ---------------------------------------------------------------- canvas --
enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a UI tree. A canvas under another canvas is part of the outer
// one (its own sorting order and render mode are not used). Root canvases
// draw in ascending sortingOrder, ties in hierarchy order; inside a canvas
// elements draw parent first, then children in sibling order. World-space
// canvases are drawn with the camera, are not raycast and do not clip.
class Canvas : public UIBehaviour {
 public:
  // Awakes before the RectTransforms so that they see their root canvas.
  static constexpr int kExecutionOrder = -3100;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  bool isRootCanvas() const;
  // Canvas units → screen pixels (overlay; 1 for world space).
  float scaleFactor() const;
  // dp → canvas units on the current screen (see the dp rule above).
  float DpToUnits(float dp) const;
  // World space: the canvas is `units` big and spans `worldSize` world units
  // (sets the rect size and the Transform scale).
  void SetWorldSize(glm::vec2 units, glm::vec2 worldSize);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  friend class RectTransform;
  void ApplyScreen(const Screen& screen);   // overlay: size, place and scale the root
  float ScreenScale(const Screen& screen);  // the scaler's scale for the screen, 1 without one
  float scale_ = 1;
  uint64_t registration_ = 0;
  // The scaler on this object, looked up again only after the hierarchy
  // changed (a component made or destroyed), and the last scale it gave
  // with what that was computed from.
  struct ScaleInputs {
    const CanvasScaler* scaler = nullptr;
    bool enabled = false;
    int mode = 0, match = 0, width = 0, height = 0;
    glm::vec2 reference{0, 0};
    float matchWidthOrHeight = 0, scaleFactor = 0;
    bool operator==(const ScaleInputs&) const = default;
  };
  uint64_t scalerFoundAt_ = 0;  // Scene::HierarchyVersion + 1 of the look-up; 0: none yet
  Ref<CanvasScaler> scaler_;
  ScaleInputs scaledFrom_;
  bool scaled_ = false;
  float screenScale_ = 1;
};

// Scales a screen-space canvas with the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  // ScaleWithScreenSize: how the two ratios screen / reference become one.
  enum class ScreenMatchMode {
    MatchWidthOrHeight,  // blended by matchWidthOrHeight
    Expand,              // the smaller ratio: the whole reference area stays on screen
    Shrink,              // the larger ratio: the reference area fills the screen
  };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  glm::vec2 referenceResolution{1080, 1920};  // pixels
  float matchWidthOrHeight = 0;               // 0 follows the width, 1 the height, between: geometric blend
  float scaleFactor = 1;                      // ConstantPixelSize only

  // ScaleWithScreenSize: 2^lerp(log2(w / refW), log2(h / refH), match).
  static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
  float ComputeScale(const Screen& screen) const;
};

// Multiplies alpha down the tree and gates interaction of everything under it.
class CanvasGroup : public UIBehaviour {
 public:
  float alpha = 1;                  // 0..1, multiplies with every group above
  bool interactable = true;         // false disables every Selectable under it
  bool blocksRaycasts = true;       // false lets the pointer through everything under it
  bool ignoreParentGroups = false;  // groups above no longer count (alpha, interactable, blocksRaycasts)
};

// Clips its children (not itself) to its rect, axis-aligned on screen.
class RectMask2D : public UIBehaviour {};

namespace RectTransformUtility {
// The screen point in `rect`'s local space (relative to its pivot), for
// overlay canvases; false when the rect is degenerate (zero scale).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint);
}  // namespace RectTransformUtility

}  // namespace platform
