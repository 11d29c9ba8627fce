#pragma once
#include <cstddef>
#include <cstdint>

namespace qor {

// Text-to-number conversions of the parameter tables, independent of the
// C locale. The whole text must convert: no blanks around the number, no
// trailing characters, except that U+0000 units at the very end (the zero
// pad of an unpacked entry) are ignored.
//
// Integer: an optional '+' or '-', then decimal digits, in range of int32.
bool ParseInt32(const char16_t* text, size_t length, int32_t* out);
// Float: an optional sign, then digits with an optional '.' and fraction
// (at least one digit in all), then an optional exponent e/E, sign, digits;
// or inf, infinity, nan, nan(...) in any case. Correctly rounded to
// single precision; values that overflow the float range or underflow to
// zero do not convert (subnormal results do).
bool ParseFloat(const char16_t* text, size_t length, float* out);

}  // namespace qor
