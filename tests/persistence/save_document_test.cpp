/*
 * Checks how a save document turns into JSON text and back, and how values of one entity's record
 * convert between kinds. The tests build documents through Record or from text through Read, then
 * compare the text from Write exactly, so member order, number format and escapes are part of the
 * contract. The kind of a number survives in its text alone: a point or exponent marks a floating
 * value, plain digits an integer. Text loads into wide kinds, and GetValue narrows them when a
 * caller asks for a float or an int32.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "persistence/SaveData.h"
#include "persistence/SavedEntityData.h"

using oreworks::SaveData;
using oreworks::SavedEntityData;
using oreworks::SaveValue;

namespace {

// The expected text of the "record without values" case spells this id out again, so both must
// change together.
constexpr const char* kGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

std::string Write(const SaveData& document) {
  std::string out;
  oreworks::WriteJson(document, out);
  return out;
}

// A new id yields an empty slot, which is filled here; a known id returns the record it already
// has. The record lives on the heap, so the reference survives later additions to the map, as long
// as its entry is not replaced.
SavedEntityData& Record(SaveData& document, const std::string& id) {
  auto& slot = document.entities[id];
  if (!slot) slot = std::make_unique<SavedEntityData>();
  return *slot;
}

// Null stands for a refused text; whatever the reader had filled in by then is dropped with the
// document.
std::unique_ptr<SaveData> Read(const std::string& text) {
  auto document = std::make_unique<SaveData>();
  if (!oreworks::ReadJson(text, *document)) return nullptr;
  return document;
}

// Plain == would accept 0.f for -0.f; comparing the bytes catches a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct WriteCase {
  const char* name;
  std::function<void(SaveData&)> fill;
  const char* text;
};

}  // namespace

TEST(SaveDocumentText, WritesCompactJsonInInsertionOrder) {
  const WriteCase cases[] = {
      {"empty document", [](SaveData&) {}, R"({"entities":{}})"},
      {"record without values", [](SaveData& d) { Record(d, kGuid); },
       R"({"entities":{"0f8fad5b-d9cb-469f-a165-70867728950e":{"id":null,"data":{}}}})"},
      {"storage holding 12 coal, in the storage's key order",
       [](SaveData& d) {
         auto& r = Record(d, "G");
         // The float overload stores the kind along with the value, so this zero is written as 0.0
         // and not as 0.
         r.SetValue("storage_copper_ore", 0.f);
         r.SetValue("storage_coal", 12.f);
         r.SetValue("storage_iron_ore", 0.f);
       },
       R"({"entities":{"G":{"id":null,"data":{"storage_copper_ore":0.0,"storage_coal":12.0,"storage_iron_ore":0.0}}}})"},
      {"whole float, integer, booleans",
       [](SaveData& d) {
         auto& r = Record(d, "G");
         r.SetValue("f", 5.f);
         r.SetValue("i", 2);
         r.SetValue("n", -3);
         r.SetValue("t", true);
         r.SetValue("u", false);
       },
       R"({"entities":{"G":{"id":null,"data":{"f":5.0,"i":2,"n":-3,"t":true,"u":false}}}})"},
      {"floats in shortest form, exponent when large, sign of zero kept",
       [](SaveData& d) {
         auto& r = Record(d, "G");
         r.SetValue("a", 0.1f);
         r.SetValue("b", 3.5f);
         // Its shortest digits have no point, so the exponent in 1e+20 is what makes it read back
         // as floating.
         r.SetValue("c", 1e20f);
         r.SetValue("d", -0.f);
         r.SetValue("e", -2.25f);
       },
       R"({"entities":{"G":{"id":null,"data":{"a":0.1,"b":3.5,"c":1e+20,"d":-0.0,"e":-2.25}}}})"},
      {"replacing a key keeps its place; a new key goes last",
       [](SaveData& d) {
         auto& r = Record(d, "G");
         r.SetValue("first", 1);
         r.SetValue("second", 2);
         // Both value and kind change, from the integer 1 to true, yet the key still comes before
         // "second".
         r.SetValue("first", true);
         r.SetValue("third", 3);
       },
       R"({"entities":{"G":{"id":null,"data":{"first":true,"second":2,"third":3}}}})"},
      {"records in the order first added",
       [](SaveData& d) {
         Record(d, "b");
         Record(d, "a");
         // Finds the record added two lines up, so the document keeps two entries and b stays
         // ahead of a.
         Record(d, "b").SetValue("k", 1);
       },
       R"({"entities":{"b":{"id":null,"data":{"k":1}},"a":{"id":null,"data":{}}}})"},
      {"a string id and keys that need escaping",
       [](SaveData& d) {
         auto& r = Record(d, "q\"\\");
         r.id = "line\nbreak\x01";
         r.SetValue("tab\tkey", 1);
       },
       R"({"entities":{"q\"\\":{"id":"line\nbreak\u0001","data":{"tab\tkey":1}}}})"},
      {"wide values loaded from text are written back as they were",
       [](SaveData& d) {
         auto& r = Record(d, "G");
         // This is 2^53 + 1, which a double cannot hold: passing through one would write
         // 9007199254740992. The value goes straight into the map as an int64_t, the kind the
         // reader produces.
         r.data.InsertOrAssign("big", int64_t(9007199254740993));
         r.data.InsertOrAssign("pi", 3.141592653589793);
         r.data.InsertOrAssign("whole", 4.0);
       },
       R"({"entities":{"G":{"id":null,"data":{"big":9007199254740993,"pi":3.141592653589793,"whole":4.0}}}})"},
  };
  for (const auto& c : cases) {
    SaveData document;
    c.fill(document);
    EXPECT_EQ(Write(document), c.text) << c.name;
  }
}

TEST(SaveDocumentText, ReadingThenWritingKeepsRecordsAndKeysAndDropsUnknownMembers) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Absent members read as empty and are written out in full. Numbers show the limits: 1e2 is
  // floating and becomes 100.0; 18446744073709551615 exceeds int64, so it becomes the nearest
  // double, 2^64; 1e-400 underflows to 0.0 and is not refused.
  const Case cases[] = {
      {R"({"entities":{}})", R"({"entities":{}})"},
      {"{}", R"({"entities":{}})"},
      {R"({"entities":{"G":{}}})", R"({"entities":{"G":{"id":null,"data":{}}}})"},
      // A key no listener writes any more stays as it was read.
      {R"({"entities":{"G":{"id":null,"data":{"old":3.5,"n":2}}}})",
       R"({"entities":{"G":{"id":null,"data":{"old":3.5,"n":2}}}})"},
      {R"( { "version" : 3, "entities" : { "G" : { "id" : "abc", "extra" : [1, {"x": null}], "data" : { "k" : 1e2 } } }, "more": null } )",
       R"({"entities":{"G":{"id":"abc","data":{"k":100.0}}}})"},
      // A null record reads as missing; the records beside it stay.
      {R"({"entities":{"a":null,"b":{"data":{"k":1}}}})", R"({"entities":{"b":{"id":null,"data":{"k":1}}}})"},
      // A repeated name counts once, at its first place, with its last value.
      {R"({"entities":{"a":{"data":{"k":1,"j":2,"k":3}},"b":{}}})",
       R"({"entities":{"a":{"id":null,"data":{"k":3,"j":2}},"b":{"id":null,"data":{}}}})"},
      {R"({"entities":{"G":{"data":{"max":9223372036854775807,"beyond":18446744073709551615,"tiny":1e-400}}}})",
       R"({"entities":{"G":{"id":null,"data":{"max":9223372036854775807,"beyond":18446744073709551616.0,"tiny":0.0}}}})"},
  };
  for (const auto& c : cases) {
    auto document = Read(c.in);
    ASSERT_TRUE(document) << c.in;
    EXPECT_EQ(Write(*document), c.out) << c.in;
  }
}

TEST(SaveDocumentText, ReadsNumbersAsWideKinds) {
  auto document = Read(R"({"entities":{"G":{"id":null,"data":{"i":2,"n":-7,"f":5.0,"e":1e2,"b":true}}}})");
  ASSERT_TRUE(document);
  // Find returns a pointer to the map's slot: the first star reaches the owning pointer, the
  // second the record.
  const SavedEntityData& r = **document->entities.Find("G");
  EXPECT_FALSE(r.id.has_value());
  EXPECT_TRUE(std::holds_alternative<int64_t>(*r.data.Find("i")));
  EXPECT_TRUE(std::holds_alternative<int64_t>(*r.data.Find("n")));
  EXPECT_TRUE(std::holds_alternative<double>(*r.data.Find("f")));
  // 1e2 is a whole number, but its exponent makes it a double.
  EXPECT_TRUE(std::holds_alternative<double>(*r.data.Find("e")));
  EXPECT_TRUE(std::holds_alternative<bool>(*r.data.Find("b")));
  // The examples: 5.0 reads back as the float 5, 2 as the integer 2.
  EXPECT_EQ(r.GetValue("f", 0.f), 5.f);
  // The type of the default picks the conversion: 0 asks for an int32_t, 0.f above for a float.
  EXPECT_EQ(r.GetValue("i", 0), 2);
  EXPECT_TRUE(r.GetValue("b", false));
}

TEST(SaveDocumentText, UnreadableTexts) {
  // A member that is present must have the right kind: "entities" and "data" may be left out but
  // not be null. 1e400 is refused because it overflows a double, unlike the underflow accepted
  // above. The last text lacks one closing brace.
  const char* texts[] = {
      "not json",
      "   ",
      "[]",
      "5",
      R"({"entities":null})",
      R"({"entities":[]})",
      R"({"entities":{"G":5}})",
      R"({"entities":{"G":{"id":5}}})",
      R"({"entities":{"G":{"data":null}}})",
      R"({"entities":{"G":{"data":[1]}}})",
      R"({"entities":{"G":{"data":{"k":"text"}}}})",
      R"({"entities":{"G":{"data":{"k":null}}}})",
      R"({"entities":{"G":{"data":{"k":[1]}}}})",
      R"({"entities":{"G":{"data":{"k":{}}}}})",
      R"({"entities":{"G":{"data":{"k":1e400}}}})",
      R"({"entities":{"G":{"data":{"k":1}}})",
  };
  for (const char* text : texts) EXPECT_FALSE(Read(text)) << text;
}

TEST(SaveDocumentText, NestingAndSizeAreBoundedAndRepeatedMembersCountOnceWithTheirLastValue) {
  // A depth of 3 gives [[[]]].
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // 100,000 nested lists are refused without recursing (they used to overflow the stack).
  EXPECT_FALSE(Read(R"({"other":)" + nested(100000) + "}"));
  EXPECT_FALSE(Read(nested(100000)));
  EXPECT_FALSE(Read(R"({"entities":{"G":{"other":)" + nested(100000) + "}}}"));
  // Members the game ignores may nest within the bound.
  const size_t room = oreworks::kSaveDocumentMaxDepth - 1;  // below the document object
  // Both members reach the bound exactly. "other" sits under one object, leaving
  // kSaveDocumentMaxDepth - 1 lists; "x" sits under three (document, "entities", G), leaving two
  // fewer than that.
  EXPECT_TRUE(Read(R"({"other":)" + nested(room) + R"(,"entities":{"G":{"x":)" + nested(room - 2) + "}}}"));
  // One list more than fits, here and in the next check, so an off-by-one in the depth count fails
  // on one side or the other.
  EXPECT_FALSE(Read(R"({"other":)" + nested(room + 1) + "}"));
  EXPECT_FALSE(Read(R"({"entities":{"G":{"x":)" + nested(room - 1) + "}}}"));
  const std::string empty = R"({"entities":{}})";
  // A valid document padded with spaces to one byte over the limit. Spaces after a document are
  // accepted elsewhere, so the refusal must come from the size.
  std::string huge(oreworks::kSaveDocumentMaxBytes + 1, ' ');
  huge.replace(0, empty.size(), empty);
  EXPECT_FALSE(Read(huge));

  // A repeated member replaces the earlier one whole and is not merged with it: A and B vanish
  // with the first "entities", the later null clears the id "a", and the second "data" drops x.
  auto doc = Read(R"({"entities":{"A":{"data":{"k":1,"j":2,"k":3}},"B":{"data":{"x":1}},"A":{"data":{"k":4}}},)"
                  R"("entities":{"C":{"id":"a","id":null,"data":{"x":true},"data":{"y":2.5}}}})");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->entities.size(), 1u) << "the last \"entities\" counts";
  const SavedEntityData& c = **doc->entities.Find("C");
  EXPECT_FALSE(c.id.has_value());
  EXPECT_FALSE(c.data.Contains("x"));
  EXPECT_EQ(c.GetValue("y", 0.f), 2.5f);
  doc = Read(R"({"entities":{"A":{"data":{"k":1,"j":2,"k":3}},"B":{},"A":{"data":{"k":4}}}})");
  ASSERT_TRUE(doc);
  // The second A takes the first one's place ahead of B, but nothing of its content: j is gone.
  EXPECT_EQ(Write(*doc), R"({"entities":{"A":{"id":null,"data":{"k":4}},"B":{"id":null,"data":{}}}})");
}

TEST(SaveDocumentText, FloatsReadBackBitForBit) {
  // Covers the ends of the float range, including the smallest normal and subnormal values, as
  // well as negative zero and fractions without an exact binary form.
  const float values[] = {0.1f,    1.f / 3.f,    123456.789f, 16777216.f,    FLT_MAX,        -FLT_MAX,
                          FLT_MIN, FLT_TRUE_MIN, -0.f,        7.038531e-26f, -7.038531e-26f, 33.333332f};
  for (float v : values) {
    SaveData document;
    Record(document, "G").SetValue("v", v);
    const std::string text = Write(document);
    auto back = Read(text);
    ASSERT_TRUE(back) << text;
    // 42 is not among the values, so a lost key or a failed conversion cannot pass by returning
    // the default.
    EXPECT_TRUE(SameBits((*back->entities.Find("G"))->GetValue("v", 42.f), v)) << text;
    // Skips the four characters of "v": because the text before them contains the letter e, which
    // would satisfy the search below.
    const std::string number = text.substr(text.find("\"v\":") + 4);
    EXPECT_NE(number.find_first_of(".e"), std::string::npos) << text;
    EXPECT_EQ(Write(*back), text);  // the wide value read back keeps its digits
  }
  // A value read as double is written back with the same digits.
  auto wide = Read(R"({"entities":{"G":{"data":{"d":0.30000000000000004}}}})");
  ASSERT_TRUE(wide);
  EXPECT_EQ(Write(*wide), R"({"entities":{"G":{"id":null,"data":{"d":0.30000000000000004}}}})");
}

TEST(SavedEntityRecord, NonFiniteFloatsAreNotStored) {
  SavedEntityData r;
  r.SetValue("k", 1.5f);
  // JSON has no number for NaN or infinity, so SetValue ignores them: "k" keeps 1.5 and "missing"
  // gets no entry.
  r.SetValue("k", std::numeric_limits<float>::quiet_NaN());
  r.SetValue("k", std::numeric_limits<float>::infinity());
  r.SetValue("missing", -std::numeric_limits<float>::infinity());
  EXPECT_EQ(r.GetValue("k", 0.f), 1.5f);
  EXPECT_EQ(r.data.size(), 1u);
}

TEST(SavedEntityRecord, GetValueConvertsToTheAskedKind) {
  struct IntCase {
    SaveValue stored;
    int32_t expected;
  };
  // The default asked for below is -1, and no stored value here converts to -1, so that result
  // means the conversion was refused. An out-of-range number such as 1e10 is neither wrapped nor
  // clamped.
  const IntCase ints[] = {
      {int64_t(2), 2},
      {int64_t(-2147483648LL), std::numeric_limits<int32_t>::min()},
      {int64_t(2147483648LL), -1},  // outside int32: the default
      {2.5, 2},                     // halves to even
      {3.5, 4},
      {-2.5, -2},
      {2.4999, 2},
      {2.5f, 2},
      {1e10, -1},
      {true, 1},
      {false, 0},
      {int32_t(9), 9},
  };
  for (const auto& c : ints) {
    SavedEntityData r;
    r.data.InsertOrAssign("k", c.stored);
    EXPECT_EQ(r.GetValue("k", -1), c.expected) << "stored index " << c.stored.index();
  }

  struct FloatCase {
    SaveValue stored;
    float expected;
  };
  // 16777217 lies halfway between two floats and goes to the even one, 16777216. The upper limit
  // is not FLT_MAX itself but the midpoint between it and 2^128: 3.4028235e38 lies below that and
  // rounds down to FLT_MAX, while 0x1.ffffffp+127 is the midpoint and gives the default.
  const FloatCase floats[] = {
      {0.1, 0.1f},  // nearest float
      {double(0.1f), 0.1f},
      {int64_t(16777217), 16777216.f},
      {int32_t(7), 7.f},
      {true, 1.f},
      {3.4028235e38, FLT_MAX},  // FLT_MAX's digits read as double lie just above it
      {0x1.ffffffp+127, -1.f},  // would round to infinity: the default
      {1e300, -1.f},
      {2.5f, 2.5f},
  };
  for (const auto& c : floats) {
    SavedEntityData r;
    r.data.InsertOrAssign("k", c.stored);
    EXPECT_EQ(r.GetValue("k", -1.f), c.expected) << "stored index " << c.stored.index();
  }

  struct BoolCase {
    SaveValue stored;
    bool expected;
  };
  // Zero is false and other numbers are true. -0.5 shows that the value is not rounded to an
  // integer first, which would make it false.
  const BoolCase bools[] = {
      {true, true}, {false, false}, {int64_t(0), false}, {int64_t(5), true},
      {0.0, false}, {-0.5, true},   {int32_t(0), false},
  };
  for (const auto& c : bools) {
    SavedEntityData r;
    r.data.InsertOrAssign("k", c.stored);
    // The default is the opposite of the expected value, so falling back to it fails the check.
    EXPECT_EQ(r.GetValue("k", !c.expected), c.expected) << "stored index " << c.stored.index();
  }

  SavedEntityData empty;
  EXPECT_EQ(empty.GetValue("missing", 7), 7);
  EXPECT_EQ(empty.GetValue("missing", 2.5f), 2.5f);
  EXPECT_TRUE(empty.GetValue("missing", true));
}

TEST(SaveDocumentMap, LargeDocumentsKeepOrderAndFindEveryRecord) {
  SaveData document;
  // Ids are added from id99 down to id0, so a map that sorted its keys would fail the order check
  // below.
  for (int i = 0; i < 100; ++i) Record(document, "id" + std::to_string(99 - i)).SetValue("i", i);
  Record(document, "id50").SetValue("i", -1);  // replace after the index exists
  ASSERT_EQ(document.entities.size(), 100u);
  int position = 0;
  for (const auto& [id, record] : document.entities) {
    EXPECT_EQ(id, "id" + std::to_string(99 - position));
    ++position;
  }
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(document.entities.Find("id" + std::to_string(i))) << i;
  EXPECT_EQ((*document.entities.Find("id50"))->GetValue("i", 0), -1);
  EXPECT_FALSE(document.entities.Find("id100"));
}
