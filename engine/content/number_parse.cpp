/*
 * Converts UTF-16 text to int32 or float, writing the result only on success. Both parsers drop
 * trailing zero units, then accept the text only if all of it fits the number's shape. The float
 * path tries the inf and nan words first, then copies a checked decimal into ASCII for from_chars.
 */
#include "engine/content/number_parse.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace qor {

namespace {

size_t WithoutPadding(const char16_t* text, size_t length) {
    while (length > 0 && text[length - 1] == 0) --length;
    return length;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Only the text is folded, so `word` must be given in lower case. The final test refuses longer
// text: "info" against "inf" stops at 3 with a length of 4.
bool EqualsNoCase(const char16_t* text, size_t length, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= length || Lower(text[i]) != static_cast<char16_t>(word[i])) return false;
    }
    return i == length;
}

bool ParseInfNan(const char16_t* text, size_t length, float* out) {
    if (length == 0) return false;
    const bool minus = text[0] == u'-';
    if (minus || text[0] == u'+') {
        ++text;
        --length;
    }
    if (length < 3) return false;
    float value;
    // Only the first three units are compared here, so whatever follows needs its own check.
    // "nan()" is the shortest suffixed form, and the text between the parentheses is not examined.
    if (EqualsNoCase(text, 3, "nan")) {
        // "nan" alone, or "nan(" ... ")".
        if (length != 3 && (length < 5 || text[3] != u'(' || text[length - 1] != u')')) return false;
        value = std::numeric_limits<float>::quiet_NaN();
    } else if (EqualsNoCase(text, length, "inf") || EqualsNoCase(text, length, "infinity")) {
        value = std::numeric_limits<float>::infinity();
    } else {
        return false;
    }
    *out = minus ? -value : value;
    return true;
}

}  // namespace

bool ParseInt32(const char16_t* text, size_t length, int32_t* out) {
    if (!text) return false;
    length = WithoutPadding(text, length);
    size_t i = 0;
    bool minus = false;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) minus = text[i++] == u'-';
    // Refuses empty text and a sign with no digit after it.
    if (i == length) return false;
    uint64_t magnitude = 0;
    for (; i < length; ++i) {
        if (!IsDigit(text[i])) return false;
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - u'0');
        // Testing after each digit keeps the magnitude at 2^31 or less before the next
        // multiplication, so no run of digits can wrap it. 2147483648 itself passes, for the sake
        // of "-2147483648".
        if (magnitude > 2147483648ull) return false;
    }
    // Without a minus that one extra value does not fit. With it, the negation is done in 64 bits,
    // where it cannot overflow.
    if (!minus && magnitude > 2147483647ull) return false;
    *out = minus ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

bool ParseFloat(const char16_t* text, size_t length, float* out) {
    if (!text) return false;
    length = WithoutPadding(text, length);
    if (ParseInfNan(text, length, out)) return true;

    // Check the shape first; from_chars alone would take more (inf, no
    // '+'), and only the shape below converts.
    std::string ascii;
    ascii.reserve(length);
    size_t i = 0;
    if (i < length && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') ascii.push_back('-');
        ++i;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." does not.
    size_t digits = 0;
    for (; i < length && IsDigit(text[i]); ++i, ++digits) ascii.push_back(static_cast<char>(text[i]));
    if (i < length && text[i] == u'.') {
        ascii.push_back('.');
        for (++i; i < length && IsDigit(text[i]); ++i, ++digits) ascii.push_back(static_cast<char>(text[i]));
    }
    if (digits == 0) return false;
    if (i < length && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        // Unlike a leading plus, a plus in the exponent is copied, since from_chars takes it
        // there: "+1.5e+3" is handed over as "1.5e+3" and gives 1500.
        if (i < length && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
        size_t expDigits = 0;
        for (; i < length && IsDigit(text[i]); ++i, ++expDigits) ascii.push_back(static_cast<char>(text[i]));
        if (expDigits == 0) return false;
    }
    if (i != length) return false;

    float value = 0.0f;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) return false;
    *out = value;
    return true;
}

}  // namespace qor
