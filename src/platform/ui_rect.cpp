// Screen, RectTransform, canvases and the screen-point helpers.
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/ui.h"

namespace platform {
namespace {

// Computes where UI rects lie and keeps their Transforms in step with them. A rect's size comes
// from its sizeDelta plus its anchors' share of the parent rect, found by walking up to the
// enabled root canvas, whose own size, place and scale come from the scene's Screen. Setters take
// over outside moves, change the value, rewrite the local position and queue the rect with the
// UISystem through MarkDirty. World-space queries first run SyncChain, so that matrices are
// current from the root down. UIBehaviour registers components in the rect's parts list, which the
// canvas look-ups here read.
bool Live(const Component* c) { return c && !c->IsDestroying() && c->enabled(); }

thread_local uint64_t t_rectsComputed = 0;

// The enabled root canvas on this very object, if any.
Canvas* RootCanvasOn(const RectTransform& rt) {
  // A disabled or dying canvas gives null here, so its rect then sizes and places itself like an
  // ordinary child.
  Canvas* c = rt.parts().canvas;
  return Live(c) && c->isRootCanvas() ? c : nullptr;
}

}  // namespace

Screen& Screen::Of(Scene& scene) { return scene.GetSystem<UISystem>().screen; }

// --------------------------------------------------------- RectTransform --

// The walks look rects up for every element several times a frame, and a
// failed dynamic_cast or type_info compare costs a string compare. The
// execution order (an int) rules out nearly every other component first;
// RectTransform is final, so the exact type check then confirms it.
RectTransform* RectTransform::Find(const GameObject& object) {
  for (const auto& c : object.components()) {
    const Component& component = *c;
    if (component.executionOrder() == kExecutionOrder && typeid(component) == typeid(RectTransform) &&
        !component.IsDestroying())
      return static_cast<RectTransform*>(c.get());
  }
  return nullptr;
}

RectTransform& RectTransform::Of(GameObject& object) {
  if (RectTransform* r = Find(object)) return *r;
  return *object.AddComponent<RectTransform>();
}

void RectTransform::Awake() {
  // ui_ must be set before MarkDirty, which queues nothing without it.
  ui_ = &scene().GetSystem<UISystem>();
  SyncChain();
  MarkDirty(kLayoutDirty | kGeometryDirty);
}

// Becoming active: sizes may have changed while it was hidden.
void RectTransform::OnEnable() { MarkDirty(kLayoutDirty | kGeometryDirty); }

// Hidden or going: the group above loses a child.
void RectTransform::OnDisable() {
  if (RectTransform* p = parentRect()) p->MarkDirty(kLayoutDirty);
}

// With ui_ cleared, a later MarkDirty only records bits and can no longer queue a rect that is
// going away.
void RectTransform::OnDestroy() { ui_ = nullptr; }

void RectTransform::OnTransformParentChanged() { MarkDirty(kLayoutDirty | kGeometryDirty); }
void RectTransform::OnTransformChildrenChanged() { MarkDirty(kLayoutDirty); }

// While a rebuild runs, the layout bit is dropped, so rects resized by the rebuild don't ask for
// another one. Geometry bits still pass, because the subtree has to be synced.
void RectTransform::MarkDirty(uint8_t bits) {
  if (ui_ && ui_->rebuildDepth_ > 0) {  // see UISystem::RebuildNow
    bits &= ~kLayoutDirty;
    if (ui_->quietRebuild_) quietResize_ = true;
    if (!bits) return;
  }
  // Bits are merged before the queued_ test: a rect already in the list gathers further reasons
  // without a second entry.
  dirty_ |= bits;
  if (queued_ || !ui_) return;  // before Awake: Awake marks it
  queued_ = true;
  ui_->QueueDirty(*this);
}

uint64_t RectTransform::RectsComputed() { return t_rectsComputed; }

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? Find(p->gameObject()) : nullptr;
}

Canvas* RectTransform::canvas() const {
  // The walk goes on after a hit, so the last canvas found, the topmost enabled one, wins.
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (const RectTransform* rt = Find(t->gameObject()); rt && Live(rt->parts_.canvas)) found = rt->parts_.canvas;
  return found;
}

void RectTransform::AddPart(UIBehaviour* part) {
  // Removing first keeps a part that registers twice from being listed twice; it moves to the end
  // of the order instead.
  RemovePart(part);
  parts_.behaviours.push_back(part);
  // The casts are paid once, at registration, so later walks can use the typed lists. For canvas,
  // group, mask and selectable the first one registered holds the slot.
  if (auto* g = dynamic_cast<Graphic*>(part)) parts_.graphics.push_back(g);
  if (auto* e = dynamic_cast<ILayoutElement*>(part)) parts_.layoutElements.push_back({part, e});
  if (auto* c = dynamic_cast<ILayoutController*>(part))
    parts_.layoutControllers.push_back(
        {part, c, dynamic_cast<ILayoutSelfController*>(part) != nullptr, dynamic_cast<ILayoutGroup*>(part) != nullptr});
  if (auto* c = dynamic_cast<Canvas*>(part); c && !parts_.canvas) parts_.canvas = c;
  if (auto* g = dynamic_cast<CanvasGroup*>(part); g && !parts_.group) parts_.group = g;
  if (auto* m = dynamic_cast<RectMask2D*>(part); m && !parts_.mask) parts_.mask = m;
  if (auto* s = dynamic_cast<Selectable*>(part); s && !parts_.selectable) parts_.selectable = s;
}

void RectTransform::RemovePart(UIBehaviour* part) {
  // Layout entries are matched by owner, because the interface pointer may have a different
  // address from the UIBehaviour of the same object.
  std::erase(parts_.behaviours, part);
  std::erase_if(parts_.graphics, [part](Graphic* g) { return static_cast<UIBehaviour*>(g) == part; });
  std::erase_if(parts_.layoutElements, [part](const Parts::Element& e) { return e.owner == part; });
  std::erase_if(parts_.layoutControllers, [part](const Parts::Controller& c) { return c.owner == part; });
  if (static_cast<UIBehaviour*>(parts_.canvas) == part) parts_.canvas = nullptr;
  if (static_cast<UIBehaviour*>(parts_.group) == part) parts_.group = nullptr;
  if (static_cast<UIBehaviour*>(parts_.mask) == part) parts_.mask = nullptr;
  if (static_cast<UIBehaviour*>(parts_.selectable) == part) parts_.selectable = nullptr;
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
  // The pivot picks the point between the anchors. With anchors 0 and 1, pivot 0.5 and a parent
  // from x = -100 to 100, the fraction is 0.5 and the reference point is x = 0.
  const glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.min() + anchor * parent.size();
}

Rect RectTransform::ComputeRect(const Rect* parent) const {
  // Parent 200 wide, anchors 0 to 1, sizeDelta -20, pivot 0.5: the width is 180 and x is -90. A
  // root canvas ignores its parent's size, since its sizeDelta is already its full size.
  ++t_rectsComputed;
  glm::vec2 size = sizeDelta_;
  if (parent && !RootCanvasOn(*this)) size += parent->size() * (anchorMax_ - anchorMin_);
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRectOrEmpty() const {
  const RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
  // Recurses up to the root canvas or the topmost rect using sizes alone; no Transform is read or
  // written.
  const RectTransform* p = RootCanvasOn(*this) ? nullptr : parentRect();
  if (!p) return ComputeRect(nullptr);
  const Rect pr = p->rect();
  return ComputeRect(&pr);
}

// The anchored position is the truth; the Transform's local position follows
// it. A local position that differs from what we wrote last was moved by
// someone else (tween, SetParent, SetPosition) and becomes the new anchored
// position in the current parent rect.
void RectTransform::SyncWith(const Rect* parent) const {
  if (RootCanvasOn(*this)) return;  // placed by its canvas
  // Without a parent rect the reference is the origin, so anchored and local position are the
  // same.
  const glm::vec2 ref = parent ? AnchorReference(*parent) : glm::vec2(0);
  Transform& t = transform();
  const glm::vec3 local = t.localPosition();
  // On the first sync nothing has been written yet, so the stored anchored position wins over the
  // Transform. Later, with the reference at 100 and 120 last written, a tween to 150 makes the
  // anchored position 50.
  if (synced_ && (local.x != writtenLocal_.x || local.y != writtenLocal_.y)) anchoredPosition_ = glm::vec2(local) - ref;
  synced_ = true;
  const glm::vec2 desired = ref + anchoredPosition_;
  writtenLocal_ = desired;
  // The Transform is set only on a real difference, and its z is kept, as anchoring covers x and y
  // only.
  if (desired.x != local.x || desired.y != local.y) t.SetLocalPosition({desired, local.z});
}

void RectTransform::Sync() const {
  if (RootCanvasOn(*this)) return;
  // Places this rect alone. Ancestors' sizes are computed, but their Transforms aren't synced, so
  // world positions need SyncChain.
  const RectTransform* p = parentRect();
  if (!p) return SyncWith(nullptr);
  const Rect pr = p->rect();
  SyncWith(&pr);
}

glm::vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
  // Takes over an outside move first, so that the comparison below sees the current position. The
  // size can't change here, hence no geometry bit at the end.
  Sync();
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  Sync();
  MarkDirty(kLayoutDirty);  // a group above puts it back
}

void RectTransform::SetAnchorMin(glm::vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(glm::vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  // The first Sync must run under the old anchors: an outside move is converted with the reference
  // point it was made against. The second one writes the local position for the new anchors.
  // SetPivot follows the same order, since the pivot also shifts the reference point between
  // spread anchors.
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Sync();
  MarkDirty(kLayoutDirty | kGeometryDirty);
}

void RectTransform::SetPivot(glm::vec2 v) {
  if (v == pivot_) return;
  Sync();
  pivot_ = v;
  Sync();
  MarkDirty(kLayoutDirty | kGeometryDirty);
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
  if (v == sizeDelta_) return;
  Sync();
  sizeDelta_ = v;
  Sync();
  MarkDirty(kLayoutDirty | kGeometryDirty);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int a = int(axis);
  const float parentSize = ParentRectOrEmpty().size()[a];
  glm::vec2 delta = sizeDelta_;
  // Inverts ComputeRect on one axis: size 120 in a parent 200 wide with anchors 0.25 and 0.75
  // gives 120 - 100 = 20.
  delta[a] = size - parentSize * (anchorMax_[a] - anchorMin_[a]);
  SetSizeDelta(delta);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  SetAnchors({0, 0}, {1, 1});
  // With left 10, right 30 and pivot 0.5, delta.x is -40 and the anchored x is 10 - 20 = -10. In a
  // parent 200 wide that is a 160 wide rect centred at 90, so its left edge lies at 10.
  const glm::vec2 delta(-(left + right), -(bottom + top));
  SetSizeDelta(delta);
  SetAnchoredPosition(glm::vec2(left, bottom) + delta * pivot_);
}

// Syncs the whole chain from the root down so that world matrices are
// current, applying the root canvas' screen placement on the way.
Rect RectTransform::SyncChain() const {
  // The root canvas ends the recursion; each rect below it is then synced against the parent rect
  // returned by the level above.
  if (Canvas* c = RootCanvasOn(*this)) {
    c->ApplyScreen(Screen::Of(scene()));
    return rect();
  }
  const RectTransform* p = parentRect();
  if (!p) {
    SyncWith(nullptr);
    return ComputeRect(nullptr);
  }
  const Rect pr = p->SyncChain();
  SyncWith(&pr);
  return ComputeRect(&pr);
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
  // Must come before the matrix is read, as it may move this Transform and those above it.
  const Rect r = SyncChain();
  const glm::mat4& m = transform().localToWorldMatrix();
  const glm::vec2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(corners[i], 0, 1));
}

Rect RectTransform::ScreenRect() const {
  glm::vec3 c[4];
  GetWorldCorners(c);
  // Takes the bounds over all four corners, because under rotation or a negative scale the first
  // one needn't be the minimum.
  glm::vec2 lo(c[0]), hi(c[0]);
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, glm::vec2(c[i]));
    hi = glm::max(hi, glm::vec2(c[i]));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void DrivenRectTransformTracker::Add(const Component* /*driver*/, RectTransform* rect, uint32_t properties) {
  // Property bits add up over several calls for one rect, for example one call per axis.
  if (!rect) return;
  rect->driven_ |= properties;
  rects_.push_back(rect);
}

void DrivenRectTransformTracker::Clear() {
  for (auto& r : rects_)
    if (RectTransform* rt = r.Get()) rt->driven_ = 0;
  rects_.clear();
}

RectTransform& UIBehaviour::rectTransform() const { return RectTransform::Of(gameObject()); }

void UIBehaviour::Awake() {
  // Adds a RectTransform if the object has none, then remembers it, so later calls reach the same
  // rect without a search.
  RectTransform& rt = rectTransform();
  rt.AddPart(this);
  registeredWith_ = &rt;
}

void UIBehaviour::SetLayoutDirty() {
  if (RectTransform* rt = registeredWith_.Get()) rt->MarkLayoutDirty();
}

void UIBehaviour::OnEnable() { SetLayoutDirty(); }
void UIBehaviour::OnDisable() { SetLayoutDirty(); }

void UIBehaviour::OnDestroy() {
  // The reference is checked because the RectTransform may already be gone when the object is torn
  // down.
  if (RectTransform* rt = registeredWith_.Get()) rt->RemovePart(this);
  registeredWith_.Reset();
}

// ---------------------------------------------------------------- canvas --

bool Canvas::isRootCanvas() const {
  // Starts at the parent and doesn't look at this canvas' own enabled state; RootCanvasOn tests
  // that separately. Disabled canvases above don't count.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (const RectTransform* rt = RectTransform::Find(t->gameObject()); rt && Live(rt->parts().canvas)) return false;
  return true;
}

float Canvas::scaleFactor() const {
  // A nested canvas reports its root's scale. The value is computed afresh from the scaler instead
  // of read from scale_, so it doesn't depend on ApplyScreen having run.
  const Canvas* root = this;
  if (!isRootCanvas())
    if (Canvas* r = rectTransform().canvas()) root = r;
  if (root->renderMode == RenderMode::WorldSpace) return 1;
  const CanvasScaler* scaler = root->gameObject().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1;
  return scaler->ComputeScale(Screen::Of(scene()));
}

// 48 dp at 420 dpi are 126 pixels; at a canvas scale of 2 that makes 63 units.
float Canvas::DpToUnits(float dp) const { return Screen::Of(scene()).DpToPixels(dp) / scaleFactor(); }

void Canvas::SetWorldSize(glm::vec2 units, glm::vec2 worldSize) {
  renderMode = RenderMode::WorldSpace;
  RectTransform& rt = rectTransform();
  if (rt.sizeDelta_ != units) {
    rt.sizeDelta_ = units;
    rt.MarkDirty(RectTransform::kLayoutDirty | RectTransform::kGeometryDirty);
  }
  // 1000 units across 2 world units give a scale of 0.002. The lower bound keeps a zero size from
  // dividing by zero.
  const glm::vec2 scale = worldSize / glm::max(units, glm::vec2(1e-6f));
  transform().SetLocalScale({scale.x, scale.y, 1});
}

void Canvas::Awake() {
  // The base call registers this canvas with its rect; before that RootCanvasOn can't find it.
  UIBehaviour::Awake();
  if (isRootCanvas()) ApplyScreen(Screen::Of(scene()));
}

// A canvas coming or going changes which rects are placed by the screen.
void Canvas::OnEnable() {
  UIBehaviour::OnEnable();
  scene().GetSystem<UISystem>().AddCanvas(this);
  // The base call marks layout only. Geometry is needed too, because the rects below may now be
  // sized and placed from a different root.
  if (RectTransform* rt = RectTransform::Find(gameObject()))
    rt->MarkDirty(RectTransform::kLayoutDirty | RectTransform::kGeometryDirty);
}

void Canvas::OnDisable() {
  UIBehaviour::OnDisable();
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveCanvas(this);
  if (RectTransform* rt = RectTransform::Find(gameObject()))
    rt->MarkDirty(RectTransform::kLayoutDirty | RectTransform::kGeometryDirty);
}

glm::vec2 Screen::SafeSize() const {
  return glm::max(glm::vec2(1), size() - SafeMin() - glm::vec2(safeInsets.right, safeInsets.top));
}

void Canvas::ApplyScreen(const Screen& screen) {
  // A world-space canvas keeps the size and Transform it was given.
  if (renderMode != RenderMode::ScreenSpaceOverlay) {
    scale_ = 1;
    return;
  }
  float s = ScreenScale(screen);
  // Written as a negated comparison so that NaN also falls back to 1; s is used as a divisor
  // below.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  scale_ = s;
  RectTransform& rt = rectTransform();
  // The scale follows the whole screen; the canvas covers its safe area.
  const glm::vec2 area = screen.SafeSize();
  // Dividing by the scale turns pixels into units: 1080 pixels at scale 2 are 540 units. The
  // fields are compared and written directly, so an unchanged screen marks nothing dirty.
  if (rt.sizeDelta_ != area / s || rt.pivot_ != glm::vec2(0.5f)) {
    rt.sizeDelta_ = area / s;
    rt.pivot_ = {0.5f, 0.5f};
    rt.MarkDirty(RectTransform::kLayoutDirty | RectTransform::kGeometryDirty);
  }
  Transform& t = transform();
  // The pivot is the centre, so the canvas sits at the middle of the safe area.
  const glm::vec3 position(screen.SafeMin() + area * 0.5f, 0);
  if (t.position() != position) t.SetPosition(position);
  if (t.rotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
  // An overlay canvas may hang under a camera (fades): undo the parents' scale.
  glm::vec3 parentScale(1);
  if (Transform* p = t.parent()) parentScale = p->lossyScale();
  const auto safe = [](float v) { return std::abs(v) > 1e-12f ? v : 1.f; };
  // With a parent scale of 2 and s = 3 the local scale is 1.5, which multiplies back to 3. A
  // parent scale of nearly zero counts as 1 to avoid dividing by it.
  const glm::vec3 local(s / safe(parentScale.x), s / safe(parentScale.y), 1 / safe(parentScale.z));
  if (t.localScale() != local) t.SetLocalScale(local);
}

float Canvas::ScreenScale(const Screen& screen) {
  // Every look-up of a rect's root canvas places it again (several times a
  // frame): the scaler and its scale are kept while nothing they come from changed.
  if (scalerFoundAt_ != scene().HierarchyVersion() + 1) {
    scaler_ = gameObject().GetComponent<CanvasScaler>();
    scalerFoundAt_ = scene().HierarchyVersion() + 1;
  }
  const CanvasScaler* scaler = scaler_.Get();
  // Must hold every value ComputeScale reads; one left out would leave a stale scale after it
  // changes. Without a scaler it keeps its defaults.
  ScaleInputs now;
  if (scaler)
    now = {scaler,
           scaler->enabled(),
           int(scaler->uiScaleMode),
           int(scaler->screenMatchMode),
           screen.width,
           screen.height,
           scaler->referenceResolution,
           scaler->matchWidthOrHeight,
           scaler->scaleFactor};
  // scaled_ is tested as well, because default inputs would equal the initial scaledFrom_ before
  // anything was computed.
  if (scaled_ && now == scaledFrom_) return screenScale_;
  screenScale_ = scaler && scaler->enabled() ? scaler->ComputeScale(screen) : 1.f;
  scaledFrom_ = now;
  scaled_ = true;
  return screenScale_;
}

float CanvasScaler::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
  // Keeps zero and negative sizes away from the logarithms.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  match = std::clamp(match, 0.f, 1.f);
  // Blending logarithms treats doubling and halving alike. A 2160 × 1920 screen on a 1080 × 1920
  // reference gives 1 and 0; match 0.5 yields 2^0.5, about 1.41.
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasScaler::ComputeScale(const Screen& screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (screenMatchMode != ScreenMatchMode::MatchWidthOrHeight && referenceResolution.x > 0 &&
      referenceResolution.y > 0) {
    // For ratios 2 and 1, Expand gives 1 and Shrink gives 2. A reference that isn't positive skips
    // this and gets 1 from ScaleFor.
    const glm::vec2 ratio = screen.size() / referenceResolution;
    return screenMatchMode == ScreenMatchMode::Expand ? std::min(ratio.x, ratio.y) : std::max(ratio.x, ratio.y);
  }
  return ScaleFor(screen.size(), referenceResolution, matchWidthOrHeight);
}

// --------------------------------------------------- screen-point helpers --

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              glm::vec2& localPoint) {
  glm::vec3 corners[4];
  rect.GetWorldCorners(corners);  // syncs the chain
  const glm::mat4& m = rect.transform().localToWorldMatrix();
  // Determinant of the matrix' x and y part: zero when the rect is flattened to a line or point on
  // screen. localPoint is then left untouched.
  const float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (std::abs(det) < 1e-12f) return false;
  const glm::vec4 local = glm::inverse(m) * glm::vec4(screenPoint, 0, 1);
  localPoint = glm::vec2(local);
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint) {
  glm::vec2 local;
  // The conversion runs first and, if it fails, local is never read. Both values are relative to
  // the pivot, and points on the edge count as inside.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.rect().Contains(local);
}

}  // namespace platform
