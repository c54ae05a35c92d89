#pragma once
// Numbers written as printf writes them, without printf's cost: recordings
// and state digests keep their numbers in printf's "%.*g" form, and they
// write thousands of them a minute (every pointer move of a recording).
namespace oreworks::app {

// `value` at `at` in the bytes printf's "%.*g" gives for `digits`; returns
// the end. [at, end) must hold them: a sign, `digits` digits, a point, and
// an exponent or the zeros after a point (digits + 12 bytes is always enough).
// 9 digits of a number that is a float between 1e-4 and 1e9 (a pointer's
// pixels, a frame time, an amount) take an exact integer way of their own;
// anything else goes to the standard library (to_chars, or printf itself
// where to_chars has no such form).
char* PutNumber(char* at, char* end, double value, int digits);

}  // namespace oreworks::app
