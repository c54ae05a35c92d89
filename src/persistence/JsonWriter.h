#pragma once
// JsonWriter: appends compact JSON (no spaces, no line breaks) to a string.
// The caller writes the structure (braces, commas, colons); the writer gets
// the scalars right:
// - text is escaped per JSON (quote, backslash, control characters); other
//   bytes, UTF-8 included, are copied as they are;
// - integers are plain decimals (12, -3);
// - floats are decimal numbers that read back to the same value, with a
//   point as separator and always with a point or an exponent (12.0, 0.0,
//   0.1, 1e+20). A 32-bit float gets its shortest digits, except where a
//   reader that parses to double and then rounds to float would land on a
//   neighbour (the magnitude 7.038531e-26 is the one such case): then the
//   digits of the double it widens to. Non-finite values have no JSON form;
//   the caller must not pass them (asserted).
#include <cstdint>
#include <string>
#include <string_view>

namespace oreworks {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}  // `out` must outlive the writer; text is appended

  void Raw(char c) { out_.push_back(c); }
  void Raw(std::string_view s) { out_.append(s); }
  void String(std::string_view s);  // quoted and escaped
  void Null() { out_.append("null"); }
  void Bool(bool v) { out_.append(v ? "true" : "false"); }
  void Int(int64_t v);
  void Float(float v);
  void Double(double v);

 private:
  std::string& out_;
};

}  // namespace oreworks
