#include "platform/float_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Decimal digits d1 d2 ... dn (no trailing zeros) and the power of ten of d1.
struct Decimal {
  char digits[20] = {};
  int count = 0;
  int exponent = 0;
};

// `digits` ("d.ddd" as printf's %e writes them, without the point) as a
// decimal string that strtod reads.
template <typename T>
bool ReadsBack(const char* mantissa, int count, int exponent, T value) {
  char text[48];
  std::snprintf(text, sizeof text, "%c.%.*se%d", mantissa[0], count - 1, mantissa + 1, exponent);
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(text, nullptr) == value;
  else
    return std::strtod(text, nullptr) == value;
}

// Adds `step` (+1 or -1) to the last digit of an n-digit mantissa; false when
// that changes its length (carries past the first digit or borrows below it).
bool StepLastDigit(char* digits, int count, int step) {
  for (int i = count - 1; i >= 0; --i) {
    int d = digits[i] - '0' + step;
    if (d >= 0 && d <= 9) {
      digits[i] = char('0' + d);
      return !(i == 0 && d == 0);
    }
    digits[i] = step > 0 ? '0' : '9';
  }
  return false;
}

// The shortest digits that read back to `value` (> 0, finite). For each length
// the correctly rounded digits are tried first, then their neighbours: next to
// a power of two the interval that reads back is lopsided and the nearest
// digits can fall just outside it while a neighbour is inside.
template <typename T>
Decimal Shortest(T value) {
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  const double v = double(value);
  Decimal best;
  for (int n = 1; n <= kMaxDigits; ++n) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", n - 1, v);
    char mantissa[20];
    mantissa[0] = text[0];
    int m = 1;
    const char* p = text + 1;
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9') mantissa[m++] = *p++;
    const int exponent = std::atoi(p + 1);
    bool found = ReadsBack(mantissa, n, exponent, value);
    if (!found) {
      // The neighbour on the side of the value (printf rounded away from it).
      char other[20];
      std::memcpy(other, mantissa, size_t(n));
      char rounded[48];
      std::snprintf(rounded, sizeof rounded, "%c.%.*se%d", mantissa[0], n - 1, mantissa + 1, exponent);
      const int step = std::strtod(rounded, nullptr) > v ? -1 : 1;
      if (StepLastDigit(other, n, step) && ReadsBack(other, n, exponent, value)) {
        std::memcpy(mantissa, other, size_t(n));
        found = true;
      }
    }
    if (found) {
      while (n > 1 && mantissa[n - 1] == '0') --n;
      std::memcpy(best.digits, mantissa, size_t(n));
      best.count = n;
      best.exponent = exponent;
      return best;
    }
  }
  // Not reached: kMaxDigits digits always read back.
  best.digits[0] = '0';
  best.count = 1;
  return best;
}

char* Put(const char* text, size_t n, char* first, char* last) {
  if (size_t(last - first) < n) return nullptr;
  std::memcpy(first, text, n);
  return first + n;
}

template <typename T>
char* Format(T value, char* first, char* last) {
  if (std::isnan(value)) return Put(std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3, first, last);
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  if (std::isinf(value)) {
    out += "inf";
    return Put(out.data(), out.size(), first, last);
  }
  if (value == 0) {
    out.push_back('0');
    return Put(out.data(), out.size(), first, last);
  }
  const Decimal d = Shortest(std::fabs(value));
  const int n = d.count, e = d.exponent;

  // Scientific: d[.ddd]e±XX, at least two exponent digits.
  std::string sci(d.digits, 1);
  if (n > 1) {
    sci.push_back('.');
    sci.append(d.digits + 1, size_t(n - 1));
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  sci += exp;

  // Fixed: a whole number shows its exact digits; otherwise the shortest digits around the point.
  std::string fixed;
  if (e >= n - 1) {
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(double(value)));
    fixed = whole;
  } else if (e >= 0) {
    fixed.assign(d.digits, size_t(e + 1));
    fixed.push_back('.');
    fixed.append(d.digits + e + 1, size_t(n - e - 1));
  } else {
    fixed = "0.";
    fixed.append(size_t(-e - 1), '0');
    fixed.append(d.digits, size_t(n));
  }
  out += fixed.size() <= sci.size() ? fixed : sci;
  return Put(out.data(), out.size(), first, last);
}

}  // namespace

char* FormatShortest(double value, char* first, char* last) { return Format(value, first, last); }
char* FormatShortest(float value, char* first, char* last) { return Format(value, first, last); }

char* FormatFixed(double value, int precision, char* first, char* last) {
  if (precision < 0) precision = 6;
  char text[1200];  // the longest double (about 310 digits) with up to 800 after the point
  if (precision > 800) return nullptr;
  const int n = std::snprintf(text, sizeof text, "%.*f", precision, value);
  if (n < 0 || size_t(n) >= sizeof text) return nullptr;
  return Put(text, size_t(n), first, last);
}

const char* ParseDouble(const char* first, const char* last, double& value) {
  if (first == last) return nullptr;
  // strtod also takes spaces, '+' and hex: from_chars takes none of them.
  const char* p = first + (*first == '-');
  if (p == last || !((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
    return nullptr;
  if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = first == p ? 0.0 : -0.0;
    return p + 1;
  }
  const std::string text(first, last);
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return nullptr;
  value = parsed;
  return first + (end - text.c_str());
}

}  // namespace platform
