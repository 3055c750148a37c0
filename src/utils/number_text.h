#pragma once
// MySQL's texts of numbers.
#include <string>

namespace tarnelsql::utils {

// MySQL's text of a double: its shortest digits, in full from 15 places before the point to
// 15 after it and in exponent form beyond (1e15, 1.5e-16, 4.294967301e19); 0 for either zero.
std::string double_text(double number);

// `number` with `decimals` decimals (MySQL's DECIMAL, or a double with fixed decimals); a
// value that rounds to zero has no sign.
std::string fixed_text(double number, unsigned decimals);

// The exact number `number` stands for (its shortest digits) with `decimals` decimals,
// rounded half away from zero as MySQL rounds a DECIMAL: 0.03125 to four is 0.0313.
std::string exact_text(double number, unsigned decimals);

}  // namespace tarnelsql::utils
