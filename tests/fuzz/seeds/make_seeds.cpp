// Writes valid files for the fuzz targets with the project's own writers:
// make_seeds <folder> gives <folder>/wav, ogg (also as ogg_pages), png and
// font. Mutating a sound file reaches far more of a reader than random bytes,
// which the readers reject at their first header check.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/file_bytes.h"
#include "tools/font_writer.h"
#include "tools/png_file.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/wav_writer.h"
#include "tools/white_texture.h"

namespace {

namespace fs = std::filesystem;

bool g_ok = true;

void Write(const fs::path& folder, const char* name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    if (bytes.empty() || !tools::WriteFileBytes((folder / name).string(), bytes)) {
        std::fprintf(stderr, "make_seeds: cannot make %s\n", (folder / name).c_str());
        g_ok = false;
    }
}

// Interleaved 16-bit samples of a tone, a different one per channel.
std::vector<int16_t> Tone(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            samples.push_back(int16_t(12000.0 * std::sin(6.283185307 * (440.0 + 220.0 * c) * i / rate)));
    return samples;
}

// RGBA pixels with every channel changing, so no filter row is trivial.
std::vector<uint8_t> Pixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            rgba.push_back(uint8_t(x * 255 / width));
            rgba.push_back(uint8_t(y * 255 / height));
            rgba.push_back(uint8_t((x ^ y) * 37));
            rgba.push_back(uint8_t((x + y) & 1 ? 0xff : 0x40));
        }
    }
    return rgba;
}

std::vector<uint8_t> Png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png;
    const std::vector<uint8_t> rgba = Pixels(width, height);
    if (!tools::EncodePng(width, height, tools::PixelLayout::kRgba, rgba.data(), &png)) png.clear();
    return png;
}

void WavSeeds(const fs::path& folder) {
    // 8-bit mono with an odd byte count: the data chunk ends in a pad byte.
    std::vector<uint8_t> bytes8;
    for (int i = 0; i < 301; ++i) bytes8.push_back(uint8_t(128 + 100 * std::sin(i * 0.2)));
    Write(folder, "mono8.wav", tools::sound::WriteWav(1, 11025, 8, bytes8.data(), uint32_t(bytes8.size())));
    Write(folder, "stereo16.wav", tools::sound::WriteWav16(2, 22050, Tone(2, 22050, 400)));

    // A chunk of odd size between "fmt " and "data", which the reader skips
    // with its pad byte.
    std::vector<uint8_t> wav = tools::sound::WriteWav16(1, 44100, Tone(1, 44100, 200));
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, list, list + sizeof list);
    const uint32_t riff = uint32_t(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + i] = uint8_t(riff >> (8 * i));
    Write(folder, "extra_chunk.wav", wav);
}

void OggSeeds(const fs::path& folder) {
    // Short, so a fuzz input stays well below the length limit.
    Write(folder, "mono.ogg", tools::sound::WriteOgg(1, 22050, Tone(1, 22050, 2205), 0.0f));
    Write(folder, "stereo.ogg", tools::sound::WriteOgg(2, 44100, Tone(2, 44100, 4410), 0.1f));
}

void PngSeeds(const fs::path& folder) {
    Write(folder, "white.png", tools::WhiteTexturePng(4));
    Write(folder, "gradient.png", Png(16, 8));
    Write(folder, "one_pixel.png", Png(1, 1));
}

void FontSeeds(const fs::path& folder) {
    const std::vector<qor::graphics::FontGlyph> glyphs = {
        {u' ', 4, 0, 0, 4, 8},
        {u'A', 6, 4, 0, 10, 8},
        {u'b', 6, 10, 0, 16, 8},
        {u'?', 5, 0, 8, 5, 16},
    };
    Write(folder, "four_glyphs.font", tools::EncodeFontFile(0, 0, 16, 16, 8, glyphs, Png(16, 16)));
    Write(folder, "no_glyphs.font", tools::EncodeFontFile(1, 2, 8, 8, 8, {}, Png(8, 8)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    WavSeeds(root / "wav");
    OggSeeds(root / "ogg");
    OggSeeds(root / "ogg_pages");
    PngSeeds(root / "png");
    FontSeeds(root / "font");
    return g_ok ? 0 : 1;
}
