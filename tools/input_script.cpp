/*
 * Turns script text into held keys and pad states on a ScriptedInput, and recorded game bytes back
 * into such text. LoadInputScript reads a file and hands it to ParseInputScript, which feeds a
 * Parser line by line; items go straight into the output, while pad count and clock are collected
 * and applied at the end. Parser errors travel up as strings, where empty means success, and gain
 * the line number and then the path on the way. InstallInputScript then makes a loaded script the
 * source for later input managers.
 */
#include "tools/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/input/direct_input_manager.h"
#include "engine/system/util.h"
#include "platform/input/key_codes.h"
#include "platform/system/read_file.h"

namespace tools {
namespace {

namespace pi = platform::input;

constexpr int kMaxPads = 16;
// One below the int32 maximum, so the frame after the last one still fits.
constexpr int kMaxFrame = std::numeric_limits<int32_t>::max() - 1;
constexpr std::streamsize kMaxScriptBytes = 16 << 20;

// A token as a message quotes it: control bytes and bytes that are not
// UTF-8 escaped, so a NUL cannot cut the message short.
std::string Shown(std::string_view token) { return "'" + qor::EscapeText(std::string(token)) + "'"; }

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A whole-token integer in [lo, hi].
bool ParseInt(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty()) return false;
    int64_t v = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    // from_chars takes a minus sign but no plus, so the plus is skipped here.
    if (*begin == '+') ++begin;
    auto [p, ec] = std::from_chars(begin, end, v);
    // Requiring p == end refuses trailing text such as '12x'; out stays untouched on failure.
    if (ec != std::errc() || p != end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Three forms: '10' is one frame, '10-14' names both ends, and '10+5' gives a start and a count,
// so 10 + 5 - 1 = 14 is the last. The dash is looked for first; a leading plus is only a sign. The
// sum is checked in 64 bits, where it cannot overflow.
bool ParseFrames(std::string_view s, int* first, int* last) {
    int64_t a = 0, b = 0;
    const size_t dash = s.find('-');
    const size_t plus = s.find('+');
    if (dash != std::string_view::npos) {
        if (!ParseInt(s.substr(0, dash), 0, kMaxFrame, &a) || !ParseInt(s.substr(dash + 1), 0, kMaxFrame, &b) || b < a)
            return false;
    } else if (plus != std::string_view::npos && plus > 0) {
        int64_t n = 0;
        if (!ParseInt(s.substr(0, plus), 0, kMaxFrame, &a) || !ParseInt(s.substr(plus + 1), 1, kMaxFrame, &n) ||
            a + n - 1 > kMaxFrame)
            return false;
        b = a + n - 1;
    } else {
        if (!ParseInt(s, 0, kMaxFrame, &a)) return false;
        b = a;
    }
    *first = static_cast<int>(a);
    *last = static_cast<int>(b);
    return true;
}

// Expects upper case, as Item passes it. Angles are hundredths of a degree clockwise from up, so
// RIGHT is 9000; a plain number stops at 35999 because 36000 would be up again.
bool ParseHat(const std::string& v, uint32_t* hat) {
    static const struct {
        const char* name;
        uint32_t value;
    } kDirections[] = {{"UP", 0},
                       {"UPRIGHT", 4500},
                       {"RIGHT", 9000},
                       {"DOWNRIGHT", 13500},
                       {"DOWN", 18000},
                       {"DOWNLEFT", 22500},
                       {"LEFT", 27000},
                       {"UPLEFT", 31500},
                       {"CENTRE", pi::kHatCentred},
                       {"CENTER", pi::kHatCentred}};
    for (const auto& d : kDirections)
        if (v == d.name) {
            *hat = d.value;
            return true;
        }
    int64_t angle = 0;
    if (!ParseInt(v, 0, 35999, &angle)) return false;
    *hat = static_cast<uint32_t>(angle);
    return true;
}

// State that outlives a line. padsDeclared stays -1 until a 'pads' line, so a declared 0 can be
// told from none; highestPad follows the pads used. A later 'pads' or 'clock' line replaces an
// earlier one.
struct Parser {
    pi::ScriptedInput* out;
    ScriptClock clock = ScriptClock::kPolls;
    int padsDeclared = -1;
    int highestPad = -1;

    // One held item over frames first..last; an error text or empty.
    std::string Item(const std::string& token, int first, int last) {
        // Matching ignores case through this copy; messages quote the token as written.
        const std::string u = Upper(token);
        if (u.rfind("KEY:", 0) == 0) {
            int64_t code = 0;
            if (!ParseInt(std::string_view(u).substr(4), 1, 255, &code)) return "bad key code " + Shown(token);
            out->HoldKey(first, last, static_cast<int>(code));
            return {};
        }
        // The digit is required so that a key name that merely begins with PAD would reach the
        // name lookup below.
        if (u.rfind("PAD", 0) == 0 && u.size() > 3 && std::isdigit(static_cast<unsigned char>(u[3]))) {
            // 'PAD12:X=500' splits into pad 12, item X and value 500; without '=' the rest is a
            // button number.
            const size_t colon = u.find(':');
            int64_t pad = 0;
            if (colon == std::string::npos ||
                !ParseInt(std::string_view(u).substr(3, colon - 3), 0, kMaxPads - 1, &pad))
                return "bad pad item " + Shown(token);
            const std::string rest = u.substr(colon + 1);
            const int p = static_cast<int>(pad);
            if (p > highestPad) highestPad = p;
            const size_t eq = rest.find('=');
            if (eq == std::string::npos) {
                int64_t button = 0;
                if (!ParseInt(rest, 0, pi::kPadButtons - 1, &button)) return "bad pad button " + Shown(token);
                out->HoldPadButton(first, last, p, static_cast<int>(button));
                return {};
            }
            const std::string what = rest.substr(0, eq);
            const std::string value = rest.substr(eq + 1);
            if (what == "HAT") {
                uint32_t hat = 0;
                if (!ParseHat(value, &hat)) return "bad hat value " + Shown(token);
                out->SetPadHat(first, last, p, hat);
                return {};
            }
            static const struct {
                const char* name;
                pi::PadAxis axis;
            } kAxes[] = {{"X", pi::PadAxis::kX},
                         {"Y", pi::PadAxis::kY},
                         {"Z", pi::PadAxis::kZ},
                         {"RX", pi::PadAxis::kRx},
                         {"RY", pi::PadAxis::kRy}};
            for (const auto& a : kAxes) {
                if (what != a.name) continue;
                int64_t v = 0;
                if (!ParseInt(value, -pi::ScriptedInput::kAxisTravel, pi::ScriptedInput::kAxisTravel, &v))
                    return "bad axis value " + Shown(token);
                out->SetPadAxis(first, last, p, a.axis, static_cast<int32_t>(v));
                return {};
            }
            return "bad pad item " + Shown(token);
        }
        const int code = pi::KeyCodeFromName(token);
        if (code <= 0) return "unknown key " + Shown(token);
        out->HoldKey(first, last, code);
        return {};
    }

    std::string Line(std::string_view line) {
        // Cut before splitting, so a '#' ends the line even inside a token.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> tokens;
        size_t i = 0;
        // isspace covers the carriage return too, so CRLF files need no special case.
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > start) tokens.emplace_back(line.substr(start, i - start));
        }
        if (tokens.empty()) return {};
        if (Upper(tokens[0]) == "PADS") {
            int64_t n = 0;
            if (tokens.size() != 2 || !ParseInt(tokens[1], 0, kMaxPads, &n)) return "'pads' wants one count 0..16";
            padsDeclared = static_cast<int>(n);
            return {};
        }
        if (Upper(tokens[0]) == "CLOCK") {
            const std::string kind = tokens.size() == 2 ? Upper(tokens[1]) : std::string();
            if (kind != "POLLS" && kind != "STAGE") return "'clock' wants 'polls' or 'stage'";
            clock = kind == "STAGE" ? ScriptClock::kStageFrames : ScriptClock::kPolls;
            return {};
        }
        int first = 0, last = 0;
        if (!ParseFrames(tokens[0], &first, &last)) return "bad frame range " + Shown(tokens[0]);
        if (tokens.size() < 2) return "nothing held on frames " + Shown(tokens[0]);
        // '10-12 KEY:65 PAD0:3' holds both on frames 10 to 12. The first bad item ends the line,
        // with the items before it already in out.
        for (size_t t = 1; t < tokens.size(); ++t)
            if (std::string e = Item(tokens[t], first, last); !e.empty()) return e;
        return {};
    }
};

}  // namespace

// On failure out may already hold items from earlier lines, so it is to be thrown away, as
// LoadInputScript does; pads and clock are set only after the whole text has parsed.
bool ParseInputScript(std::string_view text, pi::ScriptedInput* out, std::string* error, ScriptClock* clock) {
    Parser parser{out};
    // Editors may begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (std::string e = parser.Line(line); !e.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + e;
            return false;
        }
    }
    // A declared count wins, even 0; otherwise pads run up to the highest used, so a script using
    // only PAD2 gets three and one using none gets zero.
    const int pads = parser.padsDeclared >= 0 ? parser.padsDeclared : parser.highestPad + 1;
    for (int p = 0; p < pads; ++p) out->AddPad();
    if (clock) *clock = parser.clock;
    return true;
}

std::shared_ptr<pi::ScriptedInput> LoadInputScript(const std::string& path, std::string* error, ScriptClock* clock) {
    // The game's own reader: a folder or a FIFO is refused as a missing file is.
    platform::system::ReadFile in;
    if (!in.Open(path.c_str())) {
        if (error) *error = "cannot open '" + path + "'";
        return nullptr;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = in.Read(buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, n);
        // Tested while reading, so at most one buffer beyond the limit is ever held.
        if (static_cast<std::streamsize>(text.size()) > kMaxScriptBytes) {
            if (error) *error = "'" + path + "' is larger than 16 MiB";
            return nullptr;
        }
    }
    auto script = std::make_shared<pi::ScriptedInput>();
    std::string why;
    if (!ParseInputScript(text, script.get(), &why, clock)) {
        if (error) *error = path + ": " + why;
        return nullptr;
    }
    return script;
}

// Works bit by bit: each unbroken stretch of a bit becomes one run and one line. Bytes 0x10, 0x11,
// 0x01 set bit 4 on frames 0 to 1 and bit 0 on frames 1 to 2, giving '0-1 LCTRL' and '1-2 UP'. No
// bytes give the clock line alone.
std::string StageScriptFromGameBytes(const std::vector<uint8_t>& gameBytes) {
    // The default keys of the game byte's bits, lowest bit first.
    static const char* const kKeys[8] = {"UP", "DOWN", "LEFT", "RIGHT", "LCTRL", "X", "C", "Z"};
    struct Run {
        size_t first, last;
        int bit;
    };
    std::vector<Run> runs;
    for (int bit = 0; bit < 8; ++bit) {
        const uint8_t mask = static_cast<uint8_t>(1u << bit);
        for (size_t i = 0; i < gameBytes.size();) {
            if (!(gameBytes[i] & mask)) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j + 1 < gameBytes.size() && (gameBytes[j + 1] & mask)) ++j;
            runs.push_back({i, j, bit});
            i = j + 1;
        }
    }
    // Runs were gathered by bit; the stable sort orders them by start frame and keeps bit order
    // among equal starts.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    std::string text = "clock stage\n";
    for (const Run& r : runs) {
        text += r.first == r.last ? std::to_string(r.first) : std::to_string(r.first) + "-" + std::to_string(r.last);
        text += " ";
        text += kKeys[r.bit];
        text += "\n";
    }
    return text;
}

void InstallInputScript(std::shared_ptr<const pi::ScriptedInput> script, std::function<int()> frameClock) {
    // The factory holds its own share of the script and a copy of the clock, so both live as long
    // as it does.
    qor::input::DirectInputManager::SetBackendFactory([script = std::move(script), frameClock = std::move(frameClock)] {
        return frameClock ? pi::CreateScriptedInputBackend(script, frameClock) : pi::CreateScriptedInputBackend(script);
    });
}

}  // namespace tools
