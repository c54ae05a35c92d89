/*
 * Formats scalars as JSON text at the end of the caller's string. Text is copied in runs between
 * escapes, while numbers go through a stack buffer filled by std::to_chars, whose output ignores
 * the locale. Float hands over to Double when its own digits would not survive a reader that
 * parses to double.
 */
#include "persistence/JsonWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace oreworks {
namespace {

// True when the digits hold a point or an exponent, i.e. read as a JSON float.
bool LooksLikeFloat(const char* begin, const char* end) {
  // The shortest digits of 5.0 are "5", so the callers add ".0"; "1e+20" already passes through
  // its exponent.
  for (const char* p = begin; p != end; ++p)
    if (*p == '.' || *p == 'e') return true;
  return false;
}

}  // namespace

void JsonWriter::String(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters without
    // this cast.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out_.append("\\\"");
        break;
      case '\\':
        out_.append("\\\\");
        break;
      case '\n':
        out_.append("\\n");
        break;
      case '\r':
        out_.append("\\r");
        break;
      case '\t':
        out_.append("\\t");
        break;
      case '\b':
        out_.append("\\b");
        break;
      case '\f':
        out_.append("\\f");
        break;
      default:
        out_.append("\\u00");
        out_.push_back(kHex[c >> 4]);
        out_.push_back(kHex[c & 15]);
    }
  }
  // Copies the tail after the last escape, or the whole text if nothing needed one.
  out_.append(s.data() + run, s.size() - run);
  out_.push_back('"');
}

void JsonWriter::Int(int64_t v) {
  // The longest value, -9223372036854775808, takes 20 characters.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void JsonWriter::Float(float v) {
  assert(std::isfinite(v));
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // Readers parse to double first; rounding that double to float must give v.
  double parsed = 0;
  std::from_chars(buf, r.ptr, parsed);
  // The sign is compared separately because -0.0 == 0.0.
  if (float(parsed) != v || std::signbit(float(parsed)) != std::signbit(v)) {
    Double(double(v));
    return;
  }
  out_.append(buf, r.ptr);
  if (!LooksLikeFloat(buf, r.ptr)) out_.append(".0");
}

void JsonWriter::Double(double v) {
  assert(std::isfinite(v));
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
  if (!LooksLikeFloat(buf, r.ptr)) out_.append(".0");
}

}  // namespace oreworks
