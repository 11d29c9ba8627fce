/*
 * Keeps an INI-style text as a plain list of lines and searches it afresh for each lookup. Load
 * reads a file up to a size limit and hands it to Parse, which splits it; the getters find a
 * section's header line, then a key before the next header. SetString edits or inserts single
 * lines, so comments, order and unknown lines survive a load, a change and a save. Names match
 * without regard to ASCII case or surrounding blanks, and the first match wins.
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
    // A missing bracket is forgiven and text after it ignored: "[ Video ] x" and "[Video" both
    // give "Video".
    size_t close = line.find(']');
    *name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// Key and raw value of a "key=value" line; comments and other lines give false.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return false;
    // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = t.substr(eq + 1);
    return true;
}

std::string_view Unquote(std::string_view v) {
    v = Trim(v);
    // Takes off one matching pair and keeps the blanks inside it. The size test stops a lone quote
    // from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return v;
}

}  // namespace

// Reads leading digits and stops at the first other character: "12abc" gives 12, and text without
// a number gives 0.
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
        // Holding the value at INT_MAX + 1 keeps long digit strings from overflowing, yet lets
        // "-2147483648" come out exactly; without a minus sign it is lowered to INT_MAX below.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

ProfileLoad Profile::Load(const std::string& path) {
    // Empties the profile first, so a load that fails leaves no lines of an earlier one.
    Parse(std::string_view());
    ReadFile file;
    if (!file.Open(path.c_str())) {
        return PathExists(path) ? ProfileLoad::kUnreadable : ProfileLoad::kMissing;
    }
    const int64_t size = file.Size();
    if (size < 0) return ProfileLoad::kUnreadable;
    const bool cut = static_cast<uint64_t>(size) > kMaxSize;
    std::string text(cut ? kMaxSize : static_cast<size_t>(size), '\0');
    // Shrinks the text to the bytes that were really read.
    text.resize(text.empty() ? 0 : file.Read(text.data(), text.size()));
    // UTF-16, with its byte-order mark or without (ASCII then has a zero
    // byte in every pair).
    if (text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
                             text[0] == '\0' || text[1] == '\0'))
        return ProfileLoad::kRefused;
    if (cut) {
        // A line cut in two is not read at all.
        const size_t end = text.find_last_of("\r\n");
        text.resize(end == std::string::npos ? 0 : end + 1);
    }
    Parse(text);
    return cut ? ProfileLoad::kCut : ProfileLoad::kRead;
}

void Profile::Parse(std::string_view text) {
    lines_.clear();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    byteOrderMark_ = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
    // Takes \r\n, \n or \r as one line end, so "a\r\n\r\nb" gives "a", an empty line and "b". A
    // line end at the very end adds no empty line.
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        lines_.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
}

bool Profile::HasKey(std::string_view section, std::string_view key) const {
    const long header = FindSection(section);
    return header >= 0 && FindKey(header, key) >= 0;
}

long Profile::FindSection(std::string_view section) const {
    std::string_view name;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SectionName(lines_[i], &name) && SameName(name, Trim(section))) return static_cast<long>(i);
    return -1;
}

// `header` must be a line FindSection found. The search stops at the next header, so keys under a
// second section of the same name are not seen.
long Profile::FindKey(long header, std::string_view key) const {
    std::string_view name, k, v;
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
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
    // FindKey matched this line through KeyLine, so k and v are sure to be set.
    KeyLine(lines_[static_cast<size_t>(line)], &k, &v);
    return std::string(Unquote(v));
}

// The fallback is only for a missing section or key; a key that is there without a number gives 0.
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
        lines_[static_cast<size_t>(line)] = entry;
        return;
    }
    // After the section's last non-blank line, so blank separators stay
    // between sections.
    size_t last = static_cast<size_t>(header);
    std::string_view name;
    for (size_t i = last + 1; i < lines_.size() && !SectionName(lines_[i], &name); ++i)
        if (!Trim(lines_[i]).empty()) last = i;
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, `last` is 1
    // and the entry goes in at 2.
    lines_.insert(lines_.begin() + static_cast<long>(last) + 1, entry);
}

// Every line gets \r\n whatever ended it before, and a byte-order mark that Parse took off is put
// back.
std::string Profile::Serialize() const {
    std::string out = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool Profile::Save(const std::string& path) const {
    std::string text = Serialize();
    return WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace platform::system
