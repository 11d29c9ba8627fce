#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools::sound {

// The timing of a Standard MIDI File as abc2midi writes a score: the tempo
// and time-signature events of every track and where the tracks end. Notes
// are passed over; only when things happen is read.
struct MidiTiming {
    struct Tempo {
        uint64_t tick;
        uint32_t microsPerQuarter;
    };
    struct Meter {
        uint64_t tick;
        uint32_t beats;     // numerator
        uint32_t beatUnit;  // denominator: 4 a quarter, 8 an eighth...
    };
    uint32_t ticksPerQuarter = 0;
    uint64_t endTick = 0;       // the latest end of any track
    std::vector<Tempo> tempos;  // in order of tick; none: 120 beats a minute
    std::vector<Meter> meters;  // in order of tick; none: 4/4
};

// False, with why in `why`, when the bytes are not a MIDI file with
// quarter-note timing whose every chunk and event lies inside them.
bool ReadMidiTiming(const std::vector<uint8_t>& bytes, MidiTiming* out, std::string* why);

// Seconds from the start to `tick`, through the tempo changes.
double MidiSeconds(const MidiTiming& timing, double tick);

// The length of a piece written to loop: a whole number of bars, from its
// start to the bar line its tracks end on. abc2midi lets a track run a few
// ticks past its last bar line; a track that ends further than a sixteenth
// of a bar from one is refused (false, with why), since the loop would
// jump inside a bar.
bool MidiLoopSeconds(const MidiTiming& timing, double* seconds, std::string* why);

}  // namespace tools::sound
