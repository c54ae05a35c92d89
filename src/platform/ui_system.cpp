// The per-scene UI service: registries, the frame's layout pass, the draw
// lists and the raycast.
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui.h"

namespace platform {
namespace {

// Keeps the registries of a scene's UI components and turns them into a sorted list of root
// canvases, a laid-out rect tree, draw lists and raycast hits. BeginFrame sorts the canvases,
// gives them the screen and lets the current event system process input; layout runs at Render, or
// earlier if the draw lists are asked for. Layout works in rounds: dirty rects are synced from the
// outside in, size changes collect layout roots, and rebuilding those may mark more rects. Drawing
// and raycasting then walk the same tree, passing each parent's rect down. These walks start from
// sortedRoots_, so they sort first.
bool Live(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

// Counts the ancestors, so a scene root gives 0. Layout uses it to put outer rects before inner
// ones.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const glm::vec2 lo = glm::max(a.min(), b.min());
  // Clamping to lo makes disjoint rects give an empty rect instead of a negative size: spans 0..10
  // and 20..30 give lo 20, hi 20, width 0.
  const glm::vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Screen bounds of a local rect under a world matrix.
Rect Bounds(const glm::mat4& m, const Rect& r) {
  const glm::vec2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
  glm::vec2 lo(1e30f), hi(-1e30f);
  // All four corners are needed because a rotation can make any of them the extreme one: a 4 by 2
  // rect turned by 90 degrees has bounds of 2 by 4.
  for (const glm::vec2& c : corners) {
    const glm::vec2 p(m * glm::vec4(c, 0, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

UISystem::UISystem(Scene& scene) : scene_(scene) {}
UISystem::~UISystem() = default;

void UISystem::OnPhase(ScenePhase phase) {
  if (phase == ScenePhase::BeginFrame) {
    SortCanvases();
    ApplyScreens();
    // Comes after the sort and the screen update, so input is processed against this frame's
    // canvases.
    if (EventSystem* es = CurrentEventSystem()) es->Process(scene_.input());
    return;
  }
  // Skipped when DrawLists, Prepare or a direct UpdateLayout call has already run the pass in this
  // frame.
  if (phase == ScenePhase::Render && layoutFrame_ != scene_.time().frameCount) UpdateLayout();
}

// ------------------------------------------------------------ registries --

void UISystem::AddCanvas(Canvas* canvas) {
  // Adding a canvas again keeps its place in the list, but still gives it a new registration
  // number and forces the next sort.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
  canvas->registration_ = nextRegistration_++;
  ++canvasChanges_;
}
void UISystem::RemoveCanvas(Canvas* canvas) {
  std::erase(canvases_, canvas);
  // sortedRoots_ holds raw pointers and is otherwise refreshed only by the next sort, so the
  // canvas has to leave it right away.
  std::erase(sortedRoots_, canvas);
  ++canvasChanges_;
}
void UISystem::AddLayoutRoot(Component* controller) {
  // Drops empty refs along with any earlier entry for this controller, so the list has no
  // duplicates and a controller added again moves to the end.
  std::erase_if(layoutControllers_, [&](const Ref<Component>& r) { return !r || r.Get() == controller; });
  layoutControllers_.push_back(controller);
}
void UISystem::RemoveLayoutRoot(Component* controller) {
  std::erase_if(layoutControllers_, [&](const Ref<Component>& r) { return !r || r.Get() == controller; });
}
void UISystem::AddWorldText(WorldText* text) {
  if (std::find(worldTexts_.begin(), worldTexts_.end(), text) == worldTexts_.end()) worldTexts_.push_back(text);
}
void UISystem::RemoveWorldText(WorldText* text) { std::erase(worldTexts_, text); }
void UISystem::AddSelectable(Selectable* s) {
  if (std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end()) selectables_.push_back(s);
}
void UISystem::RemoveSelectable(Selectable* s) { std::erase(selectables_, s); }
void UISystem::AddEventSystem(EventSystem* e) {
  // Erasing before the push moves an already listed system to the back, which makes it the current
  // one. When the current one is removed, the one before it takes over.
  std::erase(eventSystems_, e);
  e->enabledAt_ = nextRegistration_++;
  eventSystems_.push_back(e);
}
void UISystem::RemoveEventSystem(EventSystem* e) { std::erase(eventSystems_, e); }

// The last one enabled: it is kept last in the list.
EventSystem* UISystem::CurrentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.back(); }

// No duplicate check here: a rect queued twice would get a second batch entry with no bits left,
// as TakeDirty clears them at the first.
void UISystem::QueueDirty(RectTransform& rect) { dirty_.push_back(&rect); }

void UISystem::QueueRebuild(RectTransform& root) {
  for (const auto& r : rebuildQueue_)
    if (r.Get() == &root) return;
  rebuildQueue_.push_back(&root);
}

// ---------------------------------------------------------------- canvases --

bool UISystem::HierarchyLess(const Transform& a, const Transform& b) {
  const auto path = [this](const Transform& t, std::vector<int>& out) {
    out.clear();
    const Transform* node = &t;
    for (; node->parent(); node = node->parent()) out.push_back(node->GetSiblingIndex());
    const auto& roots = scene_.roots();
    // The topmost object is ranked by its position in the scene's root list; one not found there
    // gets the list's size and so sorts after the listed roots.
    out.push_back(int(std::find(roots.begin(), roots.end(), node) - roots.begin()));
    std::reverse(out.begin(), out.end());
  };
  path(a, pathA_);
  path(b, pathB_);
  return std::lexicographical_compare(pathA_.begin(), pathA_.end(), pathB_.begin(), pathB_.end());
}

void UISystem::SortCanvases() {
  // Which canvases are roots and their order follow from the canvas list
  // (enabling and disabling a canvas changes it), the hierarchy (parents,
  // sibling order, canvases and rects made or destroyed) and the sorting
  // orders: with all of them as at the last sort, that order still holds.
  const SortKey key{true, canvasChanges_, scene_.HierarchyVersion()};
  // A default SortKey has made == false, so the first call never matches and always sorts. The
  // size check must come first, as the loop reads both lists by the same index.
  bool same = key == sortedFrom_ && sortedOrders_.size() == canvases_.size();
  for (size_t i = 0; same && i < canvases_.size(); ++i) same = sortedOrders_[i] == canvases_[i]->sortingOrder;
  if (same) return;
  sortedFrom_ = key;
  sortedOrders_.clear();
  // Covers every registered canvas, not just the roots, to stay parallel to canvases_.
  for (const Canvas* c : canvases_) sortedOrders_.push_back(c->sortingOrder);
  sortedRoots_.clear();
  for (Canvas* c : canvases_)
    if (Live(c) && c->isRootCanvas()) sortedRoots_.push_back(c);
  // Insertion sort: a handful of canvases, no allocation, stable.
  for (size_t i = 1; i < sortedRoots_.size(); ++i) {
    Canvas* c = sortedRoots_[i];
    size_t j = i;
    const auto before = [&](Canvas* x, Canvas* y) {
      if (x->sortingOrder != y->sortingOrder) return x->sortingOrder < y->sortingOrder;
      return HierarchyLess(x->transform(), y->transform());
    };
    // Shifts only while c is strictly before its neighbour. Orders 5, 0, 5 become 0, 5, 5, and the
    // two fives are placed by hierarchy.
    for (; j > 0 && before(c, sortedRoots_[j - 1]); --j) sortedRoots_[j] = sortedRoots_[j - 1];
    sortedRoots_[j] = c;
  }
}

void UISystem::ApplyScreens() {
  for (Canvas* c : sortedRoots_) c->ApplyScreen(screen);
}

// ------------------------------------------------------------------ layout --

void UISystem::DimensionWalk(RectTransform& rect, const Rect* parent) {
  // Stamps the rect as synced in this round, so WalkDirty won't repeat it if it is also in the
  // batch.
  rect.walked_ = walkRound_;
  // Read and cleared in one step, whether or not the size changed, so the flag silences the
  // rebuild request of this one walk only. The size hooks below still run.
  const bool quiet = std::exchange(rect.quietResize_, false);
  rect.SyncWith(parent);
  const Rect r = rect.ComputeRect(parent);
  if (rect.lastSize_ != r.size()) {
    // A negative stored width means the rect has not been measured yet. Its first size is recorded
    // without a rebuild request or hooks.
    const bool first = rect.lastSize_.x < 0;
    rect.lastSize_ = r.size();
    if (!first) {
      // Whatever was laid out from this size (its own group or fitter, a
      // text that wraps at its width, the group it sits in) is laid out again.
      if (!quiet) AddRoot(LayoutRebuilder::LayoutRootOf(rect));
      // By index: a hook may add components (and so parts) to this object.
      for (size_t i = 0; i < rect.parts_.behaviours.size(); ++i)
        if (UIBehaviour* b = rect.parts_.behaviours[i]; Live(b)) b->OnRectTransformDimensionsChange();
    }
  }
  const Transform& t = rect.transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    GameObject& child = t.GetChild(i)->gameObject();
    if (!child.activeInHierarchy()) continue;
    // The child gets the rect just computed here, so sizes settle from the top down. A child
    // without a rect ends the walk on its branch.
    if (RectTransform* c = RectTransform::Find(child)) DimensionWalk(*c, &r);
  }
}

void UISystem::DetectDimensionChanges() {
  for (Canvas* c : sortedRoots_)
    if (Live(c)) DimensionWalk(c->rectTransform(), nullptr);
}

namespace {

// The enabled root canvas on this very object, if any.
bool IsRootCanvasRect(const RectTransform& rt) {
  const Canvas* c = rt.parts().canvas;
  return Live(c) && c->isRootCanvas();
}

// Drawn: every object from this one up to an enabled canvas has a rect.
bool InCanvasTree(const RectTransform& rect) {
  for (const RectTransform* r = &rect; r; r = r->parentRect())
    if (Live(r->parts().canvas)) return true;
  return false;
}

}  // namespace

// A dirty rect and its subtree, as the canvas walk would see them.
void UISystem::WalkDirty(RectTransform& rect) {
  // The batch is sorted outer first, so a rect inside another dirty subtree has usually been
  // reached through its ancestor by now.
  if (rect.walked_ == walkRound_) return;
  if (!rect.gameObject().activeInHierarchy() || !InCanvasTree(rect)) {
    // The rect isn't walked, so the flag is cleared here; left set, it would silence an unrelated
    // resize later.
    rect.quietResize_ = false;
    return;
  }
  if (IsRootCanvasRect(rect)) return DimensionWalk(rect, nullptr);
  const RectTransform* parent = rect.parentRect();
  if (!parent) return DimensionWalk(rect, nullptr);
  // Only the dirty subtree is walked, so the parent's rect, which DimensionWalk would normally
  // hand down, is asked for here.
  const Rect pr = parent->rect();
  DimensionWalk(rect, &pr);
}

// Moves the marked rects into this round's batch, outer ones first.
void UISystem::TakeDirty() {
  batch_.clear();
  for (const auto& ref : dirty_) {
    RectTransform* rt = ref.Get();
    if (!rt) continue;
    batch_.push_back({ref, Depth(rt->transform()), rt->dirty_});
    // Bits and queue flag are reset before the round does any work, so a change made during the
    // round can queue the rect again for the next one.
    rt->dirty_ = 0;
    rt->queued_ = false;
  }
  dirty_.clear();
  std::sort(batch_.begin(), batch_.end(), [](const DirtyEntry& a, const DirtyEntry& b) { return a.depth < b.depth; });
}

// Ignores null and roots already collected, so several changes under one layout root cost one
// rebuild per round.
void UISystem::AddRoot(RectTransform* root) {
  if (!root) return;
  for (const auto& r : rebuilding_)
    if (r.Get() == root) return;
  rebuilding_.push_back(root);
}

void UISystem::UpdateLayout() {
  // Only records that a pass ran; it doesn't stop a second explicit call in the same frame from
  // running another.
  layoutFrame_ = scene_.time().frameCount;
  const uint64_t rectsBefore = RectTransform::RectsComputed();
  SortCanvases();
  ApplyScreens();
  // Rebuilding changes sizes (so marks rects again), and size hooks may ask
  // for more rebuilds: serve them in the same frame, a few rounds at most;
  // what is left waits for the next pass. A rebuild that changes nothing
  // marks nothing, so a settled layout stops.
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    const bool everything = layoutEverything && round == 0;
    if (dirty_.empty() && rebuildQueue_.empty() && !everything) break;
    // Must advance before any walk, or stamps from the previous round would make WalkDirty skip
    // rects that changed since.
    ++walkRound_;
    TakeDirty();
    rebuilding_.clear();
    if (everything) {
      DetectDimensionChanges();
      for (const auto& ref : layoutControllers_)
        if (Component* c = ref.Get(); Live(c))
          if (RectTransform* rt = RectTransform::Find(c->gameObject())) AddRoot(LayoutRebuilder::LayoutRootOf(*rt));
    }
    // Geometry goes first: these walks add the layout roots of resized rects to rebuilding_, and
    // their hooks may queue rebuilds.
    for (const DirtyEntry& e : batch_)
      if (RectTransform* rt = e.rect.Get(); rt && (e.bits & RectTransform::kGeometryDirty)) WalkDirty(*rt);
    for (const DirtyEntry& e : batch_)
      if (RectTransform* rt = e.rect.Get(); rt && (e.bits & RectTransform::kLayoutDirty))
        AddRoot(LayoutRebuilder::LayoutRootOf(*rt));
    // Read after the walks, so rebuilds requested by size hooks in this round are served in it
    // rather than in the next.
    for (const auto& ref : rebuildQueue_) AddRoot(ref.Get());
    rebuildQueue_.clear();
    // Outer layouts first: they size the inner roots.
    for (size_t i = 1; i < rebuilding_.size(); ++i)
      for (size_t j = i; j > 0 && rebuilding_[j].Get() && rebuilding_[j - 1].Get() &&
                         Depth(rebuilding_[j]->transform()) < Depth(rebuilding_[j - 1]->transform());
           --j)
        std::swap(rebuilding_[j], rebuilding_[j - 1]);
    for (size_t i = 0; i < rebuilding_.size(); ++i)
      if (RectTransform* root = rebuilding_[i].Get()) RebuildNow(*root);
  }
  batch_.clear();
  // The counter is shared by all rects, so only its growth during this pass is added.
  layoutWork_.rects += RectTransform::RectsComputed() - rectsBefore;
}

// ------------------------------------------------------------- draw lists --

void UISystem::Prepare() {
  const long frame = scene_.time().frameCount;
  if (preparedFrame_ == frame) return;
  // Layout has to be finished before the lists are built, but a pass already run in this frame is
  // not repeated.
  if (layoutFrame_ != frame) UpdateLayout();
  BuildDrawLists();
  preparedFrame_ = frame;
}

std::span<const UIDrawList> UISystem::DrawLists() {
  Prepare();
  // The span points into lists_, so it holds only until the lists are built again. It covers
  // listCount_ entries, as lists_ may be longer.
  return {lists_.data(), listCount_};
}

void UISystem::BuildDrawLists() {
  SortCanvases();
  for (Selectable* s : selectables_) s->ApplyTint();
  // Grows but never shrinks, which lets spare lists keep their quad and clip storage for frames
  // with more canvases.
  if (lists_.size() < sortedRoots_.size()) lists_.resize(sortedRoots_.size());
  listCount_ = sortedRoots_.size();
  UIMeshBuilder builder;
  for (size_t i = 0; i < listCount_; ++i) {
    Canvas& canvas = *sortedRoots_[i];
    UIDrawList& list = lists_[i];
    list.canvas = &canvas;
    list.sortingOrder = canvas.sortingOrder;
    list.worldSpace = canvas.renderMode == RenderMode::WorldSpace;
    list.quads.clear();
    list.clipRects.clear();
    builder.list_ = &list;
    // Starts with full alpha and clip -1, which stands for no clip rect.
    DrawNode(canvas.transform(), nullptr, 1, -1, list, builder);
  }
}

void UISystem::DrawNode(Transform& t, const Rect* parent, float alpha, int16_t clip, UIDrawList& list,
                        UIMeshBuilder& builder) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  RectTransform* rt = RectTransform::Find(go);
  if (!rt) return;  // an object without a rect ends the UI tree here
  rt->SyncWith(parent);
  const Rect r = rt->ComputeRect(parent);
  const RectTransform::Parts& parts = rt->parts_;
  // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 draws at 0.25, or at 0.5
  // if it ignores its parents.
  if (CanvasGroup* group = parts.group; Live(group))
    alpha = (group->ignoreParentGroups ? 1.f : alpha) * std::clamp(group->alpha, 0.f, 1.f);
  if (alpha <= 0) return;
  const glm::mat4& m = t.localToWorldMatrix();
  for (size_t i = 0; i < parts.graphics.size(); ++i) {
    Graphic* g = parts.graphics[i];
    if (!Live(g)) continue;
    // Set anew for each graphic, because the one builder is shared by the whole tree.
    builder.toWorld_ = m;
    builder.clip_ = clip;
    builder.multiply_ = g->tint() * glm::vec4(1, 1, 1, alpha);
    g->PopulateMesh(builder);
  }
  // Comes after this object's own graphics, so a mask clips its children but not itself. Nested
  // masks intersect, and since clip is passed by value, siblings keep the outer one.
  if (!list.worldSpace && Live(parts.mask)) {
    Rect box = Bounds(m, r);
    if (clip >= 0) box = Intersect(box, list.clipRects[size_t(clip)]);
    list.clipRects.push_back(box);
    clip = int16_t(list.clipRects.size() - 1);
  }
  for (size_t i = 0; i < t.childCount(); ++i) DrawNode(*t.GetChild(i), &r, alpha, clip, list, builder);
}

// ----------------------------------------------------------------- raycast --

bool UISystem::Hits(const RectTransform& rect, const Rect& r, glm::vec2 point, bool touchTarget) const {
  const glm::mat4& m = rect.transform().localToWorldMatrix();
  const float det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  // A rect flattened to nothing on an axis can't be hit, and its matrix must not be inverted.
  if (std::abs(det) < 1e-12f) return false;
  // Testing in the rect's own space keeps the hit area exact for rotated and scaled rects.
  const glm::vec2 local(glm::inverse(m) * glm::vec4(point, 0, 1));
  Rect area = r;
  if (touchTarget) {
    // Touch targets: at least kMinTouchTargetDp on screen, centred on the rect.
    const glm::vec3 scale = glm::abs(rect.transform().lossyScale());
    const float minPixels = screen.DpToPixels(kMinTouchTargetDp);
    // The minimum is converted from pixels to local units. With a 96 pixel minimum and scale 2,
    // that is 48 units: a rect 20 wide grows by 28, 14 on each side. Larger rects don't grow.
    const glm::vec2 minLocal(minPixels / std::max(scale.x, 1e-6f), minPixels / std::max(scale.y, 1e-6f));
    const glm::vec2 grow = glm::max(minLocal - r.size(), glm::vec2(0));
    area = {r.x - grow.x * 0.5f, r.y - grow.y * 0.5f, r.width + grow.x, r.height + grow.y};
  }
  return area.Contains(local);
}

void UISystem::RaycastNode(Transform& t, const Rect* parent, glm::vec2 point, bool blocked, Canvas& canvas,
                           KeptVector<RaycastResult>& out, int& depth) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  RectTransform* rt = RectTransform::Find(go);
  if (!rt) return;
  rt->SyncWith(parent);
  const Rect r = rt->ComputeRect(parent);
  const RectTransform::Parts& parts = rt->parts_;
  // Blocking is inherited unless the group ignores its parents, and a group that doesn't block
  // raycasts shuts out its whole subtree either way, except below a group that ignores its
  // parents.
  if (CanvasGroup* group = parts.group; Live(group))
    blocked = (group->ignoreParentGroups ? false : blocked) || !group->blocksRaycasts;
  const bool touchTarget = Live(parts.selectable);
  for (Graphic* g : parts.graphics) {
    if (!Live(g)) continue;
    // Counted before the hit test, so a graphic's depth reflects its drawing position in the
    // canvas and doesn't depend on the point.
    ++depth;
    if (blocked || !g->raycastTarget || !Hits(*rt, r, point, touchTarget)) continue;
    RaycastResult hit;
    hit.gameObject = &go;
    hit.graphic = g;
    hit.canvas = &canvas;
    hit.screenPosition = point;
    hit.sortingOrder = canvas.sortingOrder;
    hit.depth = depth;
    out.push_back(hit);
  }
  // Outside the mask the children are skipped; the object's own graphics were already tested,
  // matching how drawing clips.
  if (Live(parts.mask) && !Bounds(t.localToWorldMatrix(), r).Contains(point)) return;
  for (size_t i = 0; i < t.childCount(); ++i) RaycastNode(*t.GetChild(i), &r, point, blocked, canvas, out, depth);
}

void UISystem::RaycastAll(glm::vec2 screenPoint, KeptVector<RaycastResult>& out) {
  out.clear();
  SortCanvases();
  // Goes from the last drawn canvas to the first, so the topmost hits lead the result.
  for (size_t i = sortedRoots_.size(); i-- > 0;) {
    Canvas& canvas = *sortedRoots_[i];
    if (canvas.renderMode == RenderMode::WorldSpace) continue;
    const size_t start = out.size();
    int depth = 0;
    RaycastNode(canvas.transform(), nullptr, screenPoint, false, canvas, out, depth);
    // Reverses only this canvas's hits. If canvas B draws over A, with hits b1, b2 and a1 in
    // drawing order, the result is b2, b1, a1.
    std::reverse(out.begin() + std::ptrdiff_t(start), out.end());  // last drawn first
  }
}

}  // namespace platform
