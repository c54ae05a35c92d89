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
//   Render      layout of what changed since the last frame: the rects
//               marked dirty are synced with their subtrees, and the layout
//               roots above them are rebuilt (bottom-up sizes, then top-down
//               placement, horizontal before vertical); an unchanged UI is
//               not laid out at all (see UISystem::UpdateLayout). The draw lists are made when
//               first asked for in a frame (UISystem::DrawLists, which the
//               renderer calls), so headless runs never build them.
// Main thread only.
//
// This is the one include for users of the UI. The pieces, one per source file:
//   ui_rect.h      Screen, Rect, RectTransform, UIBehaviour, Canvas and its helpers
//   ui_layout.h    layout elements and controllers, layout groups, ContentSizeFitter
//   ui_graphics.h  draw data, Graphic, Image, Text, WorldText
//   ui_events.h    Selectable, Button, InputField, EventSystem
//   ui_system.h    UISystem, the per-scene service behind all of them
#include "platform/ui_events.h"
#include "platform/ui_graphics.h"
#include "platform/ui_layout.h"
#include "platform/ui_rect.h"
#include "platform/ui_system.h"
