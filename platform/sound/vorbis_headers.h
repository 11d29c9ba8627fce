#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sound {

// Walks the three headers of every Vorbis stream in an Ogg file (every link
// of a chained file) before the decoding library sees them, and refuses what
// that library trusts: a codebook of dimension 0 (which a residue or floor
// divides by or steps with), a book, floor, residue or mapping number past
// its table, a channel number past the channels, or a header that ends
// early. Pages with bad checksums are left out, as the library leaves them.
// False with the reason in `why` (which link, header, field and the byte of
// the header where it sits).
bool CheckVorbisHeaders(const uint8_t* data, size_t size, std::string* why);

}  // namespace platform::sound
