/*
 * Keeps a settings file as a list of text lines and interprets them afresh on each lookup. Load
 * reads the file and hands it to Parse, which splits it; the getters find a section's header line,
 * then a key line below it, and decode the value there. SetString edits the same list, and Save
 * writes it out through Serialize. Line indexes from the find helpers hold only until lines_
 * changes.
 */
#include "platform/system/profile.h"

#include <climits>
#include <cstdint>

#include "platform/system/read_file.h"
#include "platform/system/save_file.h"

namespace platform::system {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The name of a "[name]" line, or false when the line is no header.
bool SectionName(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    // Text after the bracket is ignored and a missing bracket is tolerated: "[a] x" and "[a" both
    // name a.
    size_t close = line.find(']');
    *name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// Key and raw value of a "key=value" line; comments and other lines give false.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return false;
    // Splits at the first '=', so "a=b=c" gives key a and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = t.substr(eq + 1);
    return true;
}

// Blanks outside the quotes go first, so those inside survive. The two quotes must match; a lone
// or mismatched one stays in the value.
std::string_view Unquote(std::string_view v) {
    v = Trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return v;
}

}  // namespace

int ParseProfileInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at 2147483648, one past INT_MAX, after each digit keeps the 64-bit value from
        // overflowing however long the text is, yet still lets -2147483648 through. A positive
        // value is lowered to INT_MAX below.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

bool Profile::Load(const std::string& path) {
    // Cleared first, so each failure below leaves an empty profile.
    lines_.clear();
    ReadFile file;
    if (!file.Open(path.c_str())) return false;
    // A settings file is small; anything far larger is not ours.
    constexpr int64_t kMaxSize = 1 << 20;
    int64_t size = file.Size();
    if (size < 0 || size > kMaxSize) return false;
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = size > 0 ? file.Read(text.data(), text.size()) : 0;
    // After a short read the buffer still ends in zero bytes; cutting it keeps them out of the
    // last line.
    text.resize(got);
    Parse(text);
    return true;
}

void Profile::Parse(std::string_view text) {
    lines_.clear();
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        // The last line had no newline. Going on would make end + 1 wrap to 0, and the loop would
        // never finish.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

long Profile::FindSection(std::string_view section) const {
    std::string_view name;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SectionName(lines_[i], &name) && SameName(name, Trim(section))) return static_cast<long>(i);
    return -1;
}

long Profile::FindKey(long header, std::string_view key) const {
    std::string_view name, k, v;
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
        // The next header ends the search, so a later section of the same name is not looked at.
        if (SectionName(lines_[i], &name)) break;
        if (KeyLine(lines_[i], &k, &v) && SameName(k, Trim(key))) return static_cast<long>(i);
    }
    return -1;
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
    long header = FindSection(section);
    if (header < 0) return std::string(fallback);
    long line = FindKey(header, key);
    if (line < 0) return std::string(fallback);
    std::string_view k, v;
    KeyLine(lines_[static_cast<size_t>(line)], &k, &v);
    return std::string(Unquote(v));
}

int Profile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    long header = FindSection(section);
    if (header < 0) return fallback;
    long line = FindKey(header, key);
    if (line < 0) return fallback;
    std::string_view k, v;
    KeyLine(lines_[static_cast<size_t>(line)], &k, &v);
    return ParseProfileInt(Unquote(v));
}

void Profile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    long header = FindSection(section);
    if (header < 0) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(entry);
        return;
    }
    long line = FindKey(header, key);
    if (line >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and the old spacing
        // is lost.
        lines_[static_cast<size_t>(line)] = entry;
        return;
    }
    // After the section's last non-blank line, so blank separators stay
    // between sections.
    size_t last = static_cast<size_t>(header);
    std::string_view name;
    // With the lines "[a]", "x=1", "" and "[b]", last ends at 1 and the new key of a goes in at
    // index 2, before the blank line.
    for (size_t i = last + 1; i < lines_.size() && !SectionName(lines_[i], &name); ++i)
        if (!Trim(lines_[i]).empty()) last = i;
    lines_.insert(lines_.begin() + static_cast<long>(last) + 1, entry);
}

std::string Profile::Serialize() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        // The last line gets an ending too, even if the loaded file had none.
        out += "\r\n";
    }
    return out;
}

bool Profile::Save(const std::string& path) const {
    std::string text = Serialize();
    return WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace platform::system
