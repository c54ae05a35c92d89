// Quads of images and text, and world labels.
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace platform {

// ------------------------------------------------------------ mesh builder --

void UIMeshBuilder::AddQuad(const glm::vec2 local[4], const glm::vec2 uv[4], glm::vec4 color, UITexture texture) {
  // Tint and group alpha go in before the test, so a graphic faded out through either of them adds
  // no quads. The list pointer starts out null, and a builder without a list drops whatever it is
  // given.
  color *= multiply_;
  if (color.a <= 0 || !list_) return;
  UIQuad q;
  for (int i = 0; i < 4; ++i) {
    q.pos[i] = glm::vec3(toWorld_ * glm::vec4(local[i], 0, 1));
    q.uv[i] = uv[i];
  }
  q.color = color;
  q.texture = texture;
  q.clip = clip_;
  list_->quads.push_back(q);
}

void UIMeshBuilder::AddRect(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                            UITexture texture) {
  // Empty and inverted rectangles add nothing. AddSliced leans on this: a sprite without a left
  // border gives a first column of zero width, which vanishes here.
  if (max.x <= min.x || max.y <= min.y) return;
  const glm::vec2 p[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const glm::vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  AddQuad(p, uv, color, texture);
}

void UIMeshBuilder::AddTriangle(const glm::vec2 local[3], const glm::vec2 uv[3], glm::vec4 color, UITexture texture) {
  const glm::vec2 p[4] = {local[0], local[1], local[2], local[2]};
  const glm::vec2 t[4] = {uv[0], uv[1], uv[2], uv[2]};
  AddQuad(p, t, color, texture);
}

// ------------------------------------------------------------------ image --
namespace {

// Hands back a reference, to the argument or to the shared white sprite, so the argument must
// outlive its use.
const Sprite& SpriteOrWhite(const Sprite& s) { return s.valid() ? s : SpriteAtlas::Shared().white(); }

glm::vec2 UvAt(const Rect& r, const Sprite& s, glm::vec2 p) {
  // The point's fraction across the rect picks the same fraction of the uv range. In a rect at x
  // 10 with width 200, x 60 gives 0.25, so a range of 0.5 to 0.7 yields 0.55. The floor on the
  // size avoids dividing by zero.
  const glm::vec2 t = (p - r.min()) / glm::max(r.size(), glm::vec2(1e-6f));
  return s.uvMin + t * (s.uvMax - s.uvMin);
}

// Where a ray from the rect's centre at `angle` (radians) leaves the rect.
glm::vec2 RectEdgeAt(const Rect& r, float angle) {
  const glm::vec2 c = r.center();
  const glm::vec2 d(std::cos(angle), std::sin(angle));
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // Distances along the ray to the vertical and the horizontal sides; the nearer one is the exit.
  // In a 100 by 50 rect at 45 degrees they are about 70.7 and 35.4, so the ray leaves through the
  // top. A ray parallel to a pair of sides gets a huge distance, which lets the other pair win.
  const float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
  const float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}

void AddSliced(UIMeshBuilder& b, const Rect& r, const Sprite& s, float unitsPerPixel, glm::vec4 color) {
  glm::vec4 border = s.border * unitsPerPixel;  // left, bottom, right, top in units
  // A rect smaller than its borders shrinks them in proportion.
  const float sx = border.x + border.z > r.width ? r.width / (border.x + border.z) : 1.f;
  // With a height of 30 and borders of 20 and 40, the factor is 0.5: the borders become 10 and 20
  // and the middle row is left with no height.
  const float sy = border.y + border.w > r.height ? r.height / (border.y + border.w) : 1.f;
  border.x *= sx, border.z *= sx, border.y *= sy, border.w *= sy;
  const glm::vec2 uvPerPixel = (s.uvMax - s.uvMin) / glm::max(s.size, glm::vec2(1));
  const float xs[4] = {r.x, r.x + border.x, r.x + r.width - border.z, r.x + r.width};
  const float ys[4] = {r.y, r.y + border.y, r.y + r.height - border.w, r.y + r.height};
  // The uv cuts come from the sprite's own border pixels, not from the scaled or shrunk border, so
  // a corner squeezed on screen still shows all of its art.
  const float us[4] = {s.uvMin.x, s.uvMin.x + s.border.x * uvPerPixel.x, s.uvMax.x - s.border.z * uvPerPixel.x,
                       s.uvMax.x};
  const float vs[4] = {s.uvMin.y, s.uvMin.y + s.border.y * uvPerPixel.y, s.uvMax.y - s.border.w * uvPerPixel.y,
                       s.uvMax.y};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      b.AddRect({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, color,
                UITexture::Sprites);
}

// A pie of `fill` turns from `origin`, as triangles fanned from the centre.
void AddRadial(UIMeshBuilder& b, const Rect& r, const Sprite& s, float fill, int origin, bool clockwise,
               glm::vec4 color) {
  static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees)
  const float start = glm::radians(kStart[std::clamp(origin, 0, 3)]);
  const float dir = clockwise ? -1.f : 1.f;  // y up: clockwise on screen lowers the angle
  // PopulateMesh handles fills of 0 and 1 itself, so the sweep here lies strictly between nothing
  // and a full turn.
  const float sweep = fill * glm::two_pi<float>();
  // Boundary points: the start, every corner passed, the end.
  glm::vec2 points[8];
  // At most six points are stored: the start, up to four corners and the end.
  int n = 0;
  points[n++] = RectEdgeAt(r, start);
  // The order is top right, top left, bottom left, bottom right, and cornerPoints below must keep
  // it because both are indexed alike. The angles depend on the rect's shape: at 200 by 100 the
  // first is about 26.6 degrees, not 45.
  const float cornerAngles[4] = {std::atan2(r.height, r.width), std::atan2(r.height, -r.width),
                                 std::atan2(-r.height, -r.width), std::atan2(-r.height, r.width)};
  // Corners in sweep order: travelled angle from the start in (0, sweep).
  float travelled[4];
  int order[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    float t = (cornerAngles[i] - start) * dir;
    t = std::fmod(t, glm::two_pi<float>());
    // fmod keeps the sign of its input, so negative distances are lifted by a turn. Clockwise from
    // the top (90 degrees) of a square, the top right corner is 45 degrees away, while the top
    // left one comes out as -45 and becomes 315.
    if (t < 0) t += glm::two_pi<float>();
    travelled[i] = t;
  }
  std::sort(order, order + 4, [&](int a, int c) { return travelled[a] < travelled[c]; });
  const glm::vec2 cornerPoints[4] = {r.max(), {r.x, r.y + r.height}, r.min(), {r.x + r.width, r.y}};
  // Half a square, clockwise from the top, sweeps 180 degrees. The right-hand corners at 45 and
  // 135 are passed, those at 225 and 315 are not, so the fan has four boundary points and three
  // triangles.
  for (int i : order)
    if (travelled[i] > 0 && travelled[i] < sweep) points[n++] = cornerPoints[i];
  points[n++] = RectEdgeAt(r, start + dir * sweep);
  const glm::vec2 c = r.center();
  for (int i = 0; i + 1 < n; ++i) {
    // Counter-clockwise triangles whichever way the pie sweeps.
    const glm::vec2 a = clockwise ? points[i + 1] : points[i];
    const glm::vec2 d = clockwise ? points[i] : points[i + 1];
    const glm::vec2 tri[3] = {c, a, d};
    const glm::vec2 uv[3] = {UvAt(r, s, c), UvAt(r, s, a), UvAt(r, s, d)};
    b.AddTriangle(tri, uv, color, UITexture::Sprites);
  }
}

}  // namespace

Rect Image::DrawRect() const {
  Rect r = rectTransform().rect();
  if (!preserveAspect || !sprite->valid() || type == Type::Sliced || sprite->size.y <= 0 || r.height <= 0) return r;
  const float spriteRatio = sprite->size.x / sprite->size.y;
  const float rectRatio = r.width / r.height;
  const glm::vec2 pivot = rectTransform().pivot();
  // The side that limits the sprite is kept and the other shrinks. A 200 by 100 sprite in a 100 by
  // 100 rect gets height 50, and a pivot y of 0.5 lifts it by 25, half of the spare height.
  if (spriteRatio > rectRatio) {
    const float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    const float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::PopulateMesh(UIMeshBuilder& b) {
  const Sprite& s = SpriteOrWhite(sprite);
  const Rect r = DrawRect();
  if (r.width <= 0 || r.height <= 0) return;
  // A sliced image whose sprite has no borders falls through to the single plain quad below.
  if (type == Type::Sliced && s.border != glm::vec4(0)) {
    // A higher multiplier makes thinner borders: 20 border pixels at a multiplier of 2 cover 10
    // units. The floor keeps a zero or negative multiplier from breaking the division, and
    // minWidth and minHeight use the same one.
    AddSliced(b, r, s, 1.f / std::max(pixelsPerUnitMultiplier.get(), 1e-3f), color);
    return;
  }
  const float fill = type == Type::Filled ? std::clamp(fillAmount, 0.f, 1.f) : 1.f;
  if (fill <= 0) return;
  if (fill >= 1) {
    b.AddRect(r.min(), r.max(), s.uvMin, s.uvMax, color, UITexture::Sprites);
    return;
  }
  glm::vec2 min = r.min(), max = r.max();
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // The edge named by the origin stays put and the opposite one moves: 200 wide, filled to
      // 0.25 from the right, keeps the last 50 units.
      if (fillOrigin == OriginRight)
        min.x = max.x - r.width * fill;
      else
        max.x = min.x + r.width * fill;
      break;
    case FillMethod::Vertical:
      if (fillOrigin == OriginTop)
        min.y = max.y - r.height * fill;
      else
        max.y = min.y + r.height * fill;
      break;
    case FillMethod::Radial360:
      AddRadial(b, r, s, fill, fillOrigin, fillClockwise, color);
      return;
  }
  // The uvs are cropped along with the rect, so a partial fill uncovers the picture instead of
  // squeezing it.
  b.AddRect(min, max, UvAt(r, s, min), UvAt(r, s, max), color, UITexture::Sprites);
}

void Image::SetNativeSize() {
  if (!sprite->valid()) return;
  RectTransform& rt = rectTransform();
  rt.SetSizeWithCurrentAnchors(Axis::Horizontal, sprite->size.x);
  rt.SetSizeWithCurrentAnchors(Axis::Vertical, sprite->size.y);
}

float Image::minWidth() const {
  // The two opposite borders together are the least size at which AddSliced need not shrink them.
  if (type != Type::Sliced || !sprite->valid()) return 0;
  return (sprite->border.x + sprite->border.z) / std::max(pixelsPerUnitMultiplier.get(), 1e-3f);
}
float Image::minHeight() const {
  if (type != Type::Sliced || !sprite->valid()) return 0;
  return (sprite->border.y + sprite->border.w) / std::max(pixelsPerUnitMultiplier.get(), 1e-3f);
}
// Without a sprite the answer is 0, not a negative number. GetLayoutProperty skips only negatives,
// so this 0 still counts and can override an element of lower priority.
float Image::preferredWidth() const { return sprite->valid() ? sprite->size.x : 0; }
float Image::preferredHeight() const { return sprite->valid() ? sprite->size.y : 0; }

// ------------------------------------------------------------------- text --

void Text::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  // The version stands in for the string in the cache key, so Relayout compares a number rather
  // than the text.
  ++textVersion_;
  SetLayoutDirty();
}

float Text::preferredWidth() const { return MeasureText(text_, {fontSize, fontStyle, lineSpacing}, 0).width; }

float Text::preferredHeight() const {
  const float width = wrap ? rectTransform().rect().width : 0;
  // A maximum width of 0 means no wrapping, so a rect that has no width yet is measured as
  // unwrapped text.
  return MeasureText(text_, {fontSize, fontStyle, lineSpacing}, std::max(width, 0.f) > 0 ? width : 0).height;
}

float Text::appliedFontSize() {
  Relayout();
  return applied_;
}

const KeptVector<GlyphQuad>& Text::Glyphs() {
  Relayout();
  return glyphs_;
}

void Text::Relayout() {
  const Rect r = rectTransform().rect();
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  // The key must hold every input that affects glyph placement; a setting left out would keep
  // serving old glyphs. Colour is absent because PopulateMesh applies it afterwards.
  const Key key{textVersion_, fontSize, lineSpacing, minFontSize, fontStyle,
                alignment,    wrap,     overflow,    r,           atlas.version()};
  if (key == cached_) return;
  // The version taken before baking: glyphs baked now (or an atlas that
  // grows) change uvs, so the next call lays out once more against them.
  cached_ = key;
  const float maxWidth = wrap ? std::max(r.width, 0.f) : 0.f;
  TextStyle style{fontSize, fontStyle, lineSpacing};
  if (overflow == TextOverflow::Shrink) {
    const auto fits = [&](float size) {
      const TextBlock b = MeasureText(text_, {size, fontStyle, lineSpacing}, maxWidth);
      // Wrapped text is tested on height alone, unwrapped text on width too. The small tolerance
      // stops rounding from shrinking text that fits exactly.
      return b.height <= r.height + 1e-3f && (wrap || b.width <= r.width + 1e-3f);
    };
    if (!fits(fontSize)) {
      // The lower bound is used untested: text too big even at minFontSize is set at that size and
      // runs over. If minFontSize exceeds fontSize, both bounds are fontSize and nothing shrinks.
      float lo = std::min(minFontSize, fontSize.get()), hi = fontSize;
      // Ten halvings narrow a range of 10 to 40 to about 0.03 units. Only sizes that fit move the
      // lower bound, which is why it is the one applied.
      for (int i = 0; i < 10; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
      }
      style.fontSize = lo;
    }
  }
  applied_ = style.fontSize;
  const TextBlock block = BreakLines(text_, style, maxWidth, lines_);
  if (overflow == TextOverflow::Truncate && block.lineCount > 0) {
    // Three lines of 120 in total are 40 each, so a rect 100 high holds 2.5 and keeps two.
    const float lineHeight = block.height / float(block.lineCount);
    const size_t fit = size_t(std::max(0.f, std::floor(r.height / lineHeight + 1e-3f)));
    if (lines_.size() > fit) lines_.resize(fit);
  }
  glyphs_.clear();
  PlaceGlyphs(text_, style, lines_, r.min(), r.size(), alignment, glyphs_);
}

void Text::PopulateMesh(UIMeshBuilder& b) {
  for (const GlyphQuad& q : Glyphs()) b.AddRect(q.min, q.max, q.uvMin, q.uvMax, color, UITexture::Glyphs);
}

// ------------------------------------------------------------ world text --

void WorldText::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  ++textVersion_;
}

const KeptVector<GlyphQuad>& WorldText::Glyphs() {
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  const Key key{textVersion_, fontSize, maxWidth, fontStyle, alignment, atlas.version()};
  if (key == cached_) return glyphs_;
  cached_ = key;
  // Lets a holder of the quads notice a new layout by comparing one number.
  ++glyphsVersion_;
  const TextStyle style{fontSize, fontStyle, 1};
  const TextBlock block = BreakLines(text_, style, maxWidth, lines_);
  // The alignment is read as a 3 by 3 grid, rows from the top. Column 1 and row 1 put the corner
  // at minus half the width and height, centring the block on the origin; row 0 hangs it below the
  // origin and row 2 stands it on top.
  const int column = int(alignment) % 3, row = int(alignment) / 3;
  // The origin is the alignment point of the block.
  const glm::vec2 boxMin(-block.width * 0.5f * float(column), -block.height * (1 - 0.5f * float(row)));
  glyphs_.clear();
  PlaceGlyphs(text_, style, lines_, boxMin, {block.width, block.height}, alignment, glyphs_);
  return glyphs_;
}

void WorldText::OnEnable() { scene().GetSystem<UISystem>().AddWorldText(this); }

void WorldText::OnDisable() {
  // The UI system is only looked up here, and there is nothing to leave when none is found.
  if (auto* ui = scene().FindSystem<UISystem>()) ui->RemoveWorldText(this);
}

}  // namespace platform
