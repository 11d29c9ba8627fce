/*
 * Produces table text in two independent steps. FormatTsv joins cells into one string with
 * quoting, and TsvFromUtf8 turns UTF-8 text into the bytes of a UTF-16LE file by way of
 * Utf8ToUtf16 and EncodeUtf16Le. The decoder is strict: one malformed sequence fails the whole
 * conversion, and TsvFromUtf8 then leaves its output alone.
 */
#include "tools/content/tsv_writer.h"

namespace tools {

// On failure out keeps the units decoded so far, so callers must go by the return value.
bool Utf8ToUtf16(std::string_view s, std::u16string* out) {
    out->clear();
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        uint32_t cp;
        size_t extra;
        // The high bits of the lead byte give the number of continuation bytes, and the remaining
        // bits start the code point. A stray continuation byte matches no case and fails.
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Catches a sequence cut off by the end of the text before its bytes are read.
        if (s.size() - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Smallest code point that needs each length. The bytes C0 80 decode to 0, which is below
        // 0x80, so this overlong form is refused.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into 0x3D and 0x200 and gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return true;
}

std::vector<uint8_t> EncodeUtf16Le(std::u16string_view text, bool byteOrderMark) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2 + 2);
    // Splitting by shifts keeps the result independent of the host's byte order; the mark comes
    // out as FF FE.
    auto put = [&out](char16_t u) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    if (byteOrderMark) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
}

bool TsvFromUtf8(std::string_view utf8, std::vector<uint8_t>* out) {
    // A UTF-8 byte-order mark in the source is not carried over twice.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::u16string text;
    if (!Utf8ToUtf16(utf8, &text)) return false;
    *out = EncodeUtf16Le(text, true);
    return true;
}

std::string FormatTsv(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out.push_back('\t');
            const std::string& cell = row[c];
            // A cell such as a"b becomes "a""b"; cells without these characters are copied
            // unchanged.
            if (cell.find_first_of("\t\n\"") == std::string::npos) {
                out += cell;
                continue;
            }
            out.push_back('"');
            for (char ch : cell) {
                if (ch == '"') out.push_back('"');
                out.push_back(ch);
            }
            out.push_back('"');
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace tools
