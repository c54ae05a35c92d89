#pragma once
// Text: the glyph atlas, measurement, line breaking and glyph quads.
//
// Fonts are DejaVu Sans and DejaVu Sans Bold (fonts-dejavu-core). Glyphs are
// baked once, as signed distance fields, into one single-channel atlas that
// the renderer uploads; a glyph missing from the atlas is baked on first use
// and bumps the atlas version, so the renderer re-uploads it. Because the
// field is a distance, one bake size stays crisp from small labels to titles.
//
// Units: a font size is the em height in the caller's units (canvas units for
// UI text, world units for world labels); every measurement comes back in the
// same units. Text is UTF-8. Layout space is y up: a block's top edge is at
// the top of the first line, baselines go down from there.
//
// Main thread only (the atlas is shared and grows lazily).
#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kept_heap.h"

namespace platform {

// Where text sits in its box, and how its lines align: row (upper, middle,
// lower) times column (left, center, right).
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class FontStyle { Regular, Bold };

struct TextStyle {
  float fontSize = 40;  // em height, caller's units
  FontStyle style = FontStyle::Regular;
  float lineSpacing = 1;  // multiple of the font's natural line height
};

// Size of a laid-out block of text.
struct TextBlock {
  float width = 0;    // widest line
  float height = 0;   // lineCount × line height
  int lineCount = 0;  // 0 for empty text
};

// One line of a laid-out text: bytes [begin, end) of the source, trailing
// spaces excluded, and its advance width.
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  float width = 0;
};

// One glyph as a quad: position in layout space (y up) and its atlas uv
// (v = 0 at the atlas' first row, which is the bottom of every glyph image).
struct GlyphQuad {
  glm::vec2 min{0, 0};  // bottom-left corner
  glm::vec2 max{0, 0};  // top-right corner
  glm::vec2 uvMin{0, 0};
  glm::vec2 uvMax{0, 0};
};

// Metrics of a baked glyph, in atlas pixels at the bake size.
struct Glyph {
  uint32_t codepoint = 0;
  FontStyle style = FontStyle::Regular;
  float advance = 0;       // pen advance at the bake size
  glm::vec2 offset{0, 0};  // bitmap's bottom-left relative to the pen on the baseline (y up)
  glm::vec2 size{0, 0};    // bitmap size in atlas pixels, SDF padding included
  glm::vec2 uvMin{0, 0}, uvMax{0, 0};
};

// The single-channel distance-field atlas of both font styles.
//
// Texel value v (0..255): 128 on the glyph outline, rising towards the inside
// by kSdfPixelDistScale per bake pixel. A renderer draws coverage as
//   d = v / 255;  w = fwidth(d) (or about 0.7 × kSdfPixelDistScale / 255 / pixels per bake pixel)
//   coverage = smoothstep(0.5 - w, 0.5 + w, d)
// and multiplies its quad colour by that coverage.
class GlyphAtlas {
 public:
  static constexpr float kBakeSize = 48;           // em height in atlas pixels
  static constexpr int kSdfPadding = 6;            // pixels of field around each glyph
  static constexpr float kSdfPixelDistScale = 20;  // texel value change per pixel of distance
  static constexpr int kOnEdgeValue = 128;

  // The process-wide atlas. Fonts load on first use.
  static GlyphAtlas& Shared();

  // Loads the fonts (once). False, with `error` naming the file and the
  // reason, when a font is missing or unreadable; text then measures with a
  // fixed fallback advance and draws nothing, so start-up can stop with the
  // message instead of showing blank labels.
  bool EnsureLoaded(std::string* error = nullptr);

  // The baked glyph of a code point; an unknown code point gives the glyph of
  // '?', then of ' '. Never null once loaded; null when the fonts failed to load.
  const Glyph* Find(uint32_t codepoint, FontStyle style);
  float Advance(uint32_t codepoint, FontStyle style);             // pen advance in bake pixels; bakes nothing
  float Kerning(uint32_t left, uint32_t right, FontStyle style);  // bake pixels, usually <= 0

  // Vertical metrics per em (ascent above the baseline, descent below it, both positive).
  float Ascent(FontStyle style) const;
  float Descent(FontStyle style) const;
  float LineHeight(FontStyle style) const;  // ascent + descent + line gap, per em

  // Pixels for the renderer: width × height bytes, row 0 first (v = 0).
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }  // bumped whenever pixels change
  size_t glyphCount() const;

  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
  ~GlyphAtlas();

 private:
  GlyphAtlas();
  struct Impl;
  Impl* impl_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
  friend struct Impl;
};

// Measures text. With maxWidth > 0 lines break at spaces so that none is
// wider than maxWidth (a word longer than a line breaks between characters);
// '\n' always breaks. Does not allocate once the shared scratch has grown.
TextBlock MeasureText(std::string_view text, float fontSize, FontStyle style = FontStyle::Regular, float maxWidth = 0,
                      float lineSpacing = 1);
TextBlock MeasureText(std::string_view text, const TextStyle& style, float maxWidth = 0);

// Breaks text into lines (rules as MeasureText); `lines` is cleared first.
TextBlock BreakLines(std::string_view text, const TextStyle& style, float maxWidth, KeptVector<TextLine>& lines);

// Lays text out in the box [boxMin, boxMin + boxSize] (layout space, y up)
// with the alignment, breaking lines at boxSize.x when `wrap`. Appends one
// quad per visible glyph to `out` (cleared first); spaces make no quad.
// Text taller or wider than the box overflows it around the aligned edge.
// `lines` is scratch storage the caller keeps to avoid allocation.
TextBlock LayoutGlyphs(std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
                       TextAnchor alignment, bool wrap, KeptVector<GlyphQuad>& out, KeptVector<TextLine>& lines);
// Places already broken lines (from BreakLines, possibly shortened) in the
// box; appends to `out` without clearing it.
void PlaceGlyphs(std::string_view text, const TextStyle& style, const KeptVector<TextLine>& lines, glm::vec2 boxMin,
                 glm::vec2 boxSize, TextAnchor alignment, KeptVector<GlyphQuad>& out);

// Decodes one UTF-8 code point at `pos` and advances it; malformed bytes
// decode as U+FFFD one byte at a time.
uint32_t DecodeUtf8(std::string_view text, size_t& pos);
// Appends the UTF-8 encoding of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, uint32_t codepoint);
// Byte length of the last code point of `text` (0 when empty).
size_t LastCodepointLength(std::string_view text);

}  // namespace platform
