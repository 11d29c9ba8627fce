// Stage source lexing: tokens, numbers and names, and how errors name a line.
#include "tools/stage/stage_lex.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tools::stage::parse {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The rest of a quoted text from just after its opening quote; `i` ends
// just after the closing quote.
void ReadQuoted(const std::string& line, size_t& i, Where lineNo, std::string& text) {
    bool closed = false;
    while (i < line.size()) {
        char q = line[i++];
        if (q == '"') {
            closed = true;
            break;
        }
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        // A backslash that ends the line leaves closed false and is reported as an unterminated
        // string.
        if (q == '\\') {
            if (i >= line.size()) break;
            q = line[i++];
            if (q == 'n')
                q = '\n';
            else if (q == 't')
                q = '\t';
            else if (q != '\\' && q != '"')
                Fail(lineNo, "unknown escape in string");
        }
        if (q == '\0') Fail(lineNo, "NUL in string");
        text += q;
    }
    if (!closed) Fail(lineNo, "unterminated string");
}

}  // namespace

void Fail(Where at, const std::string& message) { throw Failure{at, message}; }

std::vector<Token> Tokenize(const std::string& line, Where lineNo) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        // A token runs to the next blank outside quotes. Bare and quoted parts are joined and the
        // quotes dropped, so key="a b" becomes the one text key=a b with quoted set.
        while (i < line.size() && !IsBlank(line[i])) {
            // Moving i to the end stops both loops, yet the part already read is still pushed:
            // ab#c gives the token ab.
            if (line[i] == '#') {
                i = line.size();
                break;
            }
            if (line[i] == '"') {
                t.quoted = true;
                ++i;
                ReadQuoted(line, i, lineNo, t.text);
            } else {
                t.text += line[i++];
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool ParseIntText(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    // Only a 0x prefix selects base 16, so 010 is ten, not octal eight.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    // errno catches what overflows long long, *end catches trailing text, and the range test keeps
    // the value within 32 bits.
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    // Above INT32_MAX only hex is taken: 0xffffffff is stored as -1, while 4294967295 is refused.
    if (v > INT32_MAX && !hex) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool ParseFloatText(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end) return false;
    *out = v;
    return true;
}

// The game reads only the low byte of a boolean, so 256 would be false:
// only values that mean what they say are taken.
bool ParseBool(const std::string& s, int32_t* out) {
    if (s == "true") return *out = 1, true;
    if (s == "false") return *out = 0, true;
    // On failure *out may already hold the refused number, such as 256, so the result must be
    // tested first.
    return ParseIntText(s, out) && *out >= 0 && *out <= 255;
}

// Copies the bits and does not convert the value: 1.0f gives 0x3f800000.
uint32_t FloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

bool IsName(const std::string& s) {
    // The cast matters because isalpha is undefined for a negative char.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

// at.file must index the list, or at() throws std::out_of_range.
std::string Place(const std::vector<std::string>& files, Where at) {
    const std::string& file = files.at(static_cast<size_t>(at.file));
    return file.empty() ? "line " + std::to_string(at.line) : file + ":" + std::to_string(at.line);
}

std::string FirstAt(const std::vector<std::string>& files, Where first) {
    return " (first at " + Place(files, first) + ")";
}

}  // namespace tools::stage::parse
