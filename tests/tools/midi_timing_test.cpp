/*
 * Builds small MIDI files in memory and checks the timing read from them and the loop length
 * worked out from it. Midi assembles a file from Chunk and Vlq, ReadMidiTiming turns the bytes
 * into a MidiTiming, and MidiLoopSeconds turns that into seconds or refuses. The two steps fail
 * for different reasons: the first on damaged bytes, the second on a sound file whose end is too
 * far from a bar line. Both explain themselves through a string.
 */
#include "tools/sound/midi_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using tools::sound::MidiLoopSeconds;
using tools::sound::MidiTiming;
using tools::sound::ReadMidiTiming;

namespace {

// A MIDI file as abc2midi writes one: a header, a timing track (tempo and
// meter changes) and a track of notes that ends at `end`.
struct Event {
    // Counted from the start of the track, not from the previous event. Events must be listed in
    // rising order, or the unsigned difference in Midi would wrap.
    uint32_t tick;
    enum { kTempo, kMeter } what;
    uint32_t a, b;  // microseconds a quarter; or beats and the power of two of the beat unit
};

// Writes a variable-length quantity: seven bits a byte, highest group first, with the top bit set
// on all but the last. 480 is 3 * 128 + 96, so it becomes 0x83 0x60. Zero still gives one byte,
// thanks to the do loop. The four-byte buffer limits v to below 2^28.
void Vlq(std::vector<uint8_t>* out, uint32_t v) {
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n--) out->push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

void Chunk(std::vector<uint8_t>* file, const char* tag, const std::vector<uint8_t>& body) {
    file->insert(file->end(), tag, tag + 4);
    const uint32_t n = static_cast<uint32_t>(body.size());
    // MIDI chunk lengths are big-endian and count the body alone, without the tag and the length
    // itself.
    file->insert(file->end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    file->insert(file->end(), body.begin(), body.end());
}

std::vector<uint8_t> Midi(uint32_t ticksPerQuarter, const std::vector<Event>& timing, uint32_t end) {
    std::vector<uint8_t> file;
    // The body says format 1, two tracks, then the ticks in a quarter note. Its top bit must stay
    // clear, as a set bit means time code.
    Chunk(&file, "MThd", {0, 1, 0, 2, uint8_t(ticksPerQuarter >> 8), uint8_t(ticksPerQuarter)});
    std::vector<uint8_t> t;
    uint32_t at = 0;
    for (const Event& e : timing) {
        // The file stores the distance from the previous event, so two events on the same tick
        // give a 0 for the second.
        Vlq(&t, e.tick - at);
        at = e.tick;
        if (e.what == Event::kTempo)
            t.insert(t.end(), {0xFF, 0x51, 3, uint8_t(e.a >> 16), uint8_t(e.a >> 8), uint8_t(e.a)});
        else
            t.insert(t.end(), {0xFF, 0x58, 4, uint8_t(e.a), uint8_t(e.b), 24, 8});
    }
    t.insert(t.end(), {0, 0xFF, 0x2F, 0});
    Chunk(&file, "MTrk", t);
    // Notes: one every quarter up to `end`, in running status, the last note off at `end`.
    std::vector<uint8_t> n{0, 0xC0, 80, 0, 0x90, 60, 100};
    uint32_t now = 0;
    // Stops while at most one quarter remains, so the last delta, end - now, lands exactly on the
    // end. For 3840 ticks at 480 the loop leaves now at 3360.
    while (now + ticksPerQuarter < end) {
        Vlq(&n, ticksPerQuarter);
        n.insert(n.end(), {60, 0});  // running status: note on, velocity 0 ends the note
        n.insert(n.end(), {0, 62, 90});
        now += ticksPerQuarter;
    }
    Vlq(&n, end - now);
    n.insert(n.end(), {62, 0, 0, 0xFF, 0x2F, 0});
    Chunk(&file, "MTrk", n);
    return file;
}

}  // namespace

TEST(MidiTiming, ALoopLastsItsWholeBarsThroughTempoAndMeterChanges) {
    // Expected lengths follow from the notes. Four bars of 3/4 are 12 quarters of 0.6 seconds, or
    // 7.2. A 6/8 bar is six eighths, 1440 ticks or 1.5 seconds, so one 4/4 bar and two of those
    // last 2 + 3 = 5. Ends 26 ticks late or 10 early count as the bar line itself.
    struct Case {
        const char* what;
        uint32_t ticksPerQuarter;
        std::vector<Event> timing;
        uint32_t end;
        double seconds;
    } cases[] = {
        {"two bars of 4/4 at the default 120", 480, {}, 3840, 4.0},
        {"a few ticks past the bar line, as abc2midi ends tracks", 480, {{0, Event::kTempo, 500000, 0}}, 3866, 4.0},
        {"a few ticks short of it", 480, {}, 3830, 4.0},
        {"four bars of 3/4 at 100", 96, {{0, Event::kTempo, 600000, 0}, {0, Event::kMeter, 3, 2}}, 4 * 288, 7.2},
        {"a bar at 120, then a bar at 60", 480, {{1920, Event::kTempo, 1000000, 0}}, 3840, 6.0},
        {"a bar of 4/4, then two of 6/8", 480, {{1920, Event::kMeter, 6, 3}}, 1920 + 2 * 1440, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiTiming timing;
        std::string why;
        ASSERT_TRUE(ReadMidiTiming(Midi(c.ticksPerQuarter, c.timing, c.end), &timing, &why)) << why;
        // Reading keeps the end as written, 3866 for instance; moving it to the bar line is left
        // to MidiLoopSeconds.
        EXPECT_EQ(timing.endTick, c.end);
        double seconds = 0;
        ASSERT_TRUE(MidiLoopSeconds(timing, &seconds, &why)) << why;
        EXPECT_NEAR(seconds, c.seconds, 1e-9);
    }
}

TEST(MidiTiming, APieceThatEndsInsideABarCannotLoop) {
    // These ends are too far off to be rounded: 480 ticks past a bar line, 720 into a bar of 1440,
    // and 100 ticks with no whole bar before them.
    struct Case {
        const char* what;
        std::vector<Event> timing;
        uint32_t end;
    } cases[] = {
        {"a beat into the third bar", {}, 3840 + 480},
        {"half a bar of 3/4 past the last bar line", {{0, Event::kMeter, 3, 2}}, 2 * 1440 + 720},
        {"shorter than a bar", {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiTiming timing;
        std::string why;
        // The file itself is well formed, so reading succeeds and the refusal has to come from the
        // loop step.
        ASSERT_TRUE(ReadMidiTiming(Midi(480, c.timing, c.end), &timing, &why)) << why;
        double seconds = -1;
        EXPECT_FALSE(MidiLoopSeconds(timing, &seconds, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(MidiTiming, ADamagedFileIsRefusedWithoutReadingPastIt) {
    const std::vector<uint8_t> good = Midi(480, {{0, Event::kTempo, 500000, 0}, {0, Event::kMeter, 4, 2}}, 3840);
    MidiTiming timing;
    std::string why;
    ASSERT_TRUE(ReadMidiTiming(good, &timing, &why)) << why;
    // Every cut of the file is refused but the one after its whole first
    // track, which is a file of one track.
    const size_t firstTrackEnd = 14 + 8 + (size_t{good[20]} << 8 | good[21]);
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // Each cut is copied into a vector of its own, so reading beyond n leaves the buffer
        // instead of quietly finding the rest of the good file.
        EXPECT_EQ(ReadMidiTiming({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)}, &timing, &why),
                  n == firstTrackEnd);
    }
    struct Case {
        const char* what;
        // Offsets into the good file: 12 is the time division and 18 the first track's length. The
        // track body starts at 22; its tempo value follows a delta and three bytes, at 26, and the
        // meter's beat count sits at 33.
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"not a header", 0, {'M', 'T', 'h', 'x'}},
        {"frames of time code instead of quarter notes", 12, {0xE7, 0x28}},
        {"no time a quarter", 12, {0, 0}},
        {"a track longer than the file", 18, {0, 0, 0x7F, 0xFF}},
        {"a tempo of no time", 14 + 8 + 1 + 3, {0, 0, 0}},
        {"a meter of no beats", 14 + 8 + 7 + 4, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_FALSE(ReadMidiTiming(bad, &timing, &why));
        EXPECT_FALSE(why.empty());
    }
}
