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
