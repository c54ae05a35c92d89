#pragma once
// Extensions: the game-speed helpers and the number formatter used by every
// amount and price label.
//
// The speed helpers read the live level manager's CurrentSpeed (taken as 1
// when no level manager exists). The overloads taking a modifier use its
// CurrentModifier (1 when null or not validated yet), so they ignore a
// modifier's lock.
#include <string>

namespace IdleFramework {

class UpgradeModifierController;

float ScaledTime(float time, float multiplyer);  // CurrentSpeed × time × multiplyer
float ScaledTime(float time, const UpgradeModifierController* multiplyer);
float ScaledDelay(float delay, float multiplyer);  // delay / CurrentSpeed / multiplyer
float ScaledDelay(float delay, const UpgradeModifierController* multiplyer);

// Short text of an amount, in 32-bit float arithmetic:
// | number                    | offset | divide by | suffix |
// |---------------------------|--------|-----------|--------|
// | exactly 0                 | text "0"                    |
// | below 1e4 (all negatives) | 0      | 1         |        |
// | 1e4 to below 1e6          | 0      | 1e3       | K      |
// | 1e6 / 1e7 / 1e8 to ×10    | −5e3 / −5e4 / −5e5 | 1e6 | M |
// | 1e9 / 1e10 / 1e11 to ×10  | −5e6 / −5e7 / −5e8 | 1e9 | B |
// | 1e12 to below 1e15        | −5e9   | 1e12      | T      |
// | 1e15 to below 1e18        | −5e12  | 1e15      | Qa     |
// | 1e18 and above            | −5e15  | 1e18      | Qi     |
// Lower bounds are inclusive. The result is rounded half away from zero to
// two decimals, written without trailing zeros, without the point when no
// decimals remain and without a digit before it (".5"); a value that rounds
// to 0 gives "" (no sign); negatives keep their minus sign. The offsets turn
// rounding into truncation in the T/Qa/Qi rows and the first decade of M and
// B (1,239,999 → "1.23M"), and lower the second and third decades by 10 and
// 100 times as much (12,345,678 → "12.3M").
// NaN gives "NaN", ±infinity "Infinity" / "-Infinity".
// Allocates nothing but the returned string (nothing at all for results of
// up to 15 characters); called for every label every frame.
std::string FormatCoins(float number);

}  // namespace IdleFramework
