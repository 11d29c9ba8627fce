#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools::sound {

// A synthesised sound described in text, one statement a line ('#' starts
// a comment). Times are seconds, frequencies Hz or note names (A4, C#5, Eb3).
//
//   rate 44100            output rate (default 44100)
//   channels 2            1 or 2 (default 2)
//   length 2.0            total length (default: end of the last sound)
//   loop                  sound past the end wraps to the start (seamless loops)
//   gain 0.8              master factor (default 1)
//   tone  at=0 dur=0.1 freq=880 [to=440] [wave=square] [envelope and mix]
//   noise at=0 dur=0.2 [freq=4000 hold rate] [envelope and mix]
//   seq   at=0 step=0.25 notes="C5 E5:2 - G5" [wave=triangle] [envelope and mix]
//
// Waves: sine, square, triangle, saw, noise. Envelope and mix:
// vol (0.5), attack (0.005), decay (0), sustain (1), release (0.01), pan (-1..1).
// A tone sounds for dur and then releases; a sequence note lasts its steps
// ("-" is a rest of one step, ":N" holds for N steps).
struct Sound {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    std::vector<int16_t> samples;  // interleaved
};

// False with a message naming the line on a bad recipe.
bool Synthesize(const std::string& text, Sound* out, std::string* error);

}  // namespace tools::sound
