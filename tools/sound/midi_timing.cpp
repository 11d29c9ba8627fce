/*
 * Reads tempo changes, time signatures and track ends from the bytes of a Standard MIDI File and
 * turns tick positions into seconds. ReadMidiTiming checks the header, then gives the bounds of
 * each track chunk to ReadTrack, which walks the events with a Cursor and adds to one MidiTiming
 * shared by the tracks. The lists are sorted afterwards, since each track counts its ticks from
 * zero. MidiSeconds and MidiLoopSeconds work on that result and rely on its tick order.
 */
#include "tools/sound/midi_timing.h"

#include <algorithm>
#include <cmath>

namespace tools::sound {

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats a minute

// A cursor over the bytes that says so instead of reading past `end`.
class Cursor {
public:
    // Keeps a reference, so the vector must outlive the cursor. `end` must not exceed its size,
    // because Byte checks against `end` alone.
    Cursor(const std::vector<uint8_t>& bytes, size_t at, size_t end) : b_(bytes), at_(at), end_(end) {}
    size_t At() const { return at_; }
    bool Done() const { return at_ >= end_; }
    bool Byte(uint8_t* out) {
        if (at_ >= end_) return false;
        *out = b_[at_++];
        return true;
    }
    bool Skip(uint64_t n) {
        // Compared by subtraction, as at_ + n could wrap for a huge n; this needs at_ to start no
        // greater than end_.
        if (n > end_ - at_) return false;
        at_ += static_cast<size_t>(n);
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool Vlq(uint32_t* out) {
        // A clear high bit marks the last byte: 0x81 0x48 gives (1 << 7) | 0x48 = 200. A fourth
        // byte with the high bit still set fails.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t c;
            if (!Byte(&c)) return false;
            v = (v << 7) | (c & 0x7Fu);
            if (!(c & 0x80)) return *out = v, true;
        }
        return false;
    }
    bool Big(int bytes, uint32_t* out) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            uint8_t c;
            if (!Byte(&c)) return false;
            v = (v << 8) | c;
        }
        return *out = v, true;
    }

private:
    const std::vector<uint8_t>& b_;
    size_t at_;
    size_t end_;
};

bool Refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Appends to what earlier tracks left in `t`. On failure `t` may hold part of a track, so the
// caller must drop it.
bool ReadTrack(const std::vector<uint8_t>& bytes, size_t at, size_t end, MidiTiming* t, std::string* why) {
    Cursor c(bytes, at, end);
    // Deltas are summed, so events carry ticks counted from the start of the track.
    uint64_t tick = 0;
    uint8_t running = 0;
    while (!c.Done()) {
        uint32_t delta;
        if (!c.Vlq(&delta)) return Refuse(why, "a delta time runs past its track");
        tick += delta;
        uint8_t status;
        if (!c.Byte(&status)) return Refuse(why, "an event runs past its track");
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!c.Byte(&type) || !c.Vlq(&length)) return Refuse(why, "a meta event runs past its track");
            const size_t data = c.At();
            if (!c.Skip(length)) return Refuse(why, "a meta event runs past its track");
            // The delta before this event is already in `tick`, so a rest ahead of the track's end
            // counts towards endTick.
            if (type == 0x2F) break;  // end of track
            if (type == 0x51 && length == 3) {
                // Skip has shown that these three bytes lie inside the track, so they can be
                // indexed directly. 07 A1 20 gives 500000, which is 120 beats a minute.
                const uint32_t us = uint32_t(bytes[data]) << 16 | uint32_t(bytes[data + 1]) << 8 | bytes[data + 2];
                if (us == 0) return Refuse(why, "a tempo of no time a beat");
                t->tempos.push_back({tick, us});
            } else if (type == 0x58 && length >= 2) {
                // The denominator is stored as a power of two: 6/8 arrives as 6 and 3, and 1 << 3
                // gives a beat unit of 8.
                const uint32_t beats = bytes[data], power = bytes[data + 1];
                if (beats == 0 || power > 6)
                    return Refuse(why, "a time signature of no beats or of beats shorter than 1/64");
                t->meters.push_back({tick, beats, 1u << power});
            }
            running = 0;  // meta and system events end running status
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!c.Vlq(&length) || !c.Skip(length)) return Refuse(why, "a system exclusive event runs past its track");
            running = 0;
            continue;
        }
        if (status > 0xF0) return Refuse(why, "a system event that has no place in a file");
        // After 90 3C 40, a following event may be just 3E 40: 3E has no high bit, so the 0x90
        // status still applies and only 40 is left to skip.
        if (!(status & 0x80)) {
            if (!running) return Refuse(why, "a data byte without a status");
            // Running status: the byte read is the event's first data byte.
            const uint8_t kind = running & 0xF0;
            if (kind != 0xC0 && kind != 0xD0 && !c.Skip(1)) return Refuse(why, "an event runs past its track");
            continue;
        }
        running = status;
        const uint8_t kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // events two.
        if (!c.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2)) return Refuse(why, "an event runs past its track");
    }
    t->endTick = std::max(t->endTick, tick);
    return true;
}

}  // namespace

bool ReadMidiTiming(const std::vector<uint8_t>& bytes, MidiTiming* out, std::string* why) {
    MidiTiming t;
    Cursor c(bytes, 0, bytes.size());
    uint32_t tag, length, format, tracks, division;
    // The tests run left to right, so length is known to be at least 6 before 6 is subtracted. A
    // longer header is accepted and its extra bytes skipped.
    if (!c.Big(4, &tag) || tag != 0x4D546864 /* MThd */ || !c.Big(4, &length) || length < 6 || !c.Big(2, &format) ||
        !c.Big(2, &tracks) || !c.Big(2, &division) || !c.Skip(length - 6))
        return Refuse(why, "not a MIDI file");
    // With the top bit set, the division counts ticks per video frame instead of per quarter note.
    if (division == 0 || (division & 0x8000)) return Refuse(why, "its time is not counted in quarter notes");
    t.ticksPerQuarter = division;
    int read = 0;
    while (!c.Done()) {
        if (!c.Big(4, &tag) || !c.Big(4, &length)) return Refuse(why, "a chunk header runs past the end");
        const size_t at = c.At();
        if (!c.Skip(length)) return Refuse(why, "a chunk runs past the end");
        // Chunks of other kinds are passed over; the cursor already stands behind them.
        if (tag != 0x4D54726B /* MTrk */) continue;
        if (!ReadTrack(bytes, at, at + length, &t, why)) return false;
        ++read;
    }
    if (read == 0) return Refuse(why, "no track");
    // Stable sorting keeps events of equal tick in file order, so the last one read takes effect
    // in the functions below.
    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort(t.tempos.begin(), t.tempos.end(), byTick);
    std::stable_sort(t.meters.begin(), t.meters.end(), byTick);
    *out = std::move(t);
    return true;
}

double MidiSeconds(const MidiTiming& timing, double tick) {
    if (timing.ticksPerQuarter == 0) return 0;
    double seconds = 0, from = 0;
    uint32_t us = kDefaultMicrosPerQuarter;
    for (const auto& change : timing.tempos) {
        const double at = static_cast<double>(change.tick);
        if (at >= tick) break;
        seconds += (at - from) * us / (1e6 * timing.ticksPerQuarter);
        from = at;
        us = change.microsPerQuarter;
    }
    return seconds + (tick - from) * us / (1e6 * timing.ticksPerQuarter);
}

bool MidiLoopSeconds(const MidiTiming& timing, double* seconds, std::string* why) {
    if (timing.ticksPerQuarter == 0) return Refuse(why, "no time a quarter");
    // Spans of one meter each; a meter change starts a bar.
    struct Span {
        double start;
        double bar;
    };
    // At 480 ticks a quarter, 4/4 gives 1920 ticks and 6/8 gives 1440.
    auto barTicks = [&](const MidiTiming::Meter& m) { return 4.0 * timing.ticksPerQuarter * m.beats / m.beatUnit; };
    // Starts in 4/4; a meter event at tick 0 replaces this span's bar instead of adding an empty
    // span.
    std::vector<Span> spans{{0, barTicks({0, 4, 4})}};
    for (const auto& m : timing.meters) {
        if (static_cast<double>(m.tick) == spans.back().start)
            spans.back().bar = barTicks(m);
        else
            spans.push_back({static_cast<double>(m.tick), barTicks(m)});
    }
    const double end = static_cast<double>(timing.endTick);
    size_t s = 0;
    while (s + 1 < spans.size() && spans[s + 1].start <= end) ++s;
    // The bar lines on either side of the end, within its span.
    const Span& span = spans[s];
    // With 4/4 bars of 1920 ticks and an end at 7690, bars is 4, before 7680 and after 9600; the
    // line is 7680, 10 ticks off and within the 120 allowed.
    const double bars = std::floor((end - span.start) / span.bar);
    double before = span.start + bars * span.bar;
    double after = before + span.bar;
    // A meter change cuts the last bar of its span short, so the next bar line can come early.
    if (s + 1 < spans.size()) after = std::min(after, spans[s + 1].start);
    const double line = end - before <= after - end ? before : after;
    const double off = std::fabs(end - line);
    if (line <= 0) return Refuse(why, "the piece is shorter than a bar");
    if (off > span.bar / 16)
        return Refuse(why, "its tracks end at tick " + std::to_string(timing.endTick) + ", off the bar line at tick " +
                               std::to_string(std::llround(line)) + ": a piece that loops is whole bars");
    *seconds = MidiSeconds(timing, line);
    return true;
}

}  // namespace tools::sound
