// The replay file as the writer makes it and the reader takes it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/compressed_block.h"
#include "platform/system/read_file.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/replay_fixture.h"
#include "tools/file_bytes.h"

namespace {

using replay::ReplayRecorder;
using Payloads = replay::ReplayRecorder::Payloads;
using fixtures::Get32;

// An empty buffer gives an empty vector without its data pointer being used.
std::vector<uint8_t> Bytes(const qor::BinData& b) {
    return b.GetSize() ? std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()) : std::vector<uint8_t>{};
}

qor::BinData Buffer(const std::vector<uint8_t>& bytes) { return *fixtures::MakeBinData(bytes); }

// A finished game: one stage record per entry, with that many frames.
ReplayRecorder Recorded(const std::vector<int>& frames, int32_t progress = 4) {
    ReplayRecorder r;
    r.BeginRecording({1, 0, 0, false});
    int32_t stage = 1;
    for (int n : frames) {
        // The values follow from the stage number, so a record that lands in the wrong slot shows:
        // stage 2 starts with score 2000, gem counter 20 and peak 40.
        r.BeginStage({stage, 0, 1000u * static_cast<uint64_t>(stage), 3, 2, 10 * stage, 20 * stage, 0});
        // The byte depends on frame and stage and wraps at 256: in stage 1, frame 10 is 71 and
        // frame 37 is 260 - 256 = 4. The read-back tests compute the same formula.
        for (int i = 0; i < n; ++i) r.RecordFrame(static_cast<uint8_t>(i * 7 + stage));
        // The stage number doubles as its count of slow frames, so two stages total 1 + 2 = 3. The
        // stage must be closed here, since the recorder refuses to begin one inside another.
        r.EndStage(stage);
        ++stage;
    }
    r.Finish({2024, 5, 17, 21, 3, 58, 0}, progress, 4321);
    return r;
}

// The offset is that of the tag; the size counts the payload behind the 8 bytes of tag and size,
// with the chunk's padding.
struct ChunkInfo {
    std::string tag;
    size_t offset;
    uint32_t size;
};

// The chunks as a reader walks them; stops at anything that does not fit.
std::vector<ChunkInfo> Walk(const std::vector<uint8_t>& file) {
    std::vector<ChunkInfo> chunks;
    // A chunk header needs 8 whole bytes; fewer at the end are left out of the list.
    for (size_t o = 0; o + 8 <= file.size();) {
        ChunkInfo c{std::string(file.begin() + o, file.begin() + o + 4), o, Get32(file, o + 4)};
        // The chunk is listed before its size is checked, so the last entry can be one that runs
        // past the end of the file.
        chunks.push_back(c);
        if (c.tag == "END " || o + 8 + c.size > file.size()) break;
        // A header chunk with 104 bytes of payload at offset 0 puts the next chunk at 8 + 104 =
        // 112.
        o += 8 + c.size;
    }
    return chunks;
}

// The chunk must lie wholly inside the file: nothing is checked here, and the last entry of a walk
// over a cut file would read past the end.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& file, const ChunkInfo& c) {
    return {file.begin() + c.offset + 8, file.begin() + c.offset + 8 + c.size};
}

std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& block, uint32_t size) {
    std::vector<uint8_t> out(size);
    // A result of any other length gives an empty vector, which then differs from the expected
    // bytes and fails the caller's comparison.
    if (qor::DecompressBlock(out.data(), size, block.data(), static_cast<uint32_t>(block.size())) != size) return {};
    return out;
}

TEST(ReplayWriter, TheUnpackedFormMatchesTheGoldenFile) {
    const ReplayRecorder r = Recorded({20, 0});
    const std::vector<uint8_t> file = Bytes(r.Write(u"ACE", Payloads::kUnpacked));
    // Built from the source file's own path, so the test does not depend on the directory it is
    // run from.
    const auto path = std::filesystem::path(__FILE__).parent_path() / "golden" / "two_stages.rep";
    const char* update = std::getenv("KORVANE_UPDATE_GOLDEN");
    // The variable has to be exactly 1; the null test comes first because strcmp needs a string.
    // After a rewrite the comparison below reads back what was just written, so it is the checks
    // by offset that still guard the format.
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(tools::WriteFileBytes(path.string(), file));
    }
    std::vector<uint8_t> golden;
    ASSERT_TRUE(tools::ReadFileBytes(path.string(), &golden)) << path;
    EXPECT_EQ(file, golden) << "if the change of the format is meant, KORVANE_UPDATE_GOLDEN=1 rewrites " << path;

    // The golden file says, by the format's offsets:
    ASSERT_EQ(golden.size(), 112u + 144u + 112u + 16u);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The size word 0x68 is 104, the header's length, stored low byte first.
    EXPECT_EQ(std::string(golden.begin(), golden.begin() + 8), std::string("REP \x68\0\0\0", 8));
    EXPECT_EQ(Get32(golden, 8 + 8), 1u) << "player type";
    EXPECT_EQ(Get32(golden, 8 + 16), 4u) << "progress index";
    EXPECT_EQ(Get32(golden, 8 + 24), 4321u) << "score";
    // The year fills the low 16 bits, the month the next 8 and the day the top 8 of one
    // little-endian word.
    EXPECT_EQ(Get32(golden, 8 + 32), 2024u | 5u << 16 | 17u << 24) << "year, month, day";
    EXPECT_EQ(Get32(golden, 8 + 40), 20u) << "total frames";
    EXPECT_EQ(Get32(golden, 8 + 44), 3u) << "total slow frames";
    // The name is stored in 16-bit units, so one 32-bit word holds its first two letters.
    EXPECT_EQ(Get32(golden, 8 + 72), uint32_t{'A'} | uint32_t{'C'} << 16) << "name";
    EXPECT_EQ(std::string(golden.begin() + 112, golden.begin() + 116), "REPS");
    // The total of 136 and the chunk's own 8 bytes make 144, so the next chunk starts at 112 + 144
    // = 256, a multiple of 16.
    EXPECT_EQ(Get32(golden, 116), 96u + 32u + 8u) << "96 + 20 bytes padded to 32, then 8 of chunk padding";
    EXPECT_EQ(std::memcmp(&golden[120], &golden[8], 16), 0) << "the stage header starts with the header's 16 bytes";
    EXPECT_EQ(Get32(golden, 120 + 16), 1u) << "stage";
    EXPECT_EQ(Get32(golden, 120 + 56), 20u) << "frame count";
    // Frame 0 of stage 1 is 0 * 7 + 1 = 1, and the 20 input bytes end just before the padding
    // checked next.
    EXPECT_EQ(golden[120 + 96], 1) << "the first input byte";
    EXPECT_EQ(golden[120 + 96 + 20], 0) << "padding";
    // 8 + 104 = 112 bytes from offset 256 end at 368, where the 16 bytes of the end chunk bring
    // the file to 384.
    EXPECT_EQ(Get32(golden, 256 + 4), 96u + 8u) << "a stage with no frame has no input bytes";
    EXPECT_EQ(Get32(golden, 256 + 8 + 56), 0u);
    EXPECT_EQ(std::string(golden.end() - 16, golden.end() - 12), "END ");
}

TEST(ReplayWriter, AThousandFrameStageHasAPayloadOf96Plus1008) {
    const std::vector<uint8_t> file = Bytes(Recorded({1000}).Write(nullptr, Payloads::kUnpacked));
    const auto chunks = Walk(file);
    // The header, one stage and the end chunk.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].tag, "REPS");
    // 1000 input bytes round up to 1008, a multiple of 16. The payload of 1104 and 8 bytes of
    // padding make 1112, and with tag and size the chunk takes 1120 = 70 * 16.
    EXPECT_EQ(chunks[1].size, 96u + 1008u + 8u) << "the payload, then the chunk's own padding";
    EXPECT_EQ(Get32(file, chunks[1].offset + 8 + 56), 1000u);

    // Packed, the same payload comes back out of the block.
    const std::vector<uint8_t> packed = Bytes(Recorded({1000}).Write(nullptr, Payloads::kPacked));
    const auto packedChunks = Walk(packed);
    ASSERT_EQ(packedChunks.size(), 3u);
    const auto block = Payload(packed, packedChunks[1]);
    ASSERT_EQ(qor::GetCompressedBlockSize(block.data()), 96u + 1008u);
    const auto payload = Payload(file, chunks[1]);
    // The last 8 bytes of the unpacked chunk are padding added around the payload. The block does
    // not hold them, so the comparison stops at 1104.
    EXPECT_EQ(Unpacked(block, 96 + 1008), std::vector<uint8_t>(payload.begin(), payload.begin() + 96 + 1008));
}

TEST(ReplayWriter, ChunksStartAtMultiplesOfSixteenAndTheFileEndsWithEnd) {
    for (Payloads form : {Payloads::kUnpacked, Payloads::kPacked}) {
        SCOPED_TRACE(form == Payloads::kPacked ? "packed" : "unpacked");
        // The frame counts cover a stage shorter than one unit of padding, a long one, an empty
        // one and one just past a multiple of 16.
        const std::vector<uint8_t> file = Bytes(Recorded({5, 300, 0, 17}, 10).Write(u"X", form));
        const auto chunks = Walk(file);
        ASSERT_EQ(chunks.size(), 6u);
        const char* tags[] = {"REP ", "REPS", "REPS", "REPS", "REPS", "END "};
        for (size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].tag, tags[i]);
            EXPECT_EQ(chunks[i].offset % 16, 0u) << i;
        }
        ASSERT_GE(file.size(), 16u);
        const std::vector<uint8_t> end(file.end() - 16, file.end());
        EXPECT_EQ(end, fixtures::ReplayEndChunk());
        // Together with the comparison above, this shows that the walk reaches the end chunk at
        // the very place where the last 16 bytes begin, with nothing behind it.
        EXPECT_EQ(chunks.back().offset, file.size() - 16);
    }
}

TEST(ReplayWriter, PackedPayloadsAreOneBlockPaddedToFourThenToTheChunk) {
    // Both forms come from the same recording, so the chunks pair up by index and the unpacked one
    // serves as the expected content of the packed one.
    const std::vector<uint8_t> unpacked = Bytes(Recorded({40, 3}).Write(u"ACE", Payloads::kUnpacked));
    const std::vector<uint8_t> packed = Bytes(Recorded({40, 3}).Write(u"ACE", Payloads::kPacked));
    const auto u = Walk(unpacked);
    const auto p = Walk(packed);
    ASSERT_EQ(p.size(), u.size());
    // The last chunk is left out: the end chunk holds no block.
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        SCOPED_TRACE(p[i].tag);
        const auto block = Payload(packed, p[i]);
        ASSERT_TRUE(qor::IsCompressedBlock(block.data()));
        // The word at offset 8 is the length of the whole block, its own header included; what
        // follows in the chunk is padding.
        const uint32_t total = Get32(block, 8);
        const uint32_t size = qor::GetCompressedBlockSize(block.data());
        // The frame count at offset 56 of the stage header gives the size: 40 frames round up to
        // 48, so 96 + 48 = 144, and 3 frames give 96 + 16 = 112.
        EXPECT_EQ(size, i == 0 ? 104u : 96u + ((Get32(Payload(unpacked, u[i]), 56) + 15u) & ~15u));
        // Block, zeros to a multiple of 4, zeros to the end of the chunk.
        const size_t padded = (total + 3) / 4 * 4;
        // The payload is 8 short of a multiple of 16 because tag and size fill the rest. A block
        // of 41 bytes is padded to 44, and (44 + 23) / 16 * 16 - 8 = 56, a chunk of 64.
        EXPECT_EQ(p[i].size, (padded + 8 + 15) / 16 * 16 - 8);
        for (size_t b = total; b < block.size(); ++b) EXPECT_EQ(block[b], 0) << b;
        const auto plain = Payload(unpacked, u[i]);
        EXPECT_EQ(Unpacked(block, size), std::vector<uint8_t>(plain.begin(), plain.begin() + size));
    }
}

TEST(ReplayWriter, TheNameKeepsFifteenUnitsAndEndsWithZeros) {
    const struct {
        const char16_t* given;
        std::u16string kept;
    } cases[] = {
        {u"ABCDEFGHIJKLMNOPQRST", u"ABCDEFGHIJKLMNO"},
        {u"PILOT", u"PILOT"},
        {u"", u""},
        {nullptr, u""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = Bytes(Recorded({1}).Write(c.given, Payloads::kUnpacked));
        const replay::ReplayData data(Buffer(file));
        ASSERT_TRUE(data.GetHeader());
        EXPECT_EQ(data.GetName(), c.kept);
        // The field has sixteen units. With the fifteen letters kept, the last unit alone is
        // checked; with an empty or null name, all sixteen are.
        for (size_t i = c.kept.size(); i < 16; ++i) EXPECT_EQ(data.GetHeader()->name[i], 0) << i;
    }
}

TEST(ReplayData, BothFormsReadBackAsRecorded) {
    for (Payloads form : {Payloads::kUnpacked, Payloads::kPacked}) {
        SCOPED_TRACE(form == Payloads::kPacked ? "packed" : "unpacked");
        replay::ReplayData data(Buffer(Bytes(Recorded({50, 0, 9}, 6).Write(u"ACE", form))));
        ASSERT_TRUE(data.GetHeader());
        EXPECT_EQ(data.GetHeader()->playerType, 1);
        // 50 + 0 + 9 frames, totalled by the recorder when the game was finished.
        EXPECT_EQ(data.GetHeader()->totalFrames, 59);
        // The count comes from the header's progress index, here 6 for three stages, and is there
        // before any stage is parsed.
        EXPECT_EQ(data.GetStageCount(), 3);
        // Reading the header does not fill the slots; that waits for LoadStages.
        EXPECT_FALSE(data.HasStages());
        ASSERT_TRUE(data.LoadStages());
        // Slots are indexed by stage number, so slot 0 and those above the last recorded stage
        // exist but stay empty.
        EXPECT_EQ(data.GetSlotCount(), 8);
        EXPECT_EQ(data.GetFirstStage(), 1);
        for (int stage = 1; stage <= 3; ++stage) {
            const auto* slot = data.GetSlot(stage);
            ASSERT_TRUE(slot) << stage;
            EXPECT_EQ(slot->header.score, 1000u * stage);
            EXPECT_EQ(slot->header.gemCounter, 10 * stage);
            EXPECT_EQ(slot->header.slowFrameCount, stage);
            ASSERT_EQ(slot->frameCount, stage == 1 ? 50u : stage == 2 ? 0u : 9u);
            for (uint32_t i = 0; i < slot->frameCount; ++i) EXPECT_EQ(slot->input[i], uint8_t(i * 7 + stage));
        }
        // 0, 4 and 7 are empty slots, while -1, 8 and 1000 lie outside the table; a caller gets
        // null for both kinds and need not check the range first.
        for (int stage : {-1, 0, 4, 7, 8, 1000}) EXPECT_EQ(data.GetStageHeader(stage), nullptr) << stage;
    }
}

TEST(ReplayData, AWholeFileMayComeAsOnePackedBlock) {
    const std::vector<uint8_t> file = Bytes(Recorded({30, 12}).Write(u"ACE", Payloads::kPacked));
    // The complete file, header chunk to end chunk, is packed once more, so its stage payloads are
    // blocks inside a block and are unpacked in two steps.
    replay::ReplayData data(Buffer(fixtures::PackedBlock(file)));
    ASSERT_TRUE(data.GetHeader());
    EXPECT_TRUE(data.LoadStages()) << "the block's exact size, without the pad to 4, is the file";
    ASSERT_TRUE(data.GetSlot(2));
    EXPECT_EQ(data.GetSlot(2)->frameCount, 12u);
}

TEST(ReplayData, AReloadedStageReadsBeyondTheProgressCountAndTheLaterChunkWins) {
    using namespace fixtures;
    // The two equal input bytes mark the chunk, so the test can tell which of the two for stage 2
    // filled the slot.
    auto stage = [](int32_t n, uint8_t byte) {
        return ReplayChunk("REPS", ReplayStagePayload({.stage = n, .input = {byte, byte}}));
    };
    // Stages 1 and 2 cleared, 2 reloaded once, then 3 reached: four chunks
    // for a progress index of 6.
    const auto file = Concat({ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 6})), stage(1, 0x11),
                              stage(2, 0x21), stage(2, 0x22), stage(3, 0x31), ReplayEndChunk()});
    replay::ReplayData data(Buffer(file));
    // The header still says three stages although four chunks follow. Loading has to go on to the
    // end chunk; stopping after three would lose stage 3.
    EXPECT_EQ(data.GetStageCount(), 3);
    ASSERT_TRUE(data.LoadStages());
    ASSERT_TRUE(data.GetSlot(2) && data.GetSlot(3));
    // Both chunks name stage 2 and the second replaces the first: 0x22, not 0x21.
    EXPECT_EQ(data.GetSlot(2)->input[0], 0x22);
    EXPECT_EQ(data.GetSlot(3)->input[0], 0x31) << "the last stage is not lost";
}

TEST(ReplayData, PlaybackStartsAtTheLowestRecordedStage) {
    using namespace fixtures;
    const auto header = ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 10}));
    // Stage 4 comes first in the file, so the answer of 3 shows that the lowest number counts and
    // not the order of the chunks.
    replay::ReplayData fromThree(
        Buffer(Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = 4})),
                       ReplayChunk("REPS", ReplayStagePayload({.stage = 3})), ReplayEndChunk()})));
    fromThree.LoadStages();
    EXPECT_EQ(fromThree.GetFirstStage(), 3);
    replay::ReplayData none(Buffer(Concat({header, ReplayEndChunk()})));
    // A header followed directly by the end chunk is a well-formed file; with no slot filled, the
    // first stage falls back to 1.
    EXPECT_TRUE(none.LoadStages());
    EXPECT_EQ(none.GetFirstStage(), 1);
}

TEST(ReplayData, ANameWithoutATerminatorStopsAtSixteenUnits) {
    using namespace fixtures;
    auto header = ReplayHeaderBytes({});
    // The name starts at offset 72 and each letter goes into the low byte of a 16-bit unit. The
    // sixteenth ends at 72 + 32 = 104, the end of the header, so there is no zero left to stop at.
    for (int i = 0; i < 16; ++i) header[72 + 2 * i] = static_cast<uint8_t>('a' + i);
    replay::ReplayData data(Buffer(Concat({ReplayChunk("REP ", header), ReplayEndChunk()})));
    EXPECT_EQ(data.GetName(), u"abcdefghijklmnop");
}

TEST(ReplayData, KeepsItsOwnBytesWhateverHappensToTheBuffer) {
    const std::vector<uint8_t> file = Bytes(Recorded({64}).Write(nullptr, Payloads::kUnpacked));
    qor::BinData buffer = Buffer(file);
    replay::ReplayData data(buffer);
    ASSERT_TRUE(data.LoadStages());
    // Overwriting the source after loading would change the input read below if the slots, or the
    // bytes kept for parsing, still pointed into it.
    std::memset(buffer.GetData(), 0xEE, buffer.GetSize());
    ASSERT_TRUE(data.GetSlot(1));
    // Frame 10 of stage 1 is 10 * 7 + 1 = 71, not the fill byte.
    EXPECT_EQ(data.GetSlot(1)->input[10], uint8_t(10 * 7 + 1));
    EXPECT_TRUE(data.LoadStages()) << "parsing again reads the same bytes";
}

// Every kind of damage; the reader keeps what is whole and never reads
// outside what it holds.
TEST(ReplayData, DamagedFilesAreRejectedOrPlayOnlyTheirIntactStages) {
    using namespace fixtures;
    const auto header = ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 6}));
    // The three input bytes are padded to 16, so the chunk takes 8 + 96 + 16 + 8 = 128 bytes. The
    // case that damages the second stage's size relies on this: its size word is at 112 + 128 + 4.
    const auto stage1 = ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .input = {1, 2, 3}}));
    const auto stage2 = ReplayChunk("REPS", ReplayStagePayload({.stage = 2, .input = {4, 5}}));
    const auto end = ReplayEndChunk();
    auto packedStage = [](int32_t stage) {
        return PackedBlock(ReplayStagePayload({.stage = stage, .input = std::vector<uint8_t>(64, 0x80)}));
    };
    // The bytes are taken by value, so the chunks shared by the other cases keep their true sizes.
    auto withSize = [](std::vector<uint8_t> bytes, size_t at, uint32_t size) {
        Put32(&bytes, at, size);
        return bytes;
    };
    auto corrupt = [](std::vector<uint8_t> block) {
        // Starting at 18 leaves the words at 8 and 12 as they were: the block still states
        // believable sizes, and the damage is met while unpacking.
        for (size_t i = 18; i < block.size(); i += 3) block[i] ^= 0x5A;
        return block;
    };
    // The word at offset 12 is the unpacked size the block claims; the reader has to refuse it
    // although the block itself is small.
    const std::vector<uint8_t> bigBlock = withSize(packedStage(1), 12, 0xFFFF'FFFFu);

    // A refused header leaves nothing to play. Behind a good header, a stage with bad content
    // costs its own slot and the later ones still load, a size past the end keeps the stages
    // before it, and an unknown tag leaves no stage at all. Loading reports success when all
    // chunks up to the end chunk are good.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t fileSize = 0;  // when set, the file is grown to it with zeros
        bool header;
        bool loaded;
        std::vector<int> stages;
    } cases[] = {
        {"a whole file", Concat({header, stage1, stage2, end}), 0, true, true, {1, 2}},
        {"an empty file", {}, 0, false, false, {}},
        {"a bad tag on the header chunk",
         Concat({ReplayChunk("REQ ", ReplayHeaderBytes({})), stage1, end}),
         0,
         false,
         false,
         {}},
        {"a bad tag among the stages",
         Concat({header, stage1, ReplayChunk("REPX", {}), stage2, end}),
         0,
         true,
         false,
         {}},
        // 80 bytes and the chunk's padding: 88, fewer than a header.
        {"a short REP chunk", Concat({ReplayChunk("REP ", std::vector<uint8_t>(80, 0)), end}), 0, false, false, {}},
        {"a REP size past the end", withSize(Concat({header, stage1, end}), 4, 1000), 0, false, false, {}},
        {"a REPS size past the end",
         withSize(Concat({header, stage1, stage2, end}), 112 + 128 + 4, 1000),
         0,
         true,
         false,
         {1}},
        {"a header unpacking to more than 104 bytes",
         Concat({ReplayChunk("REP ", PackedBlock(std::vector<uint8_t>(120, 0))), end}),
         0,
         false,
         false,
         {}},
        {"a header unpacking to less than 104 bytes",
         Concat({ReplayChunk("REP ", PackedBlock(std::vector<uint8_t>(100, 0))), end}),
         0,
         false,
         false,
         {}},
        {"stage 9",
         Concat({header, stage1, ReplayChunk("REPS", ReplayStagePayload({.stage = 9})), end}),
         0,
         true,
         false,
         {1}},
        // Five stages: a sixth or seventh is no stage the game has.
        {"stage 6",
         Concat({header, stage1, ReplayChunk("REPS", ReplayStagePayload({.stage = 6})), end}),
         0,
         true,
         false,
         {1}},
        {"stage 7",
         Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = 7})), stage2, end}),
         0,
         true,
         false,
         {2}},
        {"stage 5", Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = 5})), end}), 0, true, true, {5}},
        {"stage -1",
         Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = -1})), stage2, end}),
         0,
         true,
         false,
         {2}},
        {"a payload under 96 bytes",
         Concat({header, ReplayChunk("REPS", std::vector<uint8_t>(80, 0)), stage2, end}),
         0,
         true,
         false,
         {2}},
        {"a frame count beyond the payload",
         Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .input = {1}, .frameCount = 1000})),
                 stage2, end}),
         0,
         true,
         false,
         {2}},
        {"a negative frame count",
         Concat({header, ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .frameCount = -5})), stage2, end}),
         0,
         true,
         false,
         {2}},
        {"a 4 GiB unpacked stage", Concat({header, ReplayChunk("REPS", bigBlock), stage2, end}), 0, true, false, {2}},
        {"a whole file claiming 4 GiB unpacked",
         withSize(PackedBlock(Concat({header, stage1, end})), 12, 0xFFFF'FFFFu),
         0,
         false,
         false,
         {}},
        {"a corrupt packed stage",
         Concat({header, ReplayChunk("REPS", corrupt(packedStage(1))), stage2, end}),
         0,
         true,
         false,
         {2}},
        {"a corrupt packed header",
         Concat({ReplayChunk("REP ", corrupt(PackedBlock(ReplayHeaderBytes({})))), stage1, end}),
         0,
         false,
         false,
         {}},
        {"packed stages",
         Concat({header, ReplayChunk("REPS", packedStage(1)), ReplayChunk("REPS", packedStage(3)), end}),
         0,
         true,
         true,
         {1, 3}},
        {"no END", Concat({header, stage1, stage2}), 0, true, false, {1, 2}},
        {"a file cut inside a chunk header",
         Concat({header, stage1, std::vector<uint8_t>{'R', 'E', 'P'}}),
         0,
         true,
         false,
         {1}},
        {"a file at the cap", Concat({header, stage1, end}), replay::kMaxReplayFileSize, true, true, {1}},
        {"a file over the cap", Concat({header, stage1, end}), replay::kMaxReplayFileSize + 1, false, false, {}},
    };
    fixtures::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("case.rep");
        ASSERT_TRUE(tools::WriteFileBytes(path, c.bytes));
        // The zeros come after the end chunk, where the reader no longer looks, so a file of
        // exactly the largest size still loads and one byte more is refused.
        if (c.fileSize) std::filesystem::resize_file(path, c.fileSize);
        auto data = replay::ReadReplayFile(path);
        // A refused file also gives an object, one without a header, so callers test the header
        // and not the pointer.
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetHeader() != nullptr, c.header);
        EXPECT_EQ(data->LoadStages(), c.loaded);
        std::vector<int> filled;
        // The range goes past the eight slots on both sides, and the ascending order matches the
        // lists in the table.
        for (int s = -2; s < 10; ++s) {
            const auto* slot = data->GetSlot(s);
            if (!slot) continue;
            filled.push_back(s);
            // Every byte the stage may read lies inside what the slot holds.
            const uint8_t* begin = slot->data.GetData();
            // The input lies behind the stage header in the slot's own buffer; with the next
            // check, the last frame also ends inside it.
            ASSERT_TRUE(begin && slot->input >= begin + sizeof(replay::ReplayStageHeader));
            ASSERT_LE(slot->input + slot->frameCount, begin + slot->data.GetSize());
        }
        EXPECT_EQ(filled, c.stages);
    }
    EXPECT_FALSE(replay::ReadReplayFile(dir.File("missing.rep"))->GetHeader());
}

// A file cut at every byte: it can start once its first stage chunk is
// whole, and a stage is filled only when its own chunk is.
TEST(ReplayStart, AFileCutAnywhereStartsOnlyWithAWholeStage) {
    const std::vector<uint8_t> file = Bytes(Recorded({300, 40}).Write(u"ACE", Payloads::kPacked));
    const auto chunks = Walk(file);
    ASSERT_EQ(chunks.size(), 4u);
    // One past the chunk's last byte, padding included, so a cut at exactly this length leaves the
    // chunk whole.
    const size_t stage1End = chunks[1].offset + 8 + chunks[1].size;
    const size_t stage2End = chunks[2].offset + 8 + chunks[2].size;
    // Both ends are included: 0 is an empty file and the full size is the file uncut.
    for (size_t n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE(n);
        replay::ReplayData data(Buffer(std::vector<uint8_t>(file.begin(), file.begin() + n)));
        // CheckStart parses the stages itself, which is why the slots can be looked at below
        // without a call to LoadStages.
        const replay::StartFault fault = replay::CheckStart(&data);
        if (n < chunks[1].offset)
            EXPECT_EQ(fault, replay::StartFault::kNoHeader);
        else
            EXPECT_EQ(fault, n < stage1End ? replay::StartFault::kNoWholeStage : replay::StartFault::kNone);
        // Cuts inside the second stage or the end chunk leave the first stage playable: the file
        // can start although LoadStages would report it as damaged.
        EXPECT_EQ(data.GetSlot(1) != nullptr, n >= stage1End);
        EXPECT_EQ(data.GetSlot(2) != nullptr, n >= stage2End);
    }
}

// The rule the menu, the demonstrations and the tools share.
TEST(ReplayStart, TheHeaderMustBeThisGamesAndAgreeWithEveryStage) {
    using namespace fixtures;
    // Builds a well-formed file from header and stage fields, so that a fault in the table comes
    // from the field values and not from the framing.
    auto file = [](ReplayHeaderFields h, std::vector<ReplayStageFields> stages) {
        std::vector<uint8_t> bytes = ReplayChunk("REP ", ReplayHeaderBytes(h));
        for (const auto& s : stages) {
            const auto chunk = ReplayChunk("REPS", ReplayStagePayload(s));
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        const auto end = ReplayEndChunk();
        bytes.insert(bytes.end(), end.begin(), end.end());
        return bytes;
    };
    auto tagged = [&](char digit) {
        auto bytes = file({}, {{.stage = 1}});
        // The payload starts at 8, so this is the third byte of the header, within the tags that
        // stand before the player type.
        bytes[8 + 2] = static_cast<uint8_t>(digit);
        return bytes;
    };
    using F = replay::StartFault;
    // The modes and shot types out of range are set alike in header and stage; otherwise the case
    // could fail as a disagreement and not test the range. The auto-bomb word differs from the
    // usual values without being refused.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        F fault;
    } cases[] = {
        {"NORMAL S-SHOT", file({}, {{.stage = 1}}), F::kNone},
        {"RANKER W-SHOT from stage 3", file({.playerType = 1, .mode = 1}, {{.playerType = 1, .mode = 1, .stage = 3}}),
         F::kNone},
        {"an auto-bomb word of 7", file({.autoBomb = 7}, {{.stage = 1}}), F::kNone},
        {"another version tag", tagged('0'), F::kNotPlayable},
        {"mode 2", file({.mode = 2}, {{.mode = 2, .stage = 1}}), F::kNotPlayable},
        {"mode -1", file({.mode = -1}, {{.mode = -1, .stage = 1}}), F::kNotPlayable},
        {"shot type -1", file({.playerType = -1}, {{.playerType = -1, .stage = 1}}), F::kNotPlayable},
        {"shot type 2", file({.playerType = 2}, {{.playerType = 2, .stage = 1}}), F::kNotPlayable},
        {"no stage", file({}, {}), F::kNoWholeStage},
        {"only stage 6", file({}, {{.stage = 6}}), F::kNoWholeStage},
        {"a RANKER header over a NORMAL stage", file({.mode = 1}, {{.stage = 1}}), F::kStagesDisagree},
        {"an S-SHOT header over a W-SHOT stage", file({}, {{.playerType = 1, .stage = 1}}), F::kStagesDisagree},
        {"one stage of two disagrees", file({.progressIndex = 4}, {{.stage = 1}, {.mode = 1, .stage = 2}}),
         F::kStagesDisagree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replay::ReplayData data(Buffer(c.bytes));
        EXPECT_EQ(replay::CheckStart(&data), c.fault) << replay::DescribeStartFault(replay::CheckStart(&data));
        // This asks the same object again, so the check must give the same answer after the stages
        // have been parsed once.
        EXPECT_EQ(replay::CanStart(&data), c.fault == F::kNone);
    }
    EXPECT_EQ(replay::CheckStart(nullptr), F::kNoHeader);
}

// The slot files the replay lists read, by slot number, from the working
// directory's save folder.
TEST(ReplaySlots, SlotNIsFileNPlusOneAndSlotsOutsideTheTenReadEmpty) {
    fixtures::TempDir dir;
    // The slot paths are relative and the working directory belongs to the whole process, so it is
    // kept here and put back at the end for the tests that follow.
    const std::string before = platform::system::WorkingDirectory();
    ASSERT_TRUE(platform::system::SetWorkingDirectory(dir.Path()));
    std::filesystem::create_directories("save/replay151");
    // The score tells which file was read; a header and an end chunk are enough, as no stage is
    // loaded.
    const auto header = [](int32_t score) {
        return fixtures::Concat({fixtures::ReplayChunk("REP ", fixtures::ReplayHeaderBytes({.score = uint64_t(score)})),
                                 fixtures::ReplayEndChunk()});
    };
    EXPECT_TRUE(tools::WriteFileBytes("save/replay151/krv_0001.rep", header(11)));
    EXPECT_TRUE(tools::WriteFileBytes("save/replay151/krv_0010.rep", header(20)));
    EXPECT_EQ(replay::ReplaySlotPath(0), "save/replay151/krv_0001.rep");
    // Slots 0 and 9 are the two ends of the list, read from files 0001 and 0010. Slot 1 is in
    // range but has no file, and -1 and 10 are outside; all three give an object without a header.
    struct Case {
        int slot;
        int64_t score;  // -1: no header
    } cases[] = {{0, 11}, {1, -1}, {9, 20}, {-1, -1}, {10, -1}};
    for (const Case& c : cases) {
        auto data = replay::ReadReplaySlot(c.slot);
        ASSERT_TRUE(data) << c.slot;
        const replay::ReplayHeader* h = data->GetHeader();
        // The score is widened to a signed type so that -1 can stand for a missing header.
        EXPECT_EQ(h ? int64_t(h->score) : -1, c.score) << c.slot;
    }
    platform::system::SetWorkingDirectory(before);
}

}  // namespace
