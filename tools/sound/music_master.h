#pragma once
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

}  // namespace tools::sound
