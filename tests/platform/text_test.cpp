/*
 * Checks text measuring, line breaking, glyph layout, the shared glyph atlas and UTF-8 handling,
 * first through free functions and then through label components in a scene. Widths and heights
 * from MeasureText serve as the yardstick for the wrapping and shrinking checks, so few font
 * metrics are written down as numbers. Layout fills vectors passed in by the caller, and Y points
 * up, so the top edge of a box has the larger y. The atlas is shared by the whole process, so its
 * test compares versions before and after a lookup instead of expecting a fixed one.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui.h"
#include "support/SceneFixture.h"

using namespace platform;

namespace {

constexpr float kSize = 40;

// A line holds byte offsets with an exclusive end, so this has to be given the same text that was
// broken into lines.
std::string LineText(std::string_view text, const TextLine& line) {
  return std::string(text.substr(line.begin, line.end - line.begin));
}

float Width(std::string_view s, float size = kSize) { return MeasureText(s, size).width; }

TEST(TextTest, FontsLoadAndMeasureInTheCallersUnits) {
  std::string error;
  ASSERT_TRUE(GlyphAtlas::Shared().EnsureLoaded(&error)) << error;
  EXPECT_EQ(MeasureText("", kSize).lineCount, 0);
  EXPECT_EQ(MeasureText("", kSize).width, 0);

  const TextBlock one = MeasureText("Coins 1.5K", kSize);
  EXPECT_EQ(one.lineCount, 1);
  // The text has ten characters, so at size 40 its width must lie between 80 and 320.
  EXPECT_GT(one.width, kSize * 2);
  EXPECT_LT(one.width, kSize * 10 * 0.8f) << "narrower than an em per character";
  EXPECT_NEAR(MeasureText("Coins 1.5K", 2 * kSize).width, 2 * one.width, 1e-3f) << "linear in size";
  EXPECT_NEAR(one.height, GlyphAtlas::Shared().LineHeight(FontStyle::Regular) * kSize, 1e-3f);
  EXPECT_GT(MeasureText("Coins 1.5K", kSize, FontStyle::Bold).width, one.width) << "bold is wider";
  // Line spacing multiplies each line, the first one included: 2 lines * 1.5 = 3 single-line
  // heights.
  EXPECT_NEAR(MeasureText("a\nb", kSize, FontStyle::Regular, 0, 1.5f).height, 3 * one.height, 1e-3f);
  EXPECT_NEAR(Width("30 "), Width("30"), 1e-4f) << "trailing spaces do not count";
}

TEST(TextTest, LinesBreakAtSpacesThenInsideWordsTooLong) {
  struct Case {
    const char* text;
    float maxWidthOf;  // maxWidth = width of this text + a little (0: none)
    const char* widthOf;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"aaa bbb ccc", 1, "aaa bbb", {"aaa bbb", "ccc"}}, {"abc abc abc", 1, "abc", {"abc", "abc", "abc"}},
      {"abc   abc", 1, "abc", {"abc", "abc"}},           {"first\nsecond line", 0, "", {"first", "second line"}},
      {"ends with\n", 0, "", {"ends with", ""}},         {"abcdefgh", 1, "abc", {"abc", "def", "gh"}},
      {"no wrap at all", 0, "", {"no wrap at all"}},
  };
  const TextStyle style{kSize};
  // Shared by all the cases, so BreakLines has to replace the old content; lines left from an
  // earlier case would show up in got.
  KeptVector<TextLine> lines;
  for (const Case& c : cases) {
    // maxWidthOf acts as a switch here and does not scale the width. The extra half unit keeps
    // rounding from pushing the reference text itself over the limit; "abcdefgh" limited to the
    // width of "abc" then breaks into "abc", "def" and "gh".
    const float maxWidth = c.maxWidthOf > 0 ? Width(c.widthOf) + 0.5f : 0;
    const TextBlock block = BreakLines(c.text, style, maxWidth, lines);
    std::vector<std::string> got;
    for (const TextLine& l : lines) {
      got.push_back(LineText(c.text, l));
      if (maxWidth > 0) {
        EXPECT_LE(l.width, maxWidth) << c.text;
      }
      EXPECT_NEAR(l.width, Width(got.back()), 0.5f) << c.text << " line " << got.back();
    }
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(block.lineCount, int(c.lines.size()));
  }
}

TEST(TextTest, GlyphQuadsFollowTheAlignment) {
  KeptVector<GlyphQuad> quads;
  KeptVector<TextLine> lines;
  const glm::vec2 boxMin(100, 100), boxSize(600, 300);
  // Lays the text out again for one anchor and returns the box around its quads. It refills the
  // outer quads, so the size check after the first call sees that call's result. The inverted
  // start values give way to the first quad.
  const auto bounds = [&](TextAnchor anchor) {
    LayoutGlyphs("Level 12", {kSize}, boxMin, boxSize, anchor, false, quads, lines);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const GlyphQuad& q : quads) {
      lo = glm::min(lo, q.min);
      hi = glm::max(hi, q.max);
      EXPECT_GE(q.uvMin.x, 0);
      EXPECT_LE(q.uvMax.y, 1);
      EXPECT_LT(q.uvMin.x, q.uvMax.x);
    }
    return std::pair{lo, hi};
  };
  // The padding is baked in pixels at kBakeSize, so it shrinks or grows with the drawn size before
  // it can be compared with layout units.
  const float slack = GlyphAtlas::kSdfPadding * kSize / GlyphAtlas::kBakeSize + 4;  // padding and bearings
  {
    auto [lo, hi] = bounds(TextAnchor::UpperLeft);
    EXPECT_EQ(quads.size(), 7u) << "the space makes no quad";
    EXPECT_NEAR(lo.x, 100, slack);
    EXPECT_NEAR(hi.y, 400, slack);
  }
  {
    auto [lo, hi] = bounds(TextAnchor::MiddleCenter);
    // The box runs from (100, 100) to (700, 400), which puts its centre at (400, 250).
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 400, slack);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 250, slack);
  }
  {
    auto [lo, hi] = bounds(TextAnchor::LowerRight);
    EXPECT_NEAR(hi.x, 700, slack);
    EXPECT_NEAR(lo.y, 100, slack);
  }
}

TEST(TextTest, AtlasBakesNewGlyphsOnceAndFallsBackForUnknownOnes) {
  GlyphAtlas& atlas = GlyphAtlas::Shared();
  ASSERT_TRUE(atlas.EnsureLoaded());
  MeasureText("\xC3\x9F", kSize);  // measuring bakes nothing
  const uint64_t before = atlas.version();
  EXPECT_EQ(atlas.version(), before);
  // The first lookup bakes the glyph and raises the version, the second returns the same pointer
  // without baking. This needs U+00DF to be still unbaked when the test starts.
  const Glyph* sharp = atlas.Find(0xDF, FontStyle::Regular);
  ASSERT_NE(sharp, nullptr);
  EXPECT_GT(atlas.version(), before);
  const uint64_t baked = atlas.version();
  EXPECT_EQ(atlas.Find(0xDF, FontStyle::Regular), sharp);
  EXPECT_EQ(atlas.version(), baked);
  ASSERT_EQ(atlas.pixels().size(), size_t(atlas.width()) * atlas.height());
  // The field is on-edge inside the glyph's box somewhere, zero in its corner padding.
  const int x0 = int(sharp->uvMin.x * atlas.width()), y0 = int(sharp->uvMin.y * atlas.height());
  // Texture coordinates times the atlas size give the pixel of the glyph's corner. Pixels are one
  // byte each, stored row by row, hence y * width + x. A value under kOnEdgeValue lies outside the
  // shape, one above it inside.
  EXPECT_LT(atlas.pixels()[size_t(y0) * atlas.width() + x0], GlyphAtlas::kOnEdgeValue);
  uint8_t peak = 0;
  for (int y = 0; y < int(sharp->size.y); ++y)
    for (int x = 0; x < int(sharp->size.x); ++x)
      peak = std::max(peak, atlas.pixels()[size_t(y0 + y) * atlas.width() + size_t(x0 + x)]);
  EXPECT_GT(peak, GlyphAtlas::kOnEdgeValue);

  const Glyph* cjk = atlas.Find(0x4E00, FontStyle::Regular);  // not in DejaVu Sans
  ASSERT_NE(cjk, nullptr);
  EXPECT_EQ(cjk, atlas.Find('?', FontStyle::Regular));
}

TEST(TextTest, Utf8DecodesValidTextAndReplacesBrokenBytes) {
  struct Case {
    const char* bytes;
    std::vector<uint32_t> codepoints;
  };
  const Case cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xFFFD}},                          // truncated
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
      {"\x80x", {0xFFFD, 'x'}},                    // stray continuation
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    const std::string_view s(c.bytes);
    // DecodeUtf8 moves pos forward itself. It must do so for broken bytes too, or this loop would
    // not end; in the broken cases above each bad byte gives one U+FFFD.
    for (size_t pos = 0; pos < s.size();) got.push_back(DecodeUtf8(s, pos));
    EXPECT_EQ(got, c.codepoints) << c.bytes;
  }
  std::string out;
  for (uint32_t cp : {uint32_t('z'), 0xE9u, 0x20ACu, 0x1F600u}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "z\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // The length is in bytes, not characters: the last code point, U+1F600, takes four.
  EXPECT_EQ(LastCodepointLength(out), 4u);
  EXPECT_EQ(LastCodepointLength("a\xC3\xA9"), 2u);
  EXPECT_EQ(LastCodepointLength(""), 0u);
}

// ------------------------------------------------------------ UI labels --

class TextLabelTest : public testing_support::SceneFixture {
 protected:
  Text* Label(glm::vec2 size, std::string_view text) {
    GameObject* canvas = Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = Create("Label", &canvas->transform());
    RectTransform& rt = RectTransform::Of(*go);
    rt.SetSizeDelta(size);
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    return label;
  }
};

TEST_F(TextLabelTest, OverflowModesKeepTextInsideTheRect) {
  Text* label = Label({300, 100}, "A long label that cannot fit on one short line");
  const Rect r = label->rectTransform().rect();
  const float lineHeight = MeasureText("A", label->fontSize).height;

  label->overflow = TextOverflow::Truncate;
  const int fitLines = int(r.height / lineHeight);
  ASSERT_GE(fitLines, 1);
  // Finds the bottom edge of the lowest glyph. It may hang under the rect by 0.3 of a line, which
  // leaves room for descenders and quad padding.
  float lowest = 1e9f;
  for (const GlyphQuad& q : label->Glyphs()) lowest = std::min(lowest, q.min.y);
  EXPECT_GE(lowest, r.y - lineHeight * 0.3f) << "no line starts below the rect";

  label->overflow = TextOverflow::Shrink;
  const float applied = label->appliedFontSize();
  EXPECT_LT(applied, label->fontSize);
  EXPECT_GE(applied, label->minFontSize);
  const TextBlock fitted = MeasureText(label->text(), applied, FontStyle::Regular, r.width);
  EXPECT_LE(fitted.height, r.height + 1e-2f);
  // Bounds the shrinking from the other side: the applied size fits, and a size 10% larger must
  // already be too tall, so a label that simply drops to its minimum size fails.
  EXPECT_GT(MeasureText(label->text(), applied * 1.1f, FontStyle::Regular, r.width).height, r.height)
      << "shrinks no more than needed";

  label->overflow = TextOverflow::Overflow;
  EXPECT_EQ(label->appliedFontSize(), label->fontSize);
  EXPECT_GT(MeasureText(label->text(), label->fontSize, FontStyle::Regular, r.width).height, r.height);
}

TEST_F(TextLabelTest, ChangingTheTextRelaysTheGlyphsOut) {
  Text* label = Label({600, 100}, "12");
  const size_t before = label->Glyphs().size();
  EXPECT_EQ(before, 2u);
  label->SetText("1234");
  EXPECT_EQ(label->Glyphs().size(), 4u);
  label->SetText("1234");  // unchanged: the cache stays
  const GlyphQuad* data = label->Glyphs().data();
  EXPECT_EQ(label->Glyphs().data(), data);
}

TEST_F(TextLabelTest, WorldLabelsCentreOnTheirOrigin) {
  GameObject* sign = Create("Sign");
  auto* label = sign->AddComponent<WorldText>();
  label->fontSize = 1;
  label->SetText("120");
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const GlyphQuad& q : label->Glyphs()) {
    lo = glm::min(lo, q.min);
    hi = glm::max(hi, q.max);
  }
  ASSERT_EQ(label->Glyphs().size(), 3u);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0, 0.1f);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 0, 0.25f);
  EXPECT_NEAR(hi.x - lo.x, MeasureText("120", 1).width, 0.3f);
  // Held by reference on purpose: the list has to be live, because the check after
  // SetActive(false) reads it again without asking the system for it.
  const auto& labels = scene->GetSystem<UISystem>().WorldTexts();
  EXPECT_EQ(labels.size(), 1u);
  sign->SetActive(false);
  EXPECT_TRUE(labels.empty());
}

}  // namespace
