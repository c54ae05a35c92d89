#pragma once
// UISystem: the per-scene UI service (registries, pointer routing, layout
// and draw lists).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_events.h"
#include "platform/ui_graphics.h"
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

// -------------------------------------------------------------- UI system --
// The per-scene UI service: the screen, canvas and label registries,
// pointer routing (BeginFrame) and layout + draw lists (Render).
class UISystem : public SceneSystem {
 public:
  static constexpr SystemSlot kSlot = SystemSlot::UI;
  explicit UISystem(Scene& scene);
  ~UISystem() override;

  Screen screen;

  void OnPhase(ScenePhase phase) override;

  // Layout (if not yet run this frame) and this frame's draw lists. Runs
  // once per frame: a second call in the same frame does nothing.
  void Prepare();
  // Runs the layout pass now, without drawing. Only what changed since the
  // last pass is visited: the rects marked dirty (RectTransform::
  // MarkLayoutDirty; their setters, hierarchy, activity and the components'
  // LayoutInput settings mark them) are synced with their subtrees, and the
  // layout roots above them, above every rect whose size changed and those
  // asked for by LayoutRebuilder are rebuilt. A pass in which nothing
  // changed computes no rect.
  void UpdateLayout();

  // What the layout passes did so far: layout roots rebuilt, and rects
  // computed (each rect() or layout step of an element counts one).
  struct LayoutWork {
    uint64_t rebuilds = 0;
    uint64_t rects = 0;
  };
  const LayoutWork& layoutWork() const { return layoutWork_; }
  // true: every pass also syncs every canvas and rebuilds every enabled
  // layout group and fitter, as if everything had changed (to compare with
  // when a layout looks stale; slower).
  bool layoutEverything = false;
  // One list per enabled root canvas in drawing order (lowest sorting order
  // first); prepares this frame's lists if that has not happened yet.
  std::span<const UIDrawList> DrawLists();

  // Enabled world labels, in enabling order.
  const std::vector<WorldText*>& WorldTexts() const { return worldTexts_; }

  void RaycastAll(glm::vec2 screenPoint, KeptVector<RaycastResult>& out);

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
  void QueueDirty(RectTransform& rect);  // called once per rect until the pass serves it
  void RebuildNow(RectTransform& root);

 private:
  void SortCanvases();
  void ApplyScreens();
  bool HierarchyLess(const Transform& a, const Transform& b);
  void DetectDimensionChanges();
  void DimensionWalk(RectTransform& rect, const Rect* parent);
  void WalkDirty(RectTransform& rect);
  void TakeDirty();
  void AddRoot(RectTransform* root);
  void BuildDrawLists();
  void DrawNode(Transform& t, const Rect* parent, float alpha, int16_t clip, UIDrawList& list, UIMeshBuilder& builder);
  void RaycastNode(Transform& t, const Rect* parent, glm::vec2 point, bool blocked, Canvas& canvas,
                   KeptVector<RaycastResult>& out, int& depth);
  bool Hits(const RectTransform& rect, const Rect& r, glm::vec2 point, bool touchTarget) const;

  Scene& scene_;
  std::vector<Canvas*> canvases_;                  // enabled canvases (root or not)
  std::vector<Canvas*> sortedRoots_;               // enabled root canvases, drawing order
  std::vector<Ref<Component>> layoutControllers_;  // enabled groups and fitters
  std::vector<Ref<RectTransform>> rebuildQueue_;
  std::vector<Ref<RectTransform>> rebuilding_;
  std::vector<Ref<RectTransform>> dirty_;  // marked since the last round took them
  struct DirtyEntry {
    Ref<RectTransform> rect;
    int depth;
    uint8_t bits;
  };
  std::vector<DirtyEntry> batch_;  // this round's dirty rects, outer first
  uint32_t walkRound_ = 0;         // stamps the rects synced in a round
  LayoutWork layoutWork_;
  // While a rebuild runs, the rects it changes are only synced afterwards;
  // its root is laid out again when a size really changed (see RebuildNow).
  friend class RectTransform;
  int rebuildDepth_ = 0;
  bool quietRebuild_ = false;  // the running rebuild's root has no layout controller
  std::vector<WorldText*> worldTexts_;
  std::vector<Selectable*> selectables_;
  std::vector<EventSystem*> eventSystems_;
  std::vector<UIDrawList> lists_;
  std::vector<int> pathA_, pathB_;  // scratch for hierarchy order
  // What sortedRoots_ was sorted from: the canvas list (its changes), the
  // hierarchy and every canvas' sorting order; all the same, same order.
  struct SortKey {
    bool made = false;
    uint64_t canvasChanges = 0, hierarchy = 0;
    bool operator==(const SortKey&) const = default;
  } sortedFrom_;
  std::vector<int> sortedOrders_;  // sortingOrder of canvases_[i] at that sort
  uint64_t canvasChanges_ = 0;
  size_t listCount_ = 0;
  long preparedFrame_ = -1;
  long layoutFrame_ = -1;
  uint64_t nextRegistration_ = 1;
};

}  // namespace platform
