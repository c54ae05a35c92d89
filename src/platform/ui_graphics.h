#pragma once
// What the UI draws: the draw data the renderer consumes, Graphic, Image,
// Text and the world labels (WorldText).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/ui_layout.h"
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

// ------------------------------------------------------------------ image --
class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
  enum { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };
  enum { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

  LayoutInput<Sprite> sprite{this, {}};  // none draws a plain rectangle
  LayoutInput<Type> type{this, Type::Simple};
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;    // Radial360: sweep direction as seen on screen
  float fillAmount = 1;         // 0..1 (clamped when drawn)
  bool preserveAspect = false;  // Simple/Filled: fit the sprite's aspect inside the rect, placed by the pivot
  LayoutInput<float> pixelsPerUnitMultiplier{this, 1};  // Sliced: border pixels per unit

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
// What changes its preferred size (the text, font size, style, line spacing
// and wrapping) marks its layout dirty.
class Text : public Graphic, public ILayoutElement {
 public:
  LayoutInput<float> fontSize{this, 40};  // em height, units
  LayoutInput<FontStyle> fontStyle{this, FontStyle::Regular};
  TextAnchor alignment = TextAnchor::UpperLeft;
  LayoutInput<bool> wrap{this, true};  // break lines at the rect's width
  TextOverflow overflow = TextOverflow::Overflow;
  LayoutInput<float> lineSpacing{this, 1};
  float minFontSize = 10;  // Shrink only

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);  // no-op when unchanged; reuses storage
  void SetBold(bool bold) { fontStyle = bold ? FontStyle::Bold : FontStyle::Regular; }

  // Glyph quads of the current text in the local rect space, cached until
  // the text, its settings or the rect change.
  const KeptVector<GlyphQuad>& Glyphs();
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
  KeptVector<GlyphQuad> glyphs_;
  KeptVector<TextLine> lines_;
  float applied_ = 0;
};
using TextLabel = Text;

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
  uint64_t textVersion() const { return textVersion_; }  // moves with every change of the text

  // Glyph quads in the local plane (cached until something changes).
  const KeptVector<GlyphQuad>& Glyphs();
  uint64_t glyphsVersion() const { return glyphsVersion_; }  // moves each time Glyphs lays them out again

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
  uint64_t glyphsVersion_ = 0;
  KeptVector<GlyphQuad> glyphs_;
  KeptVector<TextLine> lines_;
};

}  // namespace platform
