/*
 * Draws a page's collected texts in one sprite batch pass and builds the UTF-16 strings that menus
 * show. FormatInt and FormatUInt reduce a number to a sign and a magnitude, and a shared formatter
 * lays them out in a printf-like field.
 */
#include "menu/menu_canvas.h"

#include "engine/graphics/sprite_batch.h"

namespace menu {

void MenuCanvas::Render(qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font) const {
    if (!batch || !font || texts_.empty()) return;
    batch->Begin();
    for (const Text& t : texts_) batch->DrawText({t.x, t.y, 0.0f, 0.0f}, font, t.text.c_str(), t.colour, t.flags);
    batch->End();
}

namespace {

// One "%[-0 +][width]d" (or u) with the number's digits; other text is kept.
std::u16string Format(const char16_t* format, bool negative, unsigned long long magnitude) {
    std::u16string digits;
    // The body runs once even for 0, which gives "0" rather than an empty number.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);

    std::u16string out;
    if (!format) return out;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        const char16_t* q = p + 1;
        if (*q == u'%') {
            out.push_back(u'%');
            p = q;
            continue;
        }
        bool left = false, zero = false, plus = false, space = false;
        for (;; ++q) {
            if (*q == u'-')
                left = true;
            else if (*q == u'0')
                zero = true;
            else if (*q == u'+')
                plus = true;
            else if (*q == u' ')
                space = true;
            else
                break;
        }
        // Growth stops once the width reaches 64, so "%999d" gives 99 and a long run of digits
        // cannot overflow.
        size_t width = 0;
        // Widths past a line of text are not menu formats; they stop growing.
        for (; *q >= u'0' && *q <= u'9'; ++q)
            if (width < 64) width = width * 10 + static_cast<size_t>(*q - u'0');
        // Only the "%" is copied and p stays on it, so the loop then copies the rest as plain
        // text: "%5x" comes out unchanged.
        if (*q != u'd' && *q != u'u') {
            out.push_back(*p);  // not a number field: the text as it stands
            continue;
        }
        std::u16string sign;
        if (negative)
            sign = u"-";
        else if (plus)
            sign = u"+";
        else if (space)
            sign = u" ";
        std::u16string field = sign + digits;
        // Zeros go between sign and digits: -42 in "%05d" becomes "-0042", in "%5d" it gets two
        // spaces in front. "-" overrides "0", since zeros at the end would change the number.
        if (field.size() < width) {
            const size_t pad = width - field.size();
            if (left)
                field.append(pad, u' ');
            else if (zero)
                field.insert(sign.size(), pad, u'0');
            else
                field.insert(0, pad, u' ');
        }
        out += field;
        // Leaves p on the final letter; the loop's own step passes it.
        p = q;
    }
    return out;
}

}  // namespace

std::u16string FormatInt(const char16_t* format, long long value) {
    // Negating in unsigned arithmetic is defined for every value: -5 wraps to 2^64 - 5, and 0
    // minus that is 5.
    const bool negative = value < 0;
    // The magnitude of the most negative value does not fit its own type.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return Format(format, negative, magnitude);
}

std::u16string FormatUInt(const char16_t* format, unsigned long long value) { return Format(format, false, value); }

// Each byte becomes one char16_t of the same value. The step through unsigned char keeps 0xE9 as
// 0x00E9 where char is signed, instead of 0xFFE9. Null gives an empty string.
std::u16string Widen(const char* ascii) {
    std::u16string out;
    if (ascii)
        for (const char* p = ascii; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

}  // namespace menu
