// The layout-element / layout-group contract: size gathering, placement,
// and the rebuild passes.
#include <algorithm>
#include <climits>

#include "platform/ui.h"

namespace platform {
namespace {

// Every walk below goes through this test, so disabled or dying components may stay listed in a
// rect's parts and still count as absent.
bool Live(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

bool HasLiveElement(const RectTransform& rect) {
  for (const auto& e : rect.parts().layoutElements)
    if (Live(e.owner)) return true;
  return false;
}

// With groupsOnly, a controller that merely sizes its own rect does not count. The measuring pass
// and the search for a root ask for groups; the control pass takes either kind.
bool HasLiveController(const RectTransform& rect, bool groupsOnly) {
  for (const auto& c : rect.parts().layoutControllers)
    if (Live(c.owner) && (c.group || !groupsOnly)) return true;
  return false;
}

// Null covers both a child without a rect and an index past the end, so callers need a single
// test.
RectTransform* ChildRect(const Transform& t, size_t i) {
  const auto& children = t.children();
  return i < children.size() ? RectTransform::Find(children[i]->gameObject()) : nullptr;
}

// Children before parents: sizes flow up. Parts are read by index because
// a pass may add components (and so parts).
void CalculatePass(RectTransform& rect, Axis axis) {
  // The walk stops here for the whole subtree: elements below a plain rect are not measured, even
  // if they are live themselves.
  if (!HasLiveElement(rect) && !HasLiveController(rect, true)) return;  // not part of this layout
  const Transform& t = rect.transform();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (RectTransform* child = ChildRect(t, i)) CalculatePass(*child, axis);
  const auto& elements = rect.parts().layoutElements;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!Live(elements[i].owner)) continue;
    ILayoutElement* e = elements[i].element;
    axis == Axis::Horizontal ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
  }
}

// Parents before children: positions flow down. On each object the
// controllers of its own rect go before those of its children.
void ControlPass(RectTransform& rect, Axis axis) {
  if (!HasLiveController(rect, false)) return;
  const auto& controllers = rect.parts().layoutControllers;
  // Controllers of the rect's own size must come first, because a group reads that size when it
  // shares out the space. In the other order the children would be placed against the old size.
  for (int selfPass = 1; selfPass >= 0; --selfPass)
    for (size_t i = 0; i < controllers.size(); ++i) {
      if (!Live(controllers[i].owner) || controllers[i].self != bool(selfPass)) continue;
      ILayoutController* c = controllers[i].controller;
      axis == Axis::Horizontal ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    }
  const Transform& t = rect.transform();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (RectTransform* child = ChildRect(t, i)) ControlPass(*child, axis);
}

enum class Property { Min, Preferred, Flexible };

float GetLayoutProperty(const RectTransform& rect, Axis axis, Property property) {
  // The highest priority wins and a tie goes to the larger value. Preferred widths of 80 at
  // priority 0 and 50 at priority 1 give 50; both at priority 0 give 80. With no answer at all the
  // result is 0.
  float best = 0;
  int bestPriority = INT_MIN;
  const bool h = axis == Axis::Horizontal;
  for (const auto& entry : rect.parts().layoutElements) {
    if (!Live(entry.owner)) continue;
    const ILayoutElement& e = *entry.element;
    float v = 0;
    switch (property) {
      case Property::Min:
        v = h ? e.minWidth() : e.minHeight();
        break;
      case Property::Preferred:
        v = h ? e.preferredWidth() : e.preferredHeight();
        break;
      case Property::Flexible:
        v = h ? e.flexibleWidth() : e.flexibleHeight();
        break;
    }
    // A negative value means the element has no say, as with the flexible sizes of Image and Text.
    // It is skipped before its priority is looked at, so it cannot hide a lower element's answer.
    if (v < 0) continue;
    const int p = e.layoutPriority();
    if (p > bestPriority) {
      best = v;
      bestPriority = p;
    } else if (p == bestPriority && v > best) {
      best = v;
    }
  }
  return best;
}

bool IgnoresLayout(const RectTransform& rect) {
  // The search runs over the layout elements, so an ignorer is found only if its component is also
  // listed as one. A single live ignorer that says yes is enough.
  for (const auto& entry : rect.parts().layoutElements)
    if (Live(entry.owner))
      if (auto* ignorer = dynamic_cast<ILayoutIgnorer*>(entry.owner); ignorer && ignorer->ignoreLayout()) return true;
  return false;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
  return GetLayoutProperty(rect, axis, Property::Min);
}
float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
  // Preferred is never reported below the minimum: a minimum of 60 with a preferred size of 40
  // gives 60. The interpolation between the two in SetChildrenAlongAxis builds on that order.
  return std::max(GetLayoutProperty(rect, axis, Property::Min), GetLayoutProperty(rect, axis, Property::Preferred));
}
float LayoutUtility::GetFlexibleSize(const RectTransform& rect, Axis axis) {
  return GetLayoutProperty(rect, axis, Property::Flexible);
}

// ------------------------------------------------------------- rebuilding --

// What a rebuild changes is its output: the rects it resized are synced in
// the next round, and a size that ends up different from the last pass's
// lays its root out again (a layout that reads its children's sizes
// settles). A root of elements alone (a box sizing itself) is laid out only
// when asked or changed from outside: its own resize asks for nothing.
void UISystem::RebuildNow(RectTransform& root) {
  ++layoutWork_.rebuilds;
  // Kept and put back at the end, so that a rebuild started inside another one leaves the outer
  // one's setting intact.
  const bool wasQuiet = quietRebuild_;
  quietRebuild_ = !HasLiveController(root, false);
  ++rebuildDepth_;
  // The horizontal axis is finished, control pass included, before the vertical one is measured.
  // Wrapped text takes its preferred height from the rect's current width, so measuring both axes
  // first would use stale widths.
  CalculatePass(root, Axis::Horizontal);
  ControlPass(root, Axis::Horizontal);
  CalculatePass(root, Axis::Vertical);
  ControlPass(root, Axis::Vertical);
  --rebuildDepth_;
  quietRebuild_ = wasQuiet;
}

RectTransform* LayoutRebuilder::LayoutRootOf(RectTransform& rect) {
  RectTransform* root = &rect;
  // Climbs only while the direct parent has a live group. For a text in a row inside a column on a
  // plain panel the root is the column, since its size may depend on everything below.
  for (RectTransform* p = rect.parentRect(); p && HasLiveController(*p, true); p = p->parentRect()) root = p;
  // A rect under no group that has neither a live element nor a live controller has nothing to lay
  // out, and null tells the caller to queue nothing.
  if (root == &rect && !HasLiveElement(rect) && !HasLiveController(rect, false)) return nullptr;
  return root;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
  if (RectTransform* root = LayoutRootOf(rect)) rect.scene().GetSystem<UISystem>().QueueRebuild(*root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  // Rebuilds at once and from this very rect, without looking for the layout root, so groups
  // further up are not laid out by this call.
  rect.scene().GetSystem<UISystem>().RebuildNow(rect);
}

// ----------------------------------------------------------- layout group --

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // The child list is gathered only here, and the vertical measuring and both placement steps
  // reuse it. The horizontal calculation therefore has to run first in every rebuild.
  rectChildren_.clear();
  const Transform& t = transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    RectTransform* child = ChildRect(t, i);
    if (!child || !child->gameObject().activeInHierarchy() || IgnoresLayout(*child)) continue;
    rectChildren_.push_back(child);
  }
  // The records of driven properties start afresh; SetChildAlongAxis adds them again as the
  // children are placed on each axis.
  m_Tracker.Clear();
}

void LayoutGroup::OnEnable() {
  UIBehaviour::OnEnable();
  scene().GetSystem<UISystem>().AddLayoutRoot(this);
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnDisable() {
  UIBehaviour::OnDisable();
  m_Tracker.Clear();
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveLayoutRoot(this);
  // A group going with its object: the parent hears of it from the rect.
  if (IsDestroying()) return;
  if (RectTransform* rt = RectTransform::Find(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void LayoutGroup::OnRectTransformDimensionsChange() {
  // The children were placed against the old size, so a resized group has to share out its space
  // again.
  if (isActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, Axis axis) {
  const int a = int(axis);
  totalMin_[a] = totalMin;
  totalPreferred_[a] = totalPreferred;
  totalFlexible_[a] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(Axis axis) const {
  const int a = int(m_ChildAlignment.get());
  // The alignment value is read as a 3 by 3 grid and gives 0, 0.5 or 1. The value 5 is column 2
  // and row 1, so 1 across and 0.5 down. On the vertical axis 0 is the top, which matches offsets
  // that count from there.
  return axis == Axis::Horizontal ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(Axis axis, float requiredSpaceWithoutPadding) const {
  const bool h = axis == Axis::Horizontal;
  const float required = requiredSpaceWithoutPadding + float(h ? m_Padding->horizontal() : m_Padding->vertical());
  const float available = rectTransform().rect().size()[int(axis)];
  // With 300 available, content of 200 and padding of 10 on each side, 80 is left over; centred,
  // the content starts at 10 + 40 = 50. When the content is too big the surplus is negative, and
  // any alignment other than 0 moves the start back past the padding.
  const float surplus = available - required;
  return float(h ? m_Padding->left : m_Padding->top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) {
  const int a = int(axis);
  const bool h = axis == Axis::Horizontal;
  m_Tracker.Add(this, &child,
                h ? (kDrivenAnchorMinX | kDrivenAnchorMaxX | kDrivenAnchoredPositionX | kDrivenSizeDeltaX)
                  : (kDrivenAnchorMinY | kDrivenAnchorMaxY | kDrivenAnchoredPositionY | kDrivenSizeDeltaY));
  // Anchored to the group's top-left corner on this axis.
  glm::vec2 anchorMin = child.anchorMin(), anchorMax = child.anchorMax();
  // Both anchors share one point on this axis, so the size delta set below is the child's size
  // itself and does not stretch with the group.
  anchorMin[a] = anchorMax[a] = h ? 0.f : 1.f;
  child.SetAnchors(anchorMin, anchorMax);
  glm::vec2 delta = child.sizeDelta();
  delta[a] = size;
  child.SetSizeDelta(delta);
  glm::vec2 position = child.anchoredPosition();
  const glm::vec2 pivot = child.pivot();
  // The incoming position is that of the child's near edge, while the anchored position is that of
  // its pivot. For position 10, size 100 and a centred pivot, x becomes 60 and y becomes -60,
  // because y points up and offsets count down from the top.
  position[a] = h ? pos + size * pivot.x : -pos - size * (1 - pivot.y);
  child.SetAnchoredPosition(position);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos) {
  // The size is written back unchanged, but it is still recorded as driven because this goes
  // through the other overload.
  SetChildAlongAxis(child, axis, pos, child.rect().size()[int(axis)]);
}

// ------------------------------------------------ horizontal / vertical --

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, Axis axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
  if (!controlSize) {
    // A child whose size is not controlled reports its current size as both minimum and preferred,
    // so the interpolation cannot alter it. Forced expansion may still widen its cell, and the
    // child is then aligned inside.
    min = preferred = child.rect().size()[int(axis)];
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(Axis axis, bool isVertical) {
  const bool h = axis == Axis::Horizontal;
  const float padding = float(h ? m_Padding->horizontal() : m_Padding->vertical());
  const bool controlSize = h ? m_ChildControlWidth : m_ChildControlHeight;
  const bool forceExpand = h ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
  // Across the group's direction every child spans the whole group.
  const bool alongOtherAxis = isVertical == h;
  float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
  for (RectTransform* child : rectChildren_) {
    float min = 0, preferred = 0, flexible = 0;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + m_Spacing;
      totalPreferred += preferred + m_Spacing;
      totalFlexible += flexible;
    }
  }
  // Spacing was added after every child, so one is taken back. Three children of 50 with spacing
  // 10 and padding 20 add up to 200 and end at 190. An empty group has none to give back and stays
  // at its padding.
  if (!alongOtherAxis && !rectChildren_.empty()) {
    totalMin -= m_Spacing;
    totalPreferred -= m_Spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(Axis axis, bool isVertical) {
  const bool h = axis == Axis::Horizontal;
  const int a = int(axis);
  const float size = rectTransform().rect().size()[a];
  const bool controlSize = h ? m_ChildControlWidth : m_ChildControlHeight;
  const bool forceExpand = h ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const float padding = float(h ? m_Padding->horizontal() : m_Padding->vertical());
  // True for the width of a vertical group and the height of a horizontal one.
  const bool alongOtherAxis = isVertical == h;

  if (alongOtherAxis) {
    const float inner = size - padding;
    for (RectTransform* child : rectChildren_) {
      float min = 0, preferred = 0, flexible = 0;
      GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
      // A flexible child fills the inner space, any other stops at its preferred size. In a group
      // of 200 with padding 20, a child that prefers 100 gets 100 when rigid and 180 when
      // flexible.
      const float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
      const float start = GetStartOffset(axis, required);
      if (controlSize) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        // The child keeps its size and moves within its cell: 100 wide in a cell of 180, centred,
        // shifts by 40.
        const float offsetInCell = (required - child->rect().size()[a]) * alignment;
        SetChildAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float pos = float(h ? m_Padding->left : m_Padding->top);
  float flexibleMultiplier = 0;
  const float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0) {
    // Spare space goes one of two ways. With nothing flexible the children move as one block by
    // the alignment; the padding is subtracted because GetStartOffset adds it again. Otherwise it
    // is split by weight: 100 spare over weights 1 and 3 gives a multiplier of 25, hence 25 and
    // 75.
    if (GetTotalFlexibleSize(axis) == 0)
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - padding);
    else if (GetTotalFlexibleSize(axis) > 0)
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
  }
  // Between min and preferred: every child grows by the same fraction.
  float minMaxLerp = 0;
  // Equal totals are left out to avoid dividing by zero. A size of 150 between 100 and 200 gives
  // 0.5; below the total minimum the fraction stays 0, so the children keep their minimum sizes
  // and run past the group.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp =
        std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.f, 1.f);
  for (RectTransform* child : rectChildren_) {
    float min = 0, preferred = 0, flexible = 0;
    GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child->rect().size()[a]) * alignment;
      SetChildAlongAxis(*child, axis, pos + offsetInCell);
    }
    // Advances by the cell, not by the child's own size, so children that are not resized still
    // sit one per cell.
    pos += childSize + m_Spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Must come first, since it refills the child list that the next call walks.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(Axis::Horizontal, false);
}
// The base step is not repeated for this axis. It would clear the tracker after the horizontal
// placement and lose the records just made there.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(Axis::Vertical, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(Axis::Horizontal, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(Axis::Vertical, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(Axis::Horizontal, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(Axis::Vertical, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(Axis::Horizontal, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(Axis::Vertical, true); }

// ------------------------------------------------------ content size fitter --

void ContentSizeFitter::Fit(Axis axis) {
  const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
  // An unconstrained axis is neither sized nor recorded as driven.
  if (mode == FitMode::Unconstrained) return;
  RectTransform& rt = rectTransform();
  m_Tracker.Add(this, &rt, axis == Axis::Horizontal ? kDrivenSizeDeltaX : kDrivenSizeDeltaY);
  // The size comes from the elements on this same rect, such as a text or a group, which the
  // calculation pass has already updated for this axis.
  const float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt.SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
  // Cleared on the first axis only; doing it again for the vertical one would drop the record of
  // the driven width.
  m_Tracker.Clear();
  Fit(Axis::Horizontal);
}

// The fitted width is already in place here, so wrapped text on the same rect reports its height
// for that width.
void ContentSizeFitter::SetLayoutVertical() { Fit(Axis::Vertical); }

void ContentSizeFitter::OnEnable() {
  UIBehaviour::OnEnable();
  scene().GetSystem<UISystem>().AddLayoutRoot(this);
  LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ContentSizeFitter::OnDisable() {
  UIBehaviour::OnDisable();
  m_Tracker.Clear();
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveLayoutRoot(this);
  // A fitter going with its object: the parent hears of it from the rect.
  if (IsDestroying()) return;
  // The rect is looked up and checked because the component may be switched off while its object
  // lives on; the layout around it then has to settle without the fitter.
  if (RectTransform* rt = RectTransform::Find(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

}  // namespace platform
