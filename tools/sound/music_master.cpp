/*
 * Levels rendered 16-bit music to a chosen peak, either as a trimmed one-shot piece or as a loop
 * of fixed length. Both paths shape the samples in floating point, scale them by one gain for all
 * channels, then round and clamp back to 16 bits. A separate count finds samples at full scale.
 */
#include "tools/sound/music_master.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tools::sound {

namespace {
// Quieter than this (about -72 dB) is the synthesiser's silence.
constexpr int kSilence = 8;
}  // namespace

std::vector<int16_t> MasterPiece(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate, float peak) {
    if (channels == 0 || rate == 0) return {};
    const size_t frames = samples.size() / channels;
    // A frame is loud when one of its channels is, so trimming never splits a frame.
    auto loud = [&](size_t frame) {
        for (size_t c = 0; c < channels; ++c)
            if (std::abs(samples[frame * channels + c]) > kSilence) return true;
        return false;
    };
    size_t first = 0;
    while (first < frames && !loud(first)) ++first;
    // Past this point a loud frame exists, so `end` stays above `first` and `top` is above zero
    // when the gain divides by it.
    if (first == frames) return {};
    size_t end = frames;
    while (end > first && !loud(end - 1)) --end;

    int top = 0;
    for (size_t i = first * channels; i < end * channels; ++i) top = std::max(top, std::abs(int(samples[i])));
    const double gain = static_cast<double>(std::clamp(peak, 0.0f, 1.0f)) * 32767.0 / top;
    // A fiftieth of a second: 882 frames at 44100 Hz, or the whole piece if that is shorter.
    const size_t fade = std::min<size_t>(end - first, rate / 50);
    std::vector<int16_t> out;
    out.reserve((end - first) * channels);
    for (size_t f = first; f < end; ++f) {
        const size_t left = end - f;  // frames to the end, the last one included
        // Falls to exactly 0 on the last frame, where `left` is 1. If `fade` is 0 this branch is
        // never taken, so nothing divides by zero.
        const double shape = left <= fade ? static_cast<double>(left - 1) / static_cast<double>(fade) : 1.0;
        for (size_t c = 0; c < channels; ++c) {
            const double v = std::round(samples[f * channels + c] * gain * shape);
            out.push_back(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

std::vector<int16_t> MasterLoop(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                size_t loopFrames, float peak) {
    if (channels == 0 || rate == 0 || loopFrames == 0) return {};
    const size_t frames = samples.size() / channels;
    // Zero when the render does not outlast the loop; the missing frames of a short render then
    // stay silent in `mix`.
    const size_t fade = std::min<size_t>(frames > loopFrames ? frames - loopFrames : 0, rate / 50);
    // Summed as doubles, since overlaid samples can exceed 16 bits before the gain is applied.
    std::vector<double> mix(loopFrames * channels, 0.0);
    for (size_t f = 0; f < frames; ++f) {
        const size_t left = frames - f;  // frames to the render's end, the last one included
        const double shape =
            f >= loopFrames && left <= fade ? static_cast<double>(left - 1) / static_cast<double>(fade) : 1.0;
        // The modulo wraps the overhang: with a loop of 1000 frames, frame 1200 is added to frame
        // 200.
        for (size_t c = 0; c < channels; ++c) mix[(f % loopFrames) * channels + c] += samples[f * channels + c] * shape;
    }
    // Measured after the overlay, because the sums decide the loudest sample.
    double top = 0;
    for (double v : mix) top = std::max(top, std::fabs(v));
    if (top <= kSilence) return {};
    const double gain = static_cast<double>(std::clamp(peak, 0.0f, 1.0f)) * 32767.0 / top;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::round(mix[i] * gain), -32768.0, 32767.0));
    return out;
}

size_t ClippedSamples(const std::vector<int16_t>& samples) {
    return static_cast<size_t>(
        std::count_if(samples.begin(), samples.end(), [](int16_t v) { return v == 32767 || v == -32768; }));
}

}  // namespace tools::sound
