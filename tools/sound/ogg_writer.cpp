/*
 * Encodes interleaved 16-bit samples into an in-memory Ogg Vorbis stream, and separately rewrites
 * page checksums in a finished buffer. Samples pass through libvorbis as blocks, then packets,
 * which libogg gathers into pages that are appended to the output. The encoder states build on one
 * another, so they are set up in a fixed order and cleared in reverse.
 */
#include "tools/sound/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <cstring>

namespace tools::sound {

namespace {
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> WriteOgg(uint16_t channels, uint32_t samplesPerSec, const std::vector<int16_t>& samples,
                              float quality, uint32_t serial) {
    std::vector<uint8_t> out;
    if (channels == 0) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(samplesPerSec), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the files reproducible.
    ogg_stream_init(&stream, int(serial));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing here ends the header pages early, so the first audio packet begins on a fresh page
    // as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // The division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
    const size_t frames = samples.size() / channels;
    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = frames - done < chunk ? frames - done : chunk;
        // A write of 0 tells the encoder that input has ended. 2500 frames go in as 1024, 1024,
        // 452 and then 0.
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (uint16_t c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(samples[(done + i) * channels + c]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Runs once, after the end was signalled, if no end page came out above. Setting eos
        // regardless guarantees that the loop stops.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                Append(out, page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

size_t RecomputeOggChecksums(uint8_t* data, size_t size) {
    // `at` advances only by lengths already checked against the rest, so `size - at` cannot wrap
    // around.
    size_t at = 0, pages = 0;
    while (data && size - at >= 27 && std::memcmp(data + at, "OggS", 4) == 0) {
        const size_t segments = data[at + 26];
        if (size - at - 27 < segments) break;
        size_t body = 0;
        // The body length is the sum of the segment table: entries 255 and 10 give a 29-byte
        // header, a 265-byte body and a step of 294.
        for (size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
        const size_t header = 27 + segments;
        if (size - at - header < body) break;
        // The page only points into `data`, so the new checksum lands in the caller's buffer.
        ogg_page page{data + at, long(header), data + at + header, long(body)};
        ogg_page_checksum_set(&page);
        at += header + body;
        ++pages;
    }
    return pages;
}

}  // namespace tools::sound
