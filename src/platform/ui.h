#pragma once
// The UI canvas: rectangles, images, text, buttons, input fields, canvas
// groups, the event system, automatic layout and the draw data the renderer
// consumes. A retained UI: elements are components on game objects, laid out
// and turned into quads once per frame.
//
// Coordinates
// - Screen pixels, origin bottom-left, y up (the same as Input).
// - Canvas units: a screen-space canvas is screen size / scale factor units
//   big; the CanvasScaler picks the factor from a reference resolution.
// - An element's rect is in its own local units, relative to its pivot.
// - A screen-space (overlay) canvas is placed in world space at the screen:
//   its root sits at (width/2, height/2, 0) with scale = scale factor, so the
//   Transform world position of ANY element under it is its pivot in screen
//   pixels. Tweening an element's Transform position moves it in pixels.
//
// Transform and RectTransform
//   RectTransform is a component beside the object's Transform. The pivot's
//   place in the parent rect is the Transform's local position; the anchored
//   position is that place relative to the anchor reference point (the point
//   between the anchors, weighted by the pivot). The anchored position is the
//   value kept when the parent rect resizes; a move of the Transform itself
//   (a tween, SetParent) is taken over as the new anchored position the next
//   time the rect is read. Local rotation and scale apply as usual (a punch of
//   localScale scales the element and its children about the pivot).
//   A new RectTransform starts at anchored position (0, 0): a local position
//   given to the Transform before the rect is first read is not kept.
//   An object without a RectTransform ends the UI tree: it and its children
//   are neither drawn nor hit.
//
// Touch targets (dp rule)
//   1 dp = dpi / 160 pixels (Screen::DpToPixels). The hit area of a button
//   or input field is at least kMinTouchTargetDp (48 dp, about 9 mm) in both
//   directions, centred on its rect, whatever its drawn size. On the
//   reference phone (1080×1920 at 420 dpi, scale factor 1) 48 dp is 126
//   pixels = 126 canvas units; design buttons at least that big and they
//   stay big enough on any screen whose dpi the window reports
//   (Canvas::DpToUnits converts for the current one).
//
// One frame (ScenePhase)
//   BeginFrame  the current EventSystem reads the pointer: press, click,
//               input-field focus; typing reaches the focused field.
//   Render      layout rebuild (bottom-up sizes, then top-down placement,
//               horizontal before vertical). The draw lists are made when
//               first asked for in a frame (UISystem::DrawLists, which the
//               renderer calls), so headless runs never build them.
// Main thread only.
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
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/text.h"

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

  float DpToPixels(float dp) const { return dp * dpi / 160.f; }
  float PixelsToDp(float px) const { return px * 160.f / dpi; }
  glm::vec2 size() const { return {float(width), float(height)}; }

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
  void Awake() override { SyncChain(); }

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
    std::vector<UIBehaviour*> behaviours;  // every registered one, in registration order
    std::vector<Graphic*> graphics;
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
    std::vector<Element> layoutElements;
    std::vector<Controller> layoutControllers;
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
  // UI system calls it top-down each frame.
  void Sync() const;
  // Sync of the whole chain from the root canvas down (root placed for the
  // current screen); returns this rect. World queries use it.
  Rect SyncChain() const;

 private:
  friend class Canvas;
  friend class UISystem;
  friend class DrivenRectTransformTracker;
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
class UIBehaviour : public Component {
 public:
  RectTransform& rectTransform() const;  // added on first use if the object has none
  // Called (during the frame's UI pass) when this object's rect changed size.
  virtual void OnRectTransformDimensionsChange() {}

  void Awake() override;
  void OnDestroy() override;

 private:
  Ref<RectTransform> registeredWith_;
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
  void ApplyScreen(const Screen& screen);  // overlay: size, place and scale the root
  float scale_ = 1;
  uint64_t registration_ = 0;
};

// Scales a screen-space canvas with the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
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

// --------------------------------------------------------------- draw data --
enum class UITexture : uint8_t {
  Sprites,  // SpriteAtlas: premultiplied RGBA
  Glyphs,   // GlyphAtlas: distance field, coverage as documented in text.h
};

// One textured, coloured quad. Corners run bottom-left, bottom-right,
// top-right, top-left (counter-clockwise on screen); filled images send
// triangles as quads whose last two corners coincide.
//
// Fragment = texel × color for sprites (premultiply: rgb × a first), and
// color × coverage for glyphs; blend GL_ONE, GL_ONE_MINUS_SRC_ALPHA with
// premultiplied output.
struct UIQuad {
  glm::vec3 pos[4];             // screen pixels (z = 0) for overlay lists, world units for world-space lists
  glm::vec2 uv[4];              // atlas uv per corner
  glm::vec4 color{1, 1, 1, 1};  // straight RGBA 0..1, group alpha and button tint applied
  UITexture texture = UITexture::Sprites;
  int16_t clip = -1;  // index into UIDrawList::clipRects, or -1
};

// Everything one root canvas draws this frame. Storage is reused frame to
// frame; read it during the frame it was made for.
struct UIDrawList {
  Ref<Canvas> canvas;
  int sortingOrder = 0;
  bool worldSpace = false;      // true: pos is world space, draw with the camera
  std::vector<UIQuad> quads;    // in draw order
  std::vector<Rect> clipRects;  // screen pixels (scissor boxes)
};

// Collects the quads of one graphic; positions are the graphic's local rect
// space and come out transformed, tinted and clipped.
class UIMeshBuilder {
 public:
  // Quad from four local corners (BL, BR, TR, TL) and their uvs.
  void AddQuad(const glm::vec2 local[4], const glm::vec2 uv[4], glm::vec4 color, UITexture texture);
  // Axis-aligned local rectangle with a uv rectangle.
  void AddRect(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, UITexture texture);
  // Triangle as a quad with a repeated last corner.
  void AddTriangle(const glm::vec2 local[3], const glm::vec2 uv[3], glm::vec4 color, UITexture texture);

 private:
  friend class UISystem;
  UIDrawList* list_ = nullptr;
  glm::mat4 toWorld_{1};
  glm::vec4 multiply_{1, 1, 1, 1};  // tint × group alpha
  int16_t clip_ = -1;
};

// --------------------------------------------------------------- graphics --
// Something drawn in a rect: base of Image and Text.
class Graphic : public UIBehaviour {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;  // false: the pointer passes through (still drawn)

  Canvas* canvas() const { return rectTransform().canvas(); }
  // Appends this graphic's quads in its local rect space.
  virtual void PopulateMesh(UIMeshBuilder& builder) = 0;

  // Multiplied into the colour when drawing; set by a Button's colour transition.
  glm::vec4 tint() const { return tint_; }
  void SetTint(glm::vec4 tint) { tint_ = tint; }

 private:
  glm::vec4 tint_{1, 1, 1, 1};
};

// -------------------------------------------------------------- layout ----
// The layout-element / layout-group contract.
//
// A rebuild of a layout root runs four passes:
//   1. CalculateLayoutInputHorizontal on every layout element, children
//      before parents (a subtree is only entered through objects that have
//      a layout element or group);
//   2. SetLayoutHorizontal on every layout controller, parents before
//      children (self controllers first on each object, then groups);
//   3. and 4. the same for the vertical axis.
// The size an object reports on an axis comes from all enabled layout
// elements on it: among those reporting a value >= 0 the highest
// layoutPriority wins; equal priorities take the largest value. Preferred is
// never below min. Nothing reported: min 0, preferred 0, flexible 0.
// Implement these interfaces on a UIBehaviour: the passes find elements and
// controllers among the parts registered with each RectTransform.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;  // units; < 0 reports nothing
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;  // relative share of extra space
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
class ILayoutGroup : public ILayoutController {};           // drives its children
class ILayoutSelfController : public ILayoutController {};  // drives its own rect
// An element whose object takes no part in its parent group's layout.
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, Axis axis);
float GetPreferredSize(const RectTransform& rect, Axis axis);  // >= min
float GetFlexibleSize(const RectTransform& rect, Axis axis);
inline float GetMinWidth(const RectTransform& r) { return GetMinSize(r, Axis::Horizontal); }
inline float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, Axis::Horizontal); }
inline float GetFlexibleWidth(const RectTransform& r) { return GetFlexibleSize(r, Axis::Horizontal); }
inline float GetMinHeight(const RectTransform& r) { return GetMinSize(r, Axis::Vertical); }
inline float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, Axis::Vertical); }
inline float GetFlexibleHeight(const RectTransform& r) { return GetFlexibleSize(r, Axis::Vertical); }
}  // namespace LayoutUtility

// Rebuilds are queued and run in the frame's UI pass before drawing; every
// enabled layout group and ContentSizeFitter that is a layout root is also
// rebuilt each frame, so text, size and child changes inside groups need no
// request. A request made while a rebuild runs is served in the same pass.
namespace LayoutRebuilder {
// Queues a rebuild of the layout root above `rect`: the topmost ancestor
// reached through parents that have an enabled layout group, or `rect`
// itself when it has a layout element or controller.
void MarkLayoutForRebuild(RectTransform& rect);
// Rebuilds the layout rooted at `rect` now.
void ForceRebuildLayoutImmediate(RectTransform& rect);
// The root MarkLayoutForRebuild would queue for `rect`; null when nothing there takes part in layout.
RectTransform* LayoutRootOf(RectTransform& rect);
}  // namespace LayoutRebuilder

// Overrides the sizes an object reports (priority 1 beats the default 0).
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool m_IgnoreLayout = false;              // true: parent groups skip this object
  float m_MinWidth = -1, m_MinHeight = -1;  // -1: not set
  float m_PreferredWidth = -1, m_PreferredHeight = -1;
  float m_FlexibleWidth = -1, m_FlexibleHeight = -1;
  int m_LayoutPriority = 1;

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return m_MinWidth; }
  float preferredWidth() const override { return m_PreferredWidth; }
  float flexibleWidth() const override { return m_FlexibleWidth; }
  float minHeight() const override { return m_MinHeight; }
  float preferredHeight() const override { return m_PreferredHeight; }
  float flexibleHeight() const override { return m_FlexibleHeight; }
  int layoutPriority() const override { return m_LayoutPriority; }
  bool ignoreLayout() const override { return m_IgnoreLayout; }
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;  // units
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Base of layout groups: gathers the laid-out children and reports the
// sizes its subclass computed (as a layout element of priority 0).
//
// Placement convention (SetChildAlongAxis): a child is anchored to the
// group's top-left corner; `pos` is the distance of its left edge from the
// group's left edge (horizontal) or of its top edge below the group's top
// edge (vertical), `size` its extent, both in units.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
 public:
  RectOffset m_Padding;
  TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

  // Collects rectChildren; subclasses call the base first.
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override = 0;
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }
  int layoutPriority() const override { return 0; }

  // The active children that take part in layout (RectTransform, active,
  // not ignoring layout), in sibling order; valid after the horizontal input pass.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

 protected:
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, Axis axis);
  float GetTotalMinSize(Axis axis) const { return totalMin_[int(axis)]; }
  float GetTotalPreferredSize(Axis axis) const { return totalPreferred_[int(axis)]; }
  float GetTotalFlexibleSize(Axis axis) const { return totalFlexible_[int(axis)]; }
  // Offset of content `requiredSpaceWithoutPadding` big along `axis`, per child alignment.
  float GetStartOffset(Axis axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(Axis axis) const;  // 0, 0.5 or 1 (vertical: 0 = top)
  void SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size);
  void SetChildAlongAxis(RectTransform& child, Axis axis, float pos);  // keeps its size
  DrivenRectTransformTracker m_Tracker;
  std::vector<RectTransform*> rectChildren_;

 private:
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

// Children in a row (horizontal) or column (vertical): each gets its min
// size, grows towards its preferred size as space allows, then shares what
// is left by its flexible size. Without control of a child's size its own
// sizeDelta counts as min and preferred.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float m_Spacing = 0;                  // units between children
  bool m_ChildForceExpandWidth = true;  // flexible at least 1 on that axis
  bool m_ChildForceExpandHeight = true;
  bool m_ChildControlWidth = true;  // set child sizes (false: only place them)
  bool m_ChildControlHeight = true;

 protected:
  void CalcAlongAxis(Axis axis, bool isVertical);
  void SetChildrenAlongAxis(Axis axis, bool isVertical);

 private:
  void GetChildSizes(const RectTransform& child, Axis axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

// Sizes its own rect to its min or preferred size per axis.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(Axis axis);
  DrivenRectTransformTracker m_Tracker;
};

// ------------------------------------------------------------------ image --
class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
  enum { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };
  enum { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

  Sprite sprite;  // none draws a plain rectangle
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;          // Radial360: sweep direction as seen on screen
  float fillAmount = 1;               // 0..1 (clamped when drawn)
  bool preserveAspect = false;        // Simple/Filled: fit the sprite's aspect inside the rect, placed by the pivot
  float pixelsPerUnitMultiplier = 1;  // Sliced: border pixels per unit

  void PopulateMesh(UIMeshBuilder& builder) override;
  // Sets the rect size to the sprite's pixel size.
  void SetNativeSize();

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override;
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override;
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

 private:
  Rect DrawRect() const;
};

// ------------------------------------------------------------------- text --
enum class TextOverflow {
  Overflow,  // lines run past the rect
  Truncate,  // lines that do not fit the rect's height are dropped
  Shrink,    // the font shrinks (down to minFontSize) until the text fits
};

// A UI text label. The text is laid out in the rect with the alignment.
class Text : public Graphic, public ILayoutElement {
 public:
  float fontSize = 40;  // em height, units
  FontStyle fontStyle = FontStyle::Regular;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rect's width
  TextOverflow overflow = TextOverflow::Overflow;
  float lineSpacing = 1;
  float minFontSize = 10;  // Shrink only

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);  // no-op when unchanged; reuses storage
  void SetBold(bool bold) { fontStyle = bold ? FontStyle::Bold : FontStyle::Regular; }

  // Glyph quads of the current text in the local rect space, cached until
  // the text, its settings or the rect change.
  const std::vector<GlyphQuad>& Glyphs();
  float appliedFontSize();  // fontSize, or less after Shrink

  void PopulateMesh(UIMeshBuilder& builder) override;

  // Layout element: preferred width = the unwrapped width; preferred height
  // = the height at the rect's current width (wrapped when `wrap`).
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

 private:
  void Relayout();
  std::string text_;
  uint64_t textVersion_ = 1;
  struct Key {
    uint64_t textVersion = 0;
    float fontSize = 0, lineSpacing = 0, minFontSize = 0;
    FontStyle style = FontStyle::Regular;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;
    TextOverflow overflow = TextOverflow::Overflow;
    Rect rect;
    uint64_t atlasVersion = 0;
    bool operator==(const Key&) const = default;
  } cached_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<TextLine> lines_;
  float applied_ = 0;
};
using TextLabel = Text;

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
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const;
  void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& out) const;
  // Whether any element under the point lies on a layer of `layers`. No allocation.
  bool IsPointOverUI(glm::vec2 screenPoint, LayerMask layers = LayerMask::Everything()) const;
  // The same for this frame's pointer position.
  bool IsPointerOverGameObject() const;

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
  Ref<InputField> focused_;
  mutable std::vector<RaycastResult> scratch_;
  uint64_t enabledAt_ = 0;
};

namespace RectTransformUtility {
// The screen point in `rect`'s local space (relative to its pivot), for
// overlay canvases; false when the rect is degenerate (zero scale).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint);
}  // namespace RectTransformUtility

// ---------------------------------------------------------- world labels --
// Text in the 3D world (prices, sign amounts) drawn by the renderer.
// Glyphs lie in the object's local XY plane, x right and y up, readable when
// looked at along the object's +Z (from its -Z side); the object's scale
// applies. With faceCamera the renderer instead turns the label to the
// camera's rotation at the object's position.
class WorldText : public Component {
 public:
  float fontSize = 0.5f;  // em height, world units
  glm::vec4 color{1, 1, 1, 1};
  FontStyle fontStyle = FontStyle::Bold;
  TextAnchor alignment = TextAnchor::MiddleCenter;  // relative to the object's origin
  float maxWidth = 0;                               // world units; > 0 wraps
  bool faceCamera = false;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);

  // Glyph quads in the local plane (cached until something changes).
  const std::vector<GlyphQuad>& Glyphs();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string text_;
  uint64_t textVersion_ = 1;
  struct Key {
    uint64_t textVersion = 0;
    float fontSize = 0, maxWidth = 0;
    FontStyle style = FontStyle::Regular;
    TextAnchor alignment = TextAnchor::UpperLeft;
    uint64_t atlasVersion = 0;
    bool operator==(const Key&) const = default;
  } cached_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<TextLine> lines_;
};

// -------------------------------------------------------------- UI system --
// The per-scene UI service: the screen, canvas and label registries,
// pointer routing (BeginFrame) and layout + draw lists (Render).
class UISystem : public SceneSystem {
 public:
  explicit UISystem(Scene& scene);
  ~UISystem() override;

  Screen screen;

  void OnPhase(ScenePhase phase) override;

  // Layout (if not yet run this frame) and this frame's draw lists. Runs
  // once per frame: a second call in the same frame does nothing.
  void Prepare();
  // Runs the layout pass now (queued and per-frame roots), without drawing.
  void UpdateLayout();
  // One list per enabled root canvas in drawing order (lowest sorting order
  // first); prepares this frame's lists if that has not happened yet.
  std::span<const UIDrawList> DrawLists();

  // Enabled world labels, in enabling order.
  const std::vector<WorldText*>& WorldTexts() const { return worldTexts_; }

  void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& out);

  // Registries (called by the components).
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  void AddLayoutRoot(Component* controller);
  void RemoveLayoutRoot(Component* controller);
  void AddWorldText(WorldText* text);
  void RemoveWorldText(WorldText* text);
  void AddSelectable(Selectable* s);
  void RemoveSelectable(Selectable* s);
  void AddEventSystem(EventSystem* e);
  void RemoveEventSystem(EventSystem* e);
  EventSystem* CurrentEventSystem() const;
  void QueueRebuild(RectTransform& root);
  void RebuildNow(RectTransform& root);

 private:
  void SortCanvases();
  void ApplyScreens();
  bool HierarchyLess(const Transform& a, const Transform& b);
  void DetectDimensionChanges();
  void DimensionWalk(RectTransform& rect, const Rect* parent);
  void AddRoot(RectTransform* root);
  void BuildDrawLists();
  void DrawNode(Transform& t, const Rect* parent, float alpha, int16_t clip, UIDrawList& list, UIMeshBuilder& builder);
  void RaycastNode(Transform& t, const Rect* parent, glm::vec2 point, bool blocked, Canvas& canvas,
                   std::vector<RaycastResult>& out, int& depth);
  bool Hits(const RectTransform& rect, const Rect& r, glm::vec2 point, bool touchTarget) const;

  Scene& scene_;
  std::vector<Canvas*> canvases_;                  // enabled canvases (root or not)
  std::vector<Canvas*> sortedRoots_;               // enabled root canvases, drawing order
  std::vector<Ref<Component>> layoutControllers_;  // enabled groups and fitters
  std::vector<Ref<RectTransform>> rebuildQueue_;
  std::vector<Ref<RectTransform>> rebuilding_;
  std::vector<WorldText*> worldTexts_;
  std::vector<Selectable*> selectables_;
  std::vector<EventSystem*> eventSystems_;
  std::vector<UIDrawList> lists_;
  std::vector<int> pathA_, pathB_;  // scratch for hierarchy order
  size_t listCount_ = 0;
  long preparedFrame_ = -1;
  long layoutFrame_ = -1;
  uint64_t nextRegistration_ = 1;
};

}  // namespace platform
