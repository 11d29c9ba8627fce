#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::sound {

// A rendered piece made ready for the game: the silence a synthesiser
// leaves before and after the notes is cut (a 20 ms fade at the end keeps
// the cut from clicking) and the loudest sample is brought to `peak` of full
// scale, so every piece starts at once and plays at the same level.
// Interleaved 16-bit samples; empty when nothing in them sounds.
std::vector<int16_t> MasterPiece(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                 float peak = 0.89f);

// A rendered piece made ready to loop, `loopFrames` long exactly (its whole
// bars): nothing is cut from its start, which is where its first beat falls,
// and nothing fades. What sounds past the loop's end (the release of the last
// notes, the reverb) is laid over its start, as it sounds when the piece
// comes round again, so the seam is as continuous as any other moment of the
// piece; only the cut end of that overhang fades (20 ms). The loudest sample
// of the loop is brought to `peak`. Empty when nothing sounds or the loop has
// no frames.
std::vector<int16_t> MasterLoop(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                size_t loopFrames, float peak = 0.89f);

// How many samples of a render sit at full scale: the synthesiser clipped
// there, and no levelling afterwards takes the distortion out.
size_t ClippedSamples(const std::vector<int16_t>& samples);

}  // namespace tools::sound
