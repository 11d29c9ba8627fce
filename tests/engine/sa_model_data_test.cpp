// Reading .sab images: where records lie, how strings resolve, and that every
// damaged image is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/content/bin_data.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "platform/system/save_file.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::KeyDesc;
using tools::models::ModelDesc;
using tools::models::SabLayout;

namespace {

// A model with the given shape: nodes in a chain, atlases with the given
// cell counts after the dummy, and motions with tracks of `keys` keys.
ModelDesc Shaped(int nodes, std::vector<int> cells, std::vector<std::vector<int>> motionTrackKeys) {
    ModelDesc m;
    for (int i = 0; i < nodes; ++i) {
        tools::models::NodeDesc n;
        n.name = "n" + std::to_string(i);
        // Node 0 gets parent -1, which marks the root; every further node hangs below the one
        // before it.
        n.parent = static_cast<int16_t>(i - 1);
        m.nodes.push_back(n);
    }
    // The empty atlas takes index 0, so the atlases built from `cells` start at index 1 and the
    // model has cells.size() + 1 of them.
    m.atlases.emplace_back();
    for (size_t a = 0; a < cells.size(); ++a) {
        tools::models::AtlasDesc atlas;
        atlas.name = "a" + std::to_string(a);
        atlas.texture = "t" + std::to_string(a) + ".png";
        for (int c = 0; c < cells[a]; ++c) atlas.cells.push_back({"c" + std::to_string(c), 0, 0, 1, 1});
        m.atlases.push_back(atlas);
    }
    for (size_t k = 0; k < motionTrackKeys.size(); ++k) {
        tools::models::MotionDesc motion;
        motion.name = "m" + std::to_string(k);
        motion.length = 30;
        for (size_t t = 0; t < motionTrackKeys[k].size(); ++t) {
            tools::models::TrackDesc track;
            // Spreads the tracks over the nodes. A motion must not have more tracks than the model
            // has nodes, or the remainder would repeat a node, and an image with two tracks for
            // one node is refused.
            track.node = static_cast<uint32_t>(t % nodes);
            // Deals the keys out to channels 1, 2 and 3 in turn and moves on a frame after every
            // third key, so frames rise strictly within a channel. With 19 keys, channel 1 gets
            // seven, at frames 0 to 6, and channels 2 and 3 get six each.
            for (int q = 0; q < motionTrackKeys[k][t]; ++q)
                track.channels[q % 3 + 1].push_back(tools::models::FloatKey(static_cast<uint16_t>(q / 3), 1, 1.0f));
            motion.tracks.push_back(track);
        }
        m.motions.push_back(motion);
    }
    // The nodes above carry just a name and a parent, so linking waits until the node list is
    // complete.
    tools::models::LinkTree(m);
    return m;
}

}  // namespace

TEST(SabFormat, DrawOrderBlockIsEightPlusFourPerEntryRoundedToSixteen) {
    // The cases sit on both sides of the rounding steps: 2 entries need 8 + 8 = 16 bytes and fit
    // exactly, 3 need 20 and take 32; 6 need exactly 32, 7 need 36 and take 48.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 16}, {1, 16}, {2, 16}, {3, 32},
                                                   {5, 32}, {6, 32}, {7, 48}, {64, 272}};
    for (auto [n, size] : cases) EXPECT_EQ(SabDrawOrderSize(n), size) << n << " entries";
}

TEST(SabFormat, ParsedRecordsLieWhereTheWriterPutThem) {
    struct Case {
        int nodes;
        std::vector<int> cells;
        std::vector<std::vector<int>> tracks;
    };
    // The shapes include the sparse ones: no motions at all, an atlas without cells, a track
    // without keys and a motion without tracks. An empty record must not shift the position of
    // what follows it.
    const Case cases[] = {
        {1, {}, {}},
        {2, {0}, {{1}}},
        {3, {1, 3}, {{2, 0}, {5}}},
        {7, {2, 0, 4}, {{}, {1, 19, 3}, {4}}},
    };
    for (const Case& c : cases) {
        // The writer notes here the offset at which it put each record. The parser has to arrive
        // at the same offsets from the bytes alone.
        SabLayout layout;
        const ModelDesc model = Shaped(c.nodes, c.cells, c.tracks);
        auto data = fx::ToBinData(fx::WriteModel(model, &layout));
        SAModelImage image;
        ASSERT_TRUE(image.ParseImage(data->GetData(), data->GetSize())) << c.nodes << " nodes";
        const uint8_t* base = data->GetData();
        // Turns a pointer into the image into an offset from the start of the buffer, the form in
        // which the layout gives positions.
        auto at = [&](const void* p) { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base); };
        EXPECT_EQ(at(image.GetDrawOrderBlock()), layout.drawOrder);
        EXPECT_EQ(at(image.GetNodeTable()), layout.nodes);
        ASSERT_EQ(image.GetNodeCount(), static_cast<uint32_t>(c.nodes));
        // Node records are 112 bytes each and lie back to back.
        for (int i = 0; i < c.nodes; ++i) EXPECT_EQ(at(image.GetNode(i)), layout.nodes + 112u * i);
        ASSERT_EQ(image.GetAtlasCount(), c.cells.size() + 1);
        for (size_t j = 0; j < layout.atlases.size(); ++j) EXPECT_EQ(at(image.GetAtlas(int32_t(j))), layout.atlases[j]);
        ASSERT_EQ(image.GetMotionCount(), c.tracks.size());
        for (size_t k = 0; k < c.tracks.size(); ++k) {
            const SAMotionData& motion = image.GetMotions()[k];
            EXPECT_EQ(at(motion.GetRecord()), layout.motions[k]);
            for (size_t t = 0; t < c.tracks[k].size(); ++t) {
                // Uses the same modulo as Shaped, because tracks are looked up by node and not by
                // their position in the motion.
                const SATrack* track = motion.GetTrack(static_cast<int32_t>(t % c.nodes));
                ASSERT_NE(track, nullptr);
                EXPECT_EQ(at(track->GetRecord()), layout.tracks[k][t]);
                // Shaped spreads a track's keys over three channels, so the number of keys is a
                // sum over channels. A channel without keys comes back as null and is skipped.
                size_t keys = 0;
                for (int ch = 0; ch < kChannelCount; ++ch)
                    if (track->GetChannel(ch)) keys += track->GetChannel(ch)->GetKeys().size();
                EXPECT_EQ(keys, size_t(c.tracks[k][t]));
            }
        }
        // With one atlas, the first motion follows that atlas's cells at once.
        if (!c.tracks.empty()) {
            // An atlas takes 32 bytes plus 32 for each of its cells, and the motions start right
            // after the last atlas. In the third case that atlas has 3 cells, so the first motion
            // lies 32 + 96 = 128 bytes behind its start.
            EXPECT_EQ(layout.motions[0], layout.atlases.back() + 32u + 32u * (c.cells.empty() ? 0 : c.cells.back()));
        }
    }
}

TEST(SabFormat, StringsResolveIntoTablesAndLeaveTheBufferUntouched) {
    ModelDesc m = fx::FlatModel(1);
    m.nodes[1].name = "child";
    m.nodes[1].userString1 = "first";
    m.nodes[1].userString2 = "second";
    m.atlases[1].cells[0].name = "cell";
    m.motions.push_back(fx::OneTrackMotion(10, 0, 1, kChannelUserString1,
                                           {tools::models::StringKey(0, "a"), tools::models::StringKey(5, "bb")}));
    const std::vector<uint8_t> bytes = fx::WriteModel(m);

    // Same bytes in two buffers; the first buffer parsed twice.
    auto one = fx::ToBinData(bytes);
    // A second buffer with equal contents shows that names resolve relative to the buffer that was
    // parsed, not to a fixed address.
    auto two = fx::ToBinData(bytes);
    SAModelImage a, b, again;
    ASSERT_TRUE(a.ParseImage(one->GetData(), one->GetSize()));
    ASSERT_TRUE(b.ParseImage(two->GetData(), two->GetSize()));
    // Parsing the same buffer again works only if the first pass left the stored string indices as
    // they were; had it replaced them with pointers, this pass would read those as indices.
    ASSERT_TRUE(again.ParseImage(one->GetData(), one->GetSize()));
    EXPECT_EQ(std::memcmp(one->GetData(), bytes.data(), bytes.size()), 0) << "parsing wrote into the buffer";

    for (const auto* image : {&a, &b, &again}) {
        const SAModelImage& im = *image;
        // `a` and `again` share the first buffer, `b` has the second, so the range check at the
        // end of the loop needs the matching start.
        const uint8_t* base = (image == &b ? two : one)->GetData();
        EXPECT_STREQ(im.GetNodeName(0), "root");
        EXPECT_STREQ(im.GetNodeName(1), "child");
        EXPECT_STREQ(im.GetNodeUserString1(1), "first");
        EXPECT_STREQ(im.GetNodeUserString2(1), "second");
        // A string that was not set reads as an empty string, not as null, so callers can compare
        // it directly.
        EXPECT_STREQ(im.GetNodeUserString1(0), "");
        EXPECT_STREQ(im.GetAtlasName(1), "atlas");
        EXPECT_STREQ(im.GetTextureFileName(1), "atlas.png");
        EXPECT_STREQ(im.GetTextureFileName(0), "");
        EXPECT_STREQ(im.GetCellName(1, 0), "cell");
        EXPECT_STREQ(im.GetMotionName(0), "motion");
        const SAChannelKeys* keys = im.GetMotions()[0].GetTrack(1)->GetChannel(kChannelUserString1);
        ASSERT_NE(keys, nullptr);
        EXPECT_STREQ(keys->GetString(0), "a");
        EXPECT_STREQ(keys->GetString(1), "bb");
        // Each view's strings lie in its own buffer.
        EXPECT_GE(reinterpret_cast<const uint8_t*>(im.GetNodeName(1)), base);
        // Names point into the image's buffer rather than at copies, so they are good only as long
        // as that buffer lives.
        EXPECT_LT(reinterpret_cast<const uint8_t*>(im.GetNodeName(1)), base + bytes.size());
    }
}

TEST(SabFormat, NodesAreFoundByNameFirstOneFirst) {
    ModelDesc m = fx::FlatModel(3);
    // A name has to match as a whole: "auto" is a prefix of this one and must not find it. The two
    // nodes called "twice" test the other rule, that the lowest index wins.
    m.nodes[1].name = "auto_parent";
    m.nodes[2].name = "twice";
    m.nodes[3].name = "twice";
    auto data = fx::LoadModel(m);
    ASSERT_TRUE(data);
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"root", 0}, {"auto_parent", 1}, {"twice", 2}, {"auto", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(data->FindNode(c.name), c.index) << (c.name ? c.name : "null");
    // An object that has loaded nothing answers -1 as well, so a lookup needs no check for data
    // beforehand.
    EXPECT_EQ(qor::sa::SAModelData().FindNode("root"), -1);
}

TEST(SabFormat, StringZeroAtOffsetZeroStartsRightAfterTheOffsets) {
    SabLayout layout;
    auto data = fx::ToBinData(fx::WriteModel(fx::FlatModel(0), &layout));
    SAModelImage image;
    ASSERT_TRUE(image.ParseImage(data->GetData(), data->GetSize()));
    // The string table begins with 16 bytes that hold the string count at +4, followed by one
    // 2-byte offset per string. The characters start behind them: with 5 strings, at +16 + 10 =
    // +26. Offsets count from that point, so 0 is a valid offset and does not mean "no string".
    uint32_t count;
    std::memcpy(&count, data->GetData() + layout.stringTable + 4, 4);
    // The dummy atlas's name is string 0, "".
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(image.GetAtlasName(0)),
              data->GetData() + layout.stringTable + 16 + 2 * count);
    EXPECT_STREQ(image.GetAtlasName(0), "");
}

namespace {

// Overwrites four bytes in place, at any alignment, because the bytes are copied. There is no
// range check: `at` + 4 must not exceed the buffer's size. Put16 works the same way with two
// bytes.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

}  // namespace

TEST(SabFormat, DamagedImagesAreRefused) {
    // A model with every kind of record: three nodes, an atlas with a cell,
    // a motion with a track keyed on a float and a string channel.
    ModelDesc m = fx::FlatModel(2);
    m.motions.push_back(fx::OneTrackMotion(10, 0, 1, kChannelX, {tools::models::FloatKey(0, 1, 0.0f)}));
    // The track now holds one key in each of two channels, so its total key count is 2. The
    // damages to the channel counts below build on that.
    m.motions[0].tracks[0].channels[kChannelUserString1].push_back(tools::models::StringKey(0, "s"));
    SabLayout L;
    const std::vector<uint8_t> good = fx::WriteModel(m, &L);
    // The undamaged model must load; otherwise the refusals below would prove nothing about the
    // damage.
    ASSERT_NE(fx::LoadModel(m), nullptr);
    // Offsets of the second and third node record, at 112 bytes per node. The root's record is at
    // L.nodes itself.
    const size_t node1 = L.nodes + 112, node2 = L.nodes + 224;
    const size_t track = L.tracks[0][0];

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // clang-format off
    const Case cases[] = {
        {"string table past the end", [&](auto& b) { Put32(b, 8, uint32_t(b.size())); }},
        {"string count past the end", [&](auto& b) { Put32(b, L.stringTable + 4, 0x7FFFFFFF); }},
        {"node name index past the strings", [&](auto& b) { Put32(b, node1 + 4, 999); }},
        {"string offset past the end", [&](auto& b) { Put16(b, L.stringTable + 16 + 2, 0xFFFF); }},
        {"string without its NUL", [&](auto& b) {
             // Fills every zero byte from the offsets to the end of the buffer, so no string finds
             // a terminator. The 16 bytes before them are left alone, and the string count with
             // them.
             for (size_t i = L.stringTable + 16; i < b.size(); ++i) b[i] = b[i] ? b[i] : 'x';
         }},
        {"node count too large for the buffer", [&](auto& b) { Put32(b, 20, 1000); }},
        {"node count beyond 16-bit indices", [&](auto& b) { Put32(b, 20, 40000); }},
        {"draw-order count differs from the node count", [&](auto& b) { Put32(b, 36, 2); }},
        {"own index differs from position", [&](auto& b) { Put16(b, node1 + 8, 2); }},
        {"child link to itself", [&](auto& b) { Put16(b, node1 + 12, 1); }},
        {"sibling cycle", [&](auto& b) {
             // 0xFFFF is -1, no link. Taking away the root's child link leaves nodes 1 and 2
             // pointing at each other as siblings. Each is then linked just once, so a check for
             // nodes linked twice would not notice the cycle.
             Put16(b, L.nodes + 12, 0xFFFF);
             Put16(b, node2 + 14, 1);
         }},
        {"node linked twice", [&](auto& b) { Put16(b, node2 + 12, 1); }},
        {"no atlas", [&](auto& b) { Put32(b, 24, 0); }},
        {"atlas count past the end", [&](auto& b) { Put32(b, 24, 5000); }},
        {"negative cell count", [&](auto& b) { Put32(b, L.atlases[1] + 12, 0xFFFFFFFF); }},
        {"cell count past the end", [&](auto& b) { Put32(b, L.atlases[1] + 12, 100000); }},
        {"cell name index bad", [&](auto& b) { Put32(b, L.atlases[1] + 32 + 4, 77); }},
        {"texture name index bad", [&](auto& b) { Put32(b, L.atlases[1] + 20, 77); }},
        {"motion count past the end", [&](auto& b) { Put32(b, 28, 100000); }},
        {"negative track count", [&](auto& b) { Put32(b, L.motions[0] + 8, 0x80000000); }},
        {"track count past the end", [&](auto& b) { Put32(b, L.motions[0] + 8, 50); }},
        {"track node past the node count", [&](auto& b) { Put32(b, track + 4, 3); }},
        {"channel counts do not add up", [&](auto& b) { Put16(b, track + 20 + 2 * kChannelX, 2); }},
        {"key count past the end", [&](auto& b) {
             // Raises the channel's count and the track's total together: 40000 + 1 string key =
             // 40001. The sum agrees, so the image has to be refused for its size and not for a
             // mismatch, which the case before covers.
             Put16(b, track + 20 + 2 * kChannelX, 40000);
             Put32(b, track + 16, 40001);
         }},
        {"string key index bad", [&](auto& b) { Put32(b, track + 64 + 8 + 4, 500); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so exactly one kind of damage is present at a time.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        SAModelData data;
        EXPECT_FALSE(data.Load(fx::ToBinData(bad))) << c.what;
        // A refused load leaves neither an image nor a hold on the buffer, so a caller cannot pick
        // up a half-read model.
        EXPECT_EQ(data.GetImage(), nullptr) << c.what;
        EXPECT_EQ(data.GetBinData(), nullptr) << c.what;
    }

    // Every truncation of the image fails to load, none reads past the end.
    for (size_t size = 0; size < good.size(); size += 4) {
        // Starts with an empty buffer and grows by four bytes a step, stopping short of the full
        // size, which would load.
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        SAModelData data;
        EXPECT_FALSE(data.Load(fx::ToBinData(cut))) << size << " bytes";
    }
}

TEST(SabFormat, TwoTracksForOneNodeAreRefused) {
    ModelDesc m = fx::FlatModel(1);
    m.motions.push_back(fx::OneTrackMotion(10, 0, 1, kChannelX, {tools::models::FloatKey(0, 0, 1.0f)}));
    // The copy is a valid track in itself, so the repeated node is the one reason left to refuse
    // the image.
    m.motions[0].tracks.push_back(m.motions[0].tracks[0]);
    EXPECT_EQ(fx::LoadModel(m), nullptr);
}

TEST(SabFormat, ImageIsReadFromTheBufferReadPositionAndMustBeAligned) {
    const std::vector<uint8_t> bytes = fx::WriteModel(fx::FlatModel(1));
    SAModelData data;
    // The image starts 8 bytes into the buffer here, so offsets in it have to count from the read
    // position and not from the start of the buffer.
    EXPECT_TRUE(data.Load(fx::ToBinData(bytes, 8)));
    EXPECT_EQ(data.GetImage()->GetNodeCount(), 2u);
    // Loads into the object that already holds the model from above. The failure must also drop
    // that model, which the null image confirms.
    EXPECT_FALSE(data.Load(fx::ToBinData(bytes, 2))) << "a misaligned image";
    EXPECT_EQ(data.GetImage(), nullptr);
    EXPECT_FALSE(data.Load(nullptr));
}

TEST(SabFormat, ReaderYieldsDataOnlyForAGoodImage) {
    qor::content::ContentReaderSAModelData reader;
    const std::vector<uint8_t> bytes = fx::WriteModel(fx::FlatModel(1));
    auto good = reader.ReadModel(fx::ToBinData(bytes));
    ASSERT_NE(good, nullptr);
    EXPECT_STREQ(good->GetImage()->GetNodeName(1), "node1");
    std::vector<uint8_t> bad = bytes;
    // Offset 36 holds the draw-order count, which has to equal the node count. The model has 2
    // nodes, so 7 makes the reader return null instead of a model.
    Put32(bad, 36, 7);
    EXPECT_EQ(reader.ReadModel(fx::ToBinData(bad)), nullptr);
    // An empty buffer is refused like a damaged one.
    EXPECT_EQ(reader.ReadModel(fx::ToBinData({})), nullptr);
}

TEST(SabFormat, LoadFileReadsAWholeFile) {
    const std::vector<uint8_t> bytes = fx::WriteModel(fx::FlatModel(3));
    // A folder of its own: test runs in parallel must not share the file.
    fixtures::TempDir dir;
    const std::string path = dir.File("model.sab");
    ASSERT_TRUE(platform::system::WriteFileAtomically(path, bytes.data(), bytes.size()));
    SAModelData data;
    EXPECT_TRUE(data.LoadFile(path.c_str()));
    EXPECT_EQ(data.GetImage()->GetNodeCount(), 4u);
    // Removing the file turns the same path into a missing one for the second half of the test,
    // where loading must return false and leave no image.
    std::remove(path.c_str());
    SAModelData missing;
    EXPECT_FALSE(missing.LoadFile(path.c_str()));
    EXPECT_EQ(missing.GetImage(), nullptr);
}
