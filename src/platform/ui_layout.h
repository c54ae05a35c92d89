#pragma once
// Automatic UI layout: the layout-element and layout-controller contract,
// LayoutElement, the horizontal and vertical layout groups and ContentSizeFitter.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/ui_rect.h"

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

// Rebuilds are queued and run in the frame's UI pass before drawing. The
// pass also rebuilds the layout root above every rect marked dirty (see
// RectTransform::MarkLayoutDirty) and above every rect whose size changed,
// so text, size, setting and child changes inside groups need no request;
// a layout nothing touched is not rebuilt. A request made while a rebuild
// runs is served in the same pass.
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
  LayoutInput<bool> m_IgnoreLayout{this, false};                   // true: parent groups skip this object
  LayoutInput<float> m_MinWidth{this, -1}, m_MinHeight{this, -1};  // -1: not set
  LayoutInput<float> m_PreferredWidth{this, -1}, m_PreferredHeight{this, -1};
  LayoutInput<float> m_FlexibleWidth{this, -1}, m_FlexibleHeight{this, -1};
  LayoutInput<int> m_LayoutPriority{this, 1};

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
  bool operator==(const RectOffset&) const = default;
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
  LayoutInput<RectOffset> m_Padding{this, {}};
  LayoutInput<TextAnchor> m_ChildAlignment{this, TextAnchor::UpperLeft};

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
  LayoutInput<float> m_Spacing{this, 0};                  // units between children
  LayoutInput<bool> m_ChildForceExpandWidth{this, true};  // flexible at least 1 on that axis
  LayoutInput<bool> m_ChildForceExpandHeight{this, true};
  LayoutInput<bool> m_ChildControlWidth{this, true};  // set child sizes (false: only place them)
  LayoutInput<bool> m_ChildControlHeight{this, true};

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
  LayoutInput<FitMode> horizontalFit{this, FitMode::Unconstrained};
  LayoutInput<FitMode> verticalFit{this, FitMode::Unconstrained};

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(Axis axis);
  DrivenRectTransformTracker m_Tracker;
};

}  // namespace platform
