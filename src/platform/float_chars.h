#pragma once
// Floating-point numbers to text and back without std::to_chars, for
// standard libraries that lack its floating-point forms (the browser build's).
// The output is the same text, byte for byte, as std::to_chars gives on the
// desktop (checked against it by the tests):
//
// - FormatShortest: the fewest digits that read back to exactly `value`
//   (as a float for the float overload), the nearest such digits when several
//   qualify, written in fixed or scientific notation, whichever is shorter
//   (fixed on a tie); "1e+20", "0.001", "-0", "inf", "nan". A whole number
//   written in fixed notation shows its exact digits ("123456789012345683968").
// - FormatFixed: `precision` digits after the point, correctly rounded.
//
// Each writes into [first, last) and returns the end, or null when it does not fit.
namespace platform {

char* FormatShortest(double value, char* first, char* last);
char* FormatShortest(float value, char* first, char* last);
char* FormatFixed(double value, int precision, char* first, char* last);

// Reads a decimal number in the form std::from_chars accepts (optional '-',
// digits, point, exponent; "inf"/"nan"); returns the end of what was read, or
// null when [first, last) does not start with a number.
const char* ParseDouble(const char* first, const char* last, double& value);

}  // namespace platform
