/*
 * Turns a text recipe into 16-bit PCM samples. Parsing reduces each sounding statement to plain
 * voices, with a sequence becoming one voice per note, so the mixer knows nothing of statements.
 * Synthesis adds the voices one after another into a stereo buffer of doubles, shaping each with
 * its envelope, and converts to the output channels and integer range only at the end. Errors
 * travel up as a false result with a message, to which the parser adds the line number.
 */
#include "tools/sound/recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace tools::sound {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Voice {
    // A `to` of zero or less means no glide, so the default -1 keeps the pitch at `freq`.
    double at = 0, dur = 0.1, freq = 440, to = -1;
    Wave wave = Wave::Sine;
    double vol = 0.5, attack = 0.005, decay = 0, sustain = 1, release = 0.01, pan = 0;
};

struct Recipe {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    // Negative until a length statement sets it; the end of the last voice then decides.
    double length = -1;
    bool loop = false;
    double gain = 1;
    std::vector<Voice> voices;
};

// Splits a line into words, keeping quoted values together.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            // Quotes are dropped and may open inside a word, so notes="C5 E5" becomes the single
            // word notes=C5 E5.
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    // The last word has no blank after it to push it out.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The whole text must be one finite number, so "12x", "inf" and "nan" are refused. *v may be
// overwritten even when the result is false.
bool Number(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(*v);
}

// Note names: letter, optional # or b, octave; A4 = 440 Hz.
bool NoteFrequency(const std::string& s, double* hz) {
    // Plain numbers are tried first and taken as Hz; a note name fails there because it starts
    // with a letter that strtod cannot read.
    if (Number(s, hz)) return *hz >= 0;
    if (s.size() < 2) return false;
    // Indexed from A but counted from C, because octave numbers change at C.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
    const char letter = char(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (s[i] == '#')
        semitone++, i++;
    else if (s[i] == 'b')
        semitone--, i++;
    double octave;
    // For a name without an octave, such as "Cb", substr yields an empty string, which Number
    // refuses.
    if (!Number(s.substr(i), &octave) || octave < 0 || octave > 9) return false;
    // A4 gives 12 * 5 + 9 = 69, hence 440 Hz; Eb3 gives 12 * 4 + 3 = 51, about 155.6 Hz.
    const double midi = 12 * (octave + 1) + semitone;
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool ParseWave(const std::string& s, Wave* w) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"square", Wave::Square},
                                                       {"triangle", Wave::Triangle},
                                                       {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(s);
    if (it == kWaves.end()) return false;
    *w = it->second;
    return true;
}

// Applies key=value words to a voice; `extra` collects keys the caller handles.
bool ApplyKeys(const std::vector<std::string>& words, Voice* v, std::map<std::string, std::string>* extra,
               std::string* err) {
    // Word 0 is the statement name. In the error returns the comma operator stores the message and
    // then yields false.
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos) return *err = "expected key=value: " + words[i], false;
        const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
        double num = 0;
        if (key == "wave") {
            if (!ParseWave(value, &v->wave)) return *err = "unknown wave: " + value, false;
            continue;
        }
        if (key == "freq" || key == "to") {
            if (!NoteFrequency(value, &num)) return *err = "bad frequency: " + value, false;
            (key == "freq" ? v->freq : v->to) = num;
            continue;
        }
        // Only sequences use these two; the tone and noise branch in Parse refuses a voice whose
        // `extra` is not empty.
        if (key == "notes" || key == "step") {
            (*extra)[key] = value;
            continue;
        }
        if (!Number(value, &num)) return *err = "bad number: " + words[i], false;
        // clang-format off
        if (key == "at") v->at = num;
        else if (key == "dur") v->dur = num;
        else if (key == "vol") v->vol = num;
        else if (key == "attack") v->attack = num;
        else if (key == "decay") v->decay = num;
        else if (key == "sustain") v->sustain = num;
        else if (key == "release") v->release = num;
        else if (key == "pan") v->pan = std::clamp(num, -1.0, 1.0);
        else return *err = "unknown key: " + key, false;
        // clang-format on
    }
    // Checked after the loop so that defaults and keys in any order are covered together.
    if (v->at < 0 || v->dur < 0 || v->attack < 0 || v->decay < 0 || v->release < 0 || v->dur > 600)
        return *err = "negative or too long time", false;
    return true;
}

bool Parse(const std::string& text, Recipe* r, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        std::string err;
        double num = 0;
        const std::string& cmd = w[0];
        bool ok = true;
        if (cmd == "rate") {
            ok = w.size() == 2 && Number(w[1], &num) && num >= 8000 && num <= 96000;
            r->rate = uint32_t(num);
        } else if (cmd == "channels") {
            ok = w.size() == 2 && Number(w[1], &num) && (num == 1 || num == 2);
            r->channels = uint16_t(num);
        } else if (cmd == "length") {
            ok = w.size() == 2 && Number(w[1], &num) && num > 0 && num <= 600;
            r->length = num;
        } else if (cmd == "gain") {
            ok = w.size() == 2 && Number(w[1], &num) && num >= 0;
            r->gain = num;
        } else if (cmd == "loop") {
            r->loop = true;
        } else if (cmd == "tone" || cmd == "noise") {
            Voice v;
            // Set before ApplyKeys so that a freq= on the line can still replace the 0.
            if (cmd == "noise") v.wave = Wave::Noise, v.freq = 0;
            std::map<std::string, std::string> extra;
            ok = ApplyKeys(w, &v, &extra, &err) && extra.empty();
            if (ok) r->voices.push_back(v);
        } else if (cmd == "seq") {
            Voice base;
            std::map<std::string, std::string> extra;
            double step = 0;
            // Looking up a missing step creates an empty entry, which Number refuses, so step is
            // mandatory. Missing notes merely give an empty sequence.
            ok = ApplyKeys(w, &base, &extra, &err) && Number(extra["step"], &step) && step > 0;
            double t = base.at;
            std::istringstream notes(extra["notes"]);
            std::string note;
            while (ok && notes >> note) {
                // With step=0.25, "C5 E5:2 - G5" starts C5 at 0, E5 at 0.25 for 0.5 seconds, rests
                // at 0.75 and starts G5 at 1.0.
                double steps = 1;
                const size_t colon = note.find(':');
                if (colon != std::string::npos) {
                    ok = Number(note.substr(colon + 1), &steps) && steps > 0 && steps <= 1024;
                    note.resize(colon);
                }
                if (ok && note != "-") {
                    // Each note copies the wave, envelope and mix settings; its time, length and
                    // pitch replace those of the base.
                    Voice v = base;
                    v.at = t;
                    v.dur = steps * step;
                    ok = NoteFrequency(note, &v.freq);
                    if (!ok) err = "bad note: " + note;
                    r->voices.push_back(v);
                }
                t += steps * step;
                // Limits the sequence to 600 seconds, however many notes it lists.
                if (t > 600) ok = false;
            }
        } else {
            err = "unknown statement: " + cmd;
            ok = false;
        }
        // Branches that leave `err` empty get a general message such as "bad rate".
        if (!ok) {
            *error = "line " + std::to_string(number) + ": " + (err.empty() ? "bad " + cmd : err);
            return false;
        }
    }
    return true;
}

// Gives the voice's volume factor t seconds after its start. With attack 0.1, decay 0.1, sustain
// 0.5, dur 0.15 and release 0.01, the level is 0.5 at t=0.05, has decayed to 0.75 at 0.15, and is
// 0.375 halfway through the release.
double Envelope(const Voice& v, double t) {
    if (t < 0) return 0;
    double level;
    if (t < v.attack) return v.attack > 0 ? t / v.attack : 1;
    // Reached only with t at or past the attack, so entering this branch implies a decay above
    // zero and the division holds.
    if (t < v.attack + v.decay)
        level = 1 - (1 - v.sustain) * (t - v.attack) / v.decay;
    else
        level = v.sustain;
    if (t < v.dur) return level;
    // Release from the level held at the note's end.
    double held = v.dur < v.attack             ? (v.attack > 0 ? v.dur / v.attack : 1)
                  : v.dur < v.attack + v.decay ? 1 - (1 - v.sustain) * (v.dur - v.attack) / v.decay
                                               : v.sustain;
    if (v.release <= 0 || t >= v.dur + v.release) return 0;
    return held * (1 - (t - v.dur) / v.release);
}

}  // namespace

// `out` is written only after parsing and the length check succeed, so a failed call leaves it as
// it was. A null `error` is allowed.
bool Synthesize(const std::string& text, Sound* out, std::string* error) {
    Recipe r;
    std::string dummy;
    if (!error) error = &dummy;
    if (!Parse(text, &r, error)) return false;
    double end = 0;
    for (const Voice& v : r.voices) end = std::max(end, v.at + v.dur + v.release);
    const double length = r.length > 0 ? r.length : end;
    const size_t frames = size_t(std::llround(length * r.rate));
    if (frames == 0) return *error = "the sound is empty", false;
    std::vector<double> mix(frames * 2, 0.0);
    // One generator with a fixed seed serves every voice in turn, so a recipe gives the same noise
    // on each run, while adding or reordering noise voices changes the later ones.
    uint32_t noise = 0x1234567u;
    for (const Voice& v : r.voices) {
        const size_t start = size_t(std::llround(v.at * r.rate));
        const size_t count = size_t(std::ceil((v.dur + v.release) * r.rate));
        // Pan only lowers the opposite side: 0.5 gives left 0.5 and right 1, and the centre leaves
        // both at full level.
        const double left = v.pan > 0 ? 1 - v.pan : 1, right = v.pan < 0 ? 1 + v.pan : 1;
        // A holdPhase of 1 makes the first noise sample draw a value at once instead of holding
        // the initial 0.
        double phase = 0, held = 0, holdPhase = 1;
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / r.rate;
            // The glide is linear in Hz and stays at `to` during the release: 880 to 440 over 0.1
            // seconds is at 660 after 0.05.
            const double f = v.to > 0 && v.dur > 0 ? v.freq + (v.to - v.freq) * std::min(1.0, t / v.dur) : v.freq;
            double s;
            switch (v.wave) {
                case Wave::Sine: s = std::sin(2 * kPi * phase); break;
                case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
                case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
                case Wave::Saw: s = 2 * phase - 1; break;
                default:
                    // Sample-and-hold noise; a frequency of 0 gives white noise.
                    holdPhase += f > 0 ? f / r.rate : 1;
                    if (holdPhase >= 1) {
                        // Keeps the fraction so that the average hold rate is exact: 4000 Hz at
                        // 44100 draws about every 11 samples.
                        holdPhase -= std::floor(holdPhase);
                        noise = noise * 1664525u + 1013904223u;
                        // The top 24 bits divided by 2^23 span 0 up to just under 2, so the result
                        // lies in -1 up to just under 1.
                        held = double(noise >> 8) / double(1u << 23) - 1;
                    }
                    s = held;
                    break;
            }
            // Phase is accumulated rather than computed from t, so a glide bends the wave without
            // jumps. Dropping whole turns keeps it in 0..1, which the wave formulas above expect.
            phase += f / r.rate;
            phase -= std::floor(phase);
            const double a = s * v.vol * Envelope(v, t);
            size_t at = start + i;
            // Without loop the rest of the voice is cut off at the end; with it, the tail is added
            // onto the start, several times round if it is long enough.
            if (at >= frames) {
                if (!r.loop) break;
                at %= frames;
            }
            mix[2 * at] += a * left;
            mix[2 * at + 1] += a * right;
        }
    }
    out->rate = r.rate;
    out->channels = r.channels;
    out->samples.assign(frames * r.channels, 0);
    for (size_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < r.channels; ++c) {
            // Mono averages the two sides, so a centred voice keeps its level and one panned fully
            // to a side drops to half.
            const double s = r.channels == 1 ? (mix[2 * i] + mix[2 * i + 1]) / 2 : mix[2 * i + c];
            // Voices add up without a limit in `mix`, so the clamp is what keeps loud sums from
            // wrapping around in 16 bits.
            out->samples[i * r.channels + c] = int16_t(std::clamp(std::lround(s * r.gain * 32767.0), -32768L, 32767L));
        }
    }
    return true;
}

}  // namespace tools::sound
