#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// UTF-8 to UTF-16; false on malformed UTF-8 (overlong forms, surrogates and
// code points past U+10FFFF included).
bool Utf8ToUtf16(std::string_view utf8, std::u16string* out);

// Little-endian code units, with a byte-order mark in front when asked.
std::vector<uint8_t> EncodeUtf16Le(std::u16string_view text, bool byteOrderMark);

// A tsv file as the game reads it: UTF-16LE with a byte-order mark.
// False when the UTF-8 source is malformed.
bool TsvFromUtf8(std::string_view utf8, std::vector<uint8_t>* out);

// Rows of cells joined by TAB and LF (every row ends with LF). Cells that
// hold a TAB, LF or double quote are quoted, inner quotes doubled.
std::string FormatTsv(const std::vector<std::vector<std::string>>& rows);

}  // namespace tools
