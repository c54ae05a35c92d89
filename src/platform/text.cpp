/*
 * Turns UTF-8 text into measured lines and textured quads, backed by a distance-field atlas that
 * fills on demand. BreakLines decodes code points and sums advances, which looks glyphs up without
 * baking them. PlaceGlyphs then walks the resulting byte ranges and calls Find, which bakes a
 * glyph's field into the atlas the first time it is needed. Font loading happens once, behind the
 * first look-up or metrics query, and a failure is remembered. Measuring then falls back to fixed
 * metrics and placing emits nothing. The atlas, its glyph table and the measuring scratch are
 * process-wide, so calls must not overlap.
 */
#include "platform/text.h"

#include "platform/kept_heap.h"

// A glyph's outline and distance field are worked out in buffers on the kept
// heap, so a character drawn for the first time in a frame reuses freed ones.
#define STBTT_malloc(size, user) ((void)(user), ::platform::kept_heap::Allocate(size))
// Both macros must be defined before the stb include below, and must stay a pair: stb releases
// with this one what it took with the other, including the bitmap handed to Bake.
#define STBTT_free(block, user) ((void)(user), ::platform::kept_heap::Free(block))
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/log.h"

namespace platform {
namespace {

// Indexed by FontStyle's integer value, so the order must match the enum: Regular, then Bold.
constexpr const char* kFontFiles[2] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
// The width stays fixed and only the height grows, so u coordinates and row offsets already handed
// out survive a growth.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
// Heights go 512, 1024, 2048, 4096; one more doubling would pass this limit and is refused. Load
// also reserves pixel storage for this height, 1024 × 4096 bytes.
constexpr int kAtlasMaxHeight = 4096;
constexpr int kGap = 1;  // empty texels between glyphs so filtering never bleeds
constexpr uint32_t kReplacement = 0xFFFD;

// Metrics used when the fonts could not be loaded: text still measures
// (so layout does not collapse) but draws nothing.
constexpr float kFallbackAdvance = 0.6f;
// Together with the descent this makes exactly one em, so at font size 40 a fallback line is 40
// high and each character advances 24.
constexpr float kFallbackAscent = 0.76f;
constexpr float kFallbackDescent = 0.24f;

// The style sits above the 32 code point bits, so the two styles of one character cannot collide:
// bold 'A' is 0x100000041.
uint64_t GlyphKey(uint32_t codepoint, FontStyle style) { return (uint64_t(style) << 32) | codepoint; }

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as a failure, because the font parser reads header bytes from the buffer
  // straight away.
  return !out.empty();
}

}  // namespace

struct GlyphAtlas::Impl {
  struct Face {
    // stbtt_fontinfo keeps a pointer into these bytes, so they must stay alive and unmoved for as
    // long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;                                                          // font units -> bake pixels
    float ascent = kFallbackAscent, descent = kFallbackDescent, lineGap = 0;  // per em
  };
  // A glyph's metrics are known as soon as it is looked up; its distance
  // field is baked into the atlas only when a quad needs it.
  struct Entry {
    Glyph glyph;
    int index = 0;  // glyph index in the font
    bool baked = false;
  };

  // Size, pixels and version live in the owner, where its inline accessors read them; this struct
  // writes them as a friend.
  GlyphAtlas& owner;
  bool tried = false;
  bool loaded = false;
  std::string error;
  Face faces[2];
  std::unordered_map<uint64_t, Entry, std::hash<uint64_t>, std::equal_to<>,
                     kept_heap::Allocator<std::pair<const uint64_t, Entry>>>
      entries;
  // Indexed by style * 128 + code point, so bold 'A' is slot 193. A null slot means not looked up
  // yet, or not in the font.
  std::array<Entry*, 2 * 128> ascii{};  // fast path for ASCII look-ups
  // Shelf packer.
  int shelfX = kGap, shelfY = kGap, shelfHeight = 0;

  explicit Impl(GlyphAtlas& atlas) : owner(atlas) {}

  bool Load() {
    // A failed load is not retried: later calls return false at once and the first error text is
    // kept.
    if (tried) return loaded;
    tried = true;
    for (int s = 0; s < 2; ++s) {
      Face& f = faces[s];
      if (!ReadFile(kFontFiles[s], f.data)) {
        error = std::string("cannot read the font ") + kFontFiles[s] + " (install fonts-dejavu-core)";
        return false;
      }
      if (!stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0))) {
        error = std::string("the font ") + kFontFiles[s] + " is not a TrueType font";
        return false;
      }
      f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, kBakeSize);
      int ascent = 0, descent = 0, gap = 0;
      stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
      // Dividing the bake size back out leaves a per-em value. With 2048 units per em, scale is 48
      // / 2048, so an ascent of 1536 units gives 36 bake pixels and then 0.75.
      f.ascent = ascent * f.scale / kBakeSize;
      // stb reports the descent as negative below the baseline; the sign is flipped so that
      // callers can add ascent and descent.
      f.descent = -descent * f.scale / kBakeSize;
      f.lineGap = gap * f.scale / kBakeSize;
    }
    owner.width_ = kAtlasWidth;
    owner.height_ = kAtlasStartHeight;
    // Room for the tallest atlas from the start: a glyph drawn for the
    // first time in a frame may make the atlas grow, and growing within the
    // room reallocates nothing. Rows beyond the atlas's height are never
    // written, so the system does not back them with memory.
    owner.pixels_.reserve(size_t(owner.width_) * kAtlasMaxHeight);
    owner.pixels_.assign(size_t(owner.width_) * owner.height_, 0);
    owner.version_ = 1;
    loaded = true;
    return true;
  }

  Entry* Lookup(uint32_t cp, FontStyle style) {
    if (!Load()) return nullptr;
    const int s = int(style);
    if (cp < 128 && ascii[s * 128 + cp]) return ascii[s * 128 + cp];
    auto it = entries.find(GlyphKey(cp, style));
    if (it != entries.end()) return &it->second;
    const Face& f = faces[s];
    int index = stbtt_FindGlyphIndex(&f.info, int(cp));
    // Index 0 is the font's missing glyph. '?' and ' ' are let through even then, which ends the
    // recursion below after one step.
    if (index == 0 && cp != '?' && cp != ' ') {
      // Unknown: share the entry of '?' (or ' ' if even that is missing).
      Entry* fallback = Lookup(stbtt_FindGlyphIndex(&f.info, '?') ? '?' : ' ', style);
      return fallback;
    }
    Entry e;
    e.index = index;
    e.glyph.codepoint = cp;
    e.glyph.style = style;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &advance, &lsb);
    e.glyph.advance = advance * f.scale;
    Entry* stored = &entries.emplace(GlyphKey(cp, style), e).first->second;  // node address is stable
    // Only characters with an entry of their own reach this point; a substituted one takes the
    // slower path on each look-up.
    if (cp < 128) ascii[s * 128 + cp] = stored;
    return stored;
  }

  // Finds room for a w×h bitmap, growing the atlas upwards when full.
  bool Reserve(int w, int h, int& x, int& y) {
    // Glyphs fill a shelf from left to right, and a full shelf starts the next one above its
    // tallest glyph. With shelfX 990 and w 40, 990 + 40 + 1 exceeds 1024, so the glyph opens a new
    // shelf.
    if (shelfX + w + kGap > owner.width_) {
      shelfX = kGap;
      shelfY += shelfHeight + kGap;
      shelfHeight = 0;
    }
    while (shelfY + h + kGap > owner.height_) {
      if (owner.height_ * 2 > kAtlasMaxHeight) return false;
      Grow();
    }
    x = shelfX;
    y = shelfY;
    shelfX += w + kGap;
    shelfHeight = std::max(shelfHeight, h);
    return true;
  }

  // Doubles the height. Rows keep their index (row 0 stays at v = 0), so only
  // the v coordinates of baked glyphs change.
  void Grow() {
    const int oldHeight = owner.height_;
    owner.height_ *= 2;
    owner.pixels_.resize(size_t(owner.width_) * owner.height_, 0);
    // A row keeps its index while the height doubles, so v halves: row 256 is v 0.5 at height 512
    // and 0.25 at 1024.
    const float ratio = float(oldHeight) / float(owner.height_);
    for (auto& [key, e] : entries) {
      if (!e.baked) continue;
      e.glyph.uvMin.y *= ratio;
      e.glyph.uvMax.y *= ratio;
    }
  }

  void Bake(Entry& e) {
    if (e.baked) return;
    // Set before any work, so an empty glyph or one that found no room is not tried, or logged,
    // again. Its size stays zero, which PlaceGlyphs takes as advance without a quad.
    e.baked = true;
    const Face& f = faces[int(e.glyph.style)];
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&f.info, f.scale, e.index, kSdfPadding, kOnEdgeValue, kSdfPixelDistScale, &w,
                                           &h, &xoff, &yoff);
    if (!sdf) return;  // an empty glyph (space): advance only
    int x = 0, y = 0;
    if (!Reserve(w, h, x, y)) {
      Log::Error("[GlyphAtlas] the glyph atlas is full; U+" + std::to_string(e.glyph.codepoint) + " is not drawn");
      stbtt_FreeSDF(sdf, nullptr);
      return;
    }
    // stb rows run top-down; atlas rows run bottom-up (row 0 = v 0).
    for (int r = 0; r < h; ++r)
      std::copy_n(sdf + size_t(r) * w, w, owner.pixels_.begin() + size_t(y + h - 1 - r) * owner.width_ + x);
    stbtt_FreeSDF(sdf, nullptr);
    e.glyph.size = {float(w), float(h)};
    // yoff is the bitmap's top measured downwards from the baseline. A 34 pixel tall glyph
    // standing on the baseline has 6 of padding on each side: yoff -40, h 46, so its bottom lands
    // at -6.
    e.glyph.offset = {float(xoff), float(-(yoff + h))};
    // Must come after Reserve, which may have doubled the height that v is divided by.
    e.glyph.uvMin = {float(x) / owner.width_, float(y) / owner.height_};
    e.glyph.uvMax = {float(x + w) / owner.width_, float(y + h) / owner.height_};
    ++owner.version_;
  }
};

// Impl's constructor may only store the reference: impl_ is declared before width_, height_ and
// pixels_, so those are initialised afterwards and would wipe anything loaded here.
GlyphAtlas::GlyphAtlas() : impl_(new Impl(*this)) {}
GlyphAtlas::~GlyphAtlas() { delete impl_; }

GlyphAtlas& GlyphAtlas::Shared() {
  static GlyphAtlas atlas;
  return atlas;
}

bool GlyphAtlas::EnsureLoaded(std::string* error) {
  const bool ok = impl_->Load();
  if (!ok && error) *error = impl_->error;
  return ok;
}

// The pointer goes to the stored entry, which is not erased while the atlas lives. A later growth
// rewrites its v coordinates in place.
const Glyph* GlyphAtlas::Find(uint32_t codepoint, FontStyle style) {
  Impl::Entry* e = impl_->Lookup(codepoint, style);
  if (!e) return nullptr;
  impl_->Bake(*e);
  return &e->glyph;
}

// Takes the code points as given, without the '?' substitution that Lookup makes.
float GlyphAtlas::Kerning(uint32_t left, uint32_t right, FontStyle style) {
  if (!impl_->Load()) return 0;
  const Impl::Face& f = impl_->faces[int(style)];
  return stbtt_GetCodepointKernAdvance(&f.info, int(left), int(right)) * f.scale;
}

float GlyphAtlas::Ascent(FontStyle style) const { return impl_->faces[int(style)].ascent; }
float GlyphAtlas::Descent(FontStyle style) const { return impl_->faces[int(style)].descent; }
float GlyphAtlas::LineHeight(FontStyle style) const {
  const Impl::Face& f = impl_->faces[int(style)];
  return f.ascent + f.descent + f.lineGap;
}
size_t GlyphAtlas::glyphCount() const { return impl_->entries.size(); }

// ------------------------------------------------------------------ UTF-8 --

uint32_t DecodeUtf8(std::string_view text, size_t& pos) {
  // Reads unsigned, since char may be signed and would break the comparisons. The caller must make
  // sure that pos is below text.size().
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  uint32_t cp = 0;
  // The lead byte's high bits give the number of continuation bytes, its low bits the top of the
  // value. E2 82 AC starts with 2 and two more bytes, then builds 0x82 and 0x20AC.
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  // The sequence is cut off by the end of the text. Only the lead byte is consumed, so decoding
  // resumes at the very next byte.
  if (pos + extra >= text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr uint32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past Unicode's end and UTF-16 surrogates. C0 80 would decode to
  // 0, below the two-byte minimum 0x80, so it yields two replacement characters, one per byte.
  if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += size_t(extra) + 1;
  return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Replaced before the length is chosen, so an invalid value comes out as the three bytes of
  // U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// For text ending in E2 82 AC, n moves from 1 to 3, stops at the lead byte E2 and gives 3.
size_t LastCodepointLength(std::string_view text) {
  if (text.empty()) return 0;
  size_t n = 1;
  // Step back over continuation bytes, at most three.
  while (n < text.size() && n < 4 && (uint8_t(text[text.size() - n]) & 0xC0) == 0x80) ++n;
  if ((uint8_t(text[text.size() - n]) & 0xC0) == 0x80) return 1;  // stray continuation byte
  return n;
}

// ----------------------------------------------------------------- layout --
namespace {

// Metrics of one style scaled to a font size. Measuring never bakes
// distance fields; only placing glyphs does.
struct Metrics {
  GlyphAtlas& atlas;
  FontStyle style;
  // At font size 24 this is 24 / 48 = 0.5. It applies to advances and kerning; vertical metrics
  // are per em and are multiplied by fontSize instead.
  float scale;  // bake pixels -> caller units
  float fontSize;
  bool loaded;

  explicit Metrics(const TextStyle& s)
      : atlas(GlyphAtlas::Shared()),
        style(s.style),
        scale(s.fontSize / GlyphAtlas::kBakeSize),
        fontSize(s.fontSize),
        loaded(atlas.EnsureLoaded()) {}

  float Advance(uint32_t cp, uint32_t prev) const {
    if (!loaded) return kFallbackAdvance * fontSize;
    float adv = atlas.Advance(cp, style) * scale;
    // A prev of 0 marks the start of a line, where there is nothing to kern against.
    if (prev) adv += atlas.Kerning(prev, cp, style) * scale;
    return adv;
  }
  float LineHeight(float spacing) const {
    const float lh = loaded ? atlas.LineHeight(style) : kFallbackAscent + kFallbackDescent;
    return lh * fontSize * spacing;
  }
  float Ascent() const { return (loaded ? atlas.Ascent(style) : kFallbackAscent) * fontSize; }
  float Descent() const { return (loaded ? atlas.Descent(style) : kFallbackDescent) * fontSize; }
};

// One buffer serves every MeasureText call, so its lines last only until the next one; clearing it
// keeps the capacity.
KeptVector<TextLine>& SharedLines() {
  static KeptVector<TextLine> lines;
  return lines;
}

}  // namespace

float GlyphAtlas::Advance(uint32_t codepoint, FontStyle style) {
  Impl::Entry* e = impl_->Lookup(codepoint, style);
  return e ? e->glyph.advance : 0;
}

TextBlock BreakLines(std::string_view text, const TextStyle& style, float maxWidth, KeptVector<TextLine>& lines) {
  lines.clear();
  TextBlock block;
  // Empty text has no lines, whereas a lone newline has two empty ones.
  if (text.empty()) return block;
  Metrics m(style);
  constexpr float kEpsilon = 1e-3f;

  // contentEnd and contentWidth stop after the last non-space character, while x also counts
  // spaces. With advances of 10 and maxWidth 35, "aa bb" records a break at byte 2, width 20; the
  // first b starts at x 30 and would reach 40, so [0, 2) is emitted and the second line becomes
  // [3, 5), width 20.
  size_t lineStart = 0, contentEnd = 0, wordStart = 0, breakEnd = 0;
  float x = 0, contentWidth = 0, xAtWordStart = 0, breakWidth = 0;
  bool haveBreak = false, afterSpace = false;
  uint32_t prev = 0;
  // Reads lineStart by reference, so it must be called before lineStart moves on.
  const auto emit = [&](size_t end, float width) {
    lines.push_back({lineStart, end, width});
    block.width = std::max(block.width, width);
  };

  size_t pos = 0;
  while (pos < text.size()) {
    const size_t cpStart = pos;
    const uint32_t cp = DecodeUtf8(text, pos);
    // Skipped without touching the line state, so "\r\n" breaks just like "\n".
    if (cp == '\r') continue;
    if (cp == '\n') {
      emit(contentEnd, contentWidth);
      lineStart = contentEnd = wordStart = pos;
      x = contentWidth = xAtWordStart = 0;
      haveBreak = afterSpace = false;
      prev = 0;
      continue;
    }
    float adv = m.Advance(cp, prev);
    if (cp == ' ') {
      // Only the first space after content records a break, so a run of spaces is dropped whole
      // when the line breaks there. Leading spaces record none.
      if (!afterSpace && contentEnd > lineStart) {
        breakEnd = contentEnd;
        breakWidth = contentWidth;
        haveBreak = true;
      }
      afterSpace = true;
      x += adv;
      prev = cp;
      continue;
    }
    if (afterSpace || cpStart == lineStart) {
      wordStart = cpStart;
      xAtWordStart = x;
      afterSpace = false;
    }
    // Requiring content on the line gives each line at least one character, even when that
    // character alone is wider than maxWidth. The epsilon absorbs rounding in the summed advances.
    if (maxWidth > 0 && contentEnd > lineStart && x + adv > maxWidth + kEpsilon) {
      if (haveBreak && wordStart > lineStart) {
        // Move the current word to a new line.
        emit(breakEnd, breakWidth);
        lineStart = wordStart;
        // What has been laid out of the word is shifted to start at 0, so its characters need no
        // second measuring.
        x -= xAtWordStart;
        contentWidth -= xAtWordStart;
        xAtWordStart = 0;
      } else {
        // A word wider than the line: break between characters.
        emit(contentEnd, contentWidth);
        lineStart = wordStart = cpStart;
        x = contentWidth = xAtWordStart = 0;
        // Measured again without kerning, because the previous character is now on another line.
        adv = m.Advance(cp, 0);
      }
      // The recorded break belongs to the line just emitted and must not be used for the new one.
      haveBreak = false;
    }
    x += adv;
    contentEnd = pos;
    contentWidth = x;
    prev = cp;
  }
  // Runs unconditionally, so "a\n" counts two lines and text of only spaces gives one line of
  // width 0.
  emit(contentEnd, contentWidth);
  block.lineCount = int(lines.size());
  block.height = float(block.lineCount) * m.LineHeight(style.lineSpacing);
  return block;
}

TextBlock MeasureText(std::string_view text, const TextStyle& style, float maxWidth) {
  return BreakLines(text, style, maxWidth, SharedLines());
}

TextBlock MeasureText(std::string_view text, float fontSize, FontStyle style, float maxWidth, float lineSpacing) {
  return MeasureText(text, TextStyle{fontSize, style, lineSpacing}, maxWidth);
}

// The lines hold byte offsets, so text must be the same string they were broken from. A caller
// that shortens a line must update its width too, since alignment relies on it.
void PlaceGlyphs(std::string_view text, const TextStyle& style, const KeptVector<TextLine>& lines, glm::vec2 boxMin,
                 glm::vec2 boxSize, TextAnchor alignment, KeptVector<GlyphQuad>& out) {
  Metrics m(style);
  if (!m.loaded || lines.empty()) return;
  // Relies on TextAnchor listing three columns per row: LowerCenter is 7, giving column 1 and row
  // 2.
  const int column = int(alignment) % 3;
  const int row = int(alignment) / 3;
  const float lineHeight = m.LineHeight(style.lineSpacing);
  const float blockHeight = lineHeight * float(lines.size());
  float top = boxMin.y + boxSize.y;
  // In a box from y 0 to 100, a block 40 high gets its top at 70 and fills 30 to 70.
  if (row == 1) top = boxMin.y + (boxSize.y + blockHeight) * 0.5f;
  if (row == 2) top = boxMin.y + blockHeight;
  // Extra line height (spacing, line gap) is shared above and below the glyphs.
  const float extra = lineHeight - (m.Ascent() + m.Descent());
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    // With a line height of 60 and ascent plus descent of 50, extra is 10, so the ascent starts 5
    // below the line's top.
    const float baseline = top - float(i) * lineHeight - extra * 0.5f - m.Ascent();
    float pen = boxMin.x;
    if (column == 1) pen = boxMin.x + (boxSize.x - line.width) * 0.5f;
    if (column == 2) pen = boxMin.x + boxSize.x - line.width;
    uint32_t prev = 0;
    for (size_t pos = line.begin; pos < line.end;) {
      const uint32_t cp = DecodeUtf8(text, pos);
      // A carriage return in mid-line lies inside the byte range, and BreakLines gave it no width.
      if (cp == '\r') continue;
      if (prev) pen += m.atlas.Kerning(prev, cp, style.style) * m.scale;
      prev = cp;
      const Glyph* g = m.atlas.Find(cp, style.style);
      if (!g) continue;
      if (g->size.x > 0) {
        GlyphQuad q;
        // The offset includes the field's padding, so a quad reaches slightly beyond the visible
        // glyph and may overlap its neighbour.
        q.min = {pen + g->offset.x * m.scale, baseline + g->offset.y * m.scale};
        q.max = q.min + g->size * m.scale;
        q.uvMin = g->uvMin;
        q.uvMax = g->uvMax;
        out.push_back(q);
      }
      pen += g->advance * m.scale;
    }
  }
}

TextBlock LayoutGlyphs(std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
                       TextAnchor alignment, bool wrap, KeptVector<GlyphQuad>& out, KeptVector<TextLine>& lines) {
  out.clear();
  // A limit of 0 turns wrapping off, so a box of zero width does not wrap either, even with wrap
  // set.
  TextBlock block = BreakLines(text, style, wrap ? boxSize.x : 0, lines);
  PlaceGlyphs(text, style, lines, boxMin, boxSize, alignment, out);
  return block;
}

}  // namespace platform
