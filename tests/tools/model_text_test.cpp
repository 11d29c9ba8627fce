// The model builder: text descriptions become images the game reads, the
// rules readers rely on are enforced, and a dump builds back to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/bin_data.h"
#include "engine/models/sa_model.h"
#include "tests/fixtures/sab_fixture.h"
#include "tools/file_bytes.h"

namespace fx = fixtures::models;
#include "tools/models/model_text.h"

using namespace qor::sa;
using tools::models::ModelDesc;

namespace {

// The path starts from __FILE__, so the example is found beside the source tree whatever the
// working directory is. A failed read is recorded without stopping the test, since gtest's ASSERT
// macros need a void function. The caller has to check for empty text itself.
std::string ReadExample() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../content-src/models/example.txt";
    std::string text;
    EXPECT_TRUE(tools::ReadFileText(path.string(), &text)) << path;
    return text;
}

// A parse error is printed and marks the test as failed, but the writer still runs on whatever the
// model holds by then. Look at the first failure reported, because later byte or load mismatches
// may only follow from it.
std::vector<uint8_t> Build(const std::string& text) {
    ModelDesc model;
    std::string error;
    EXPECT_TRUE(tools::models::ParseModelText(text, &model, &error)) << error;
    return fx::WriteModel(model);
}

}  // namespace

TEST(ModelBuilder, ExampleModelBuildsLoadsAndAnimates) {
    const std::string text = ReadExample();
    ASSERT_FALSE(text.empty());
    auto data = std::make_shared<SAModelData>();
    ASSERT_TRUE(data->Load(fx::ToBinData(Build(text))));
    const SAModelImage& image = *data->GetImage();
    ASSERT_EQ(image.GetNodeCount(), 7u);
    EXPECT_STREQ(image.GetNodeName(4), "turret");
    EXPECT_EQ(image.GetNode(4)->parent, 1);
    // Children form a linked list: node 1 names its first child, 2, and each child names the next,
    // 2 to 3 to 4. The parent field of node 4 above must agree with this chain, as a reader may
    // walk the tree either way.
    EXPECT_EQ(image.GetNode(1)->firstChild, 2);
    EXPECT_EQ(image.GetNode(2)->nextSibling, 3);
    EXPECT_EQ(image.GetNode(3)->nextSibling, 4);
    EXPECT_STREQ(image.GetNodeUserString1(5), "shot_origin");
    EXPECT_EQ(image.GetDrawOrder()[1], 6) << "glow drawn first after the root";
    // The count is 2 for one real texture because atlas 0 is a dummy without one. Textures from
    // the text therefore start at index 1.
    ASSERT_EQ(image.GetAtlasCount(), 2u);
    EXPECT_STREQ(image.GetTextureFileName(1), "ship.png");
    EXPECT_EQ(image.GetNode(6)->blend, 1u);
    EXPECT_EQ(image.GetNode(6)->inherit, kInheritVisible | kInheritPosition);

    SAModel model;
    ASSERT_TRUE(model.SetData(nullptr, data));
    SAMotionHandle* idle = model.GetMotion(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->GetName(), "idle");
    idle->SetActive(true);
    idle->SetFrame(15.0f);
    // A step of 0 applies the pose at the frame just set without moving time on, so the angle
    // checked is the one at frame 15.
    model.UpdateAnimation(0.0f, nullptr, nullptr);
    EXPECT_EQ(model.GetInstance()->GetNodeState(4)->angle, 4096u);
    SAMotionHandle* appear = model.GetMotion(1);
    appear->SetActive(true);
    // The second motion is played in whole-frame steps instead of being placed on a frame, so this
    // also covers how a motion reaches its end. Once it has finished, the root must rest at its
    // full scale.
    for (int i = 0; i < 29; ++i) model.UpdateAnimation(1.0f, nullptr, nullptr);
    EXPECT_TRUE(IsMotionFinished(appear));
    EXPECT_EQ(model.GetInstance()->GetNodeState(0)->scaleX, 1.0f);
}

TEST(ModelBuilder, DumpBuildsBackToTheSameBytes) {
    // This text gathers what a dump could easily lose: quoted names with spaces, escaped quotes,
    // an empty string key, a negative layer, an angle wider than 16 bits, and 0.333, which has no
    // exact binary form and needs enough digits printed. Node a uses an atlas and a cell that are
    // declared further down, so those names cannot be resolved while its line is read. References
    // such as @1 go by index: the parent of b is node 1, which is a. The last motion has no tracks
    // at all.
    const std::string tricky = R"(node "the root" user1="has \"quotes\" and spaces" value1=0.1
node a parent="the root" atlas=sheet cell=two angle=0x12345 colour=0x01020304 filter=linear blend=5 layer=-3 inherit=none visible=0 kind=1
node b parent=@1 atlas=@1 cell=@0 x=-1.5e-7 width=3 height=4 uoffset=0.5 voffset=-0.25 scalex=-1 pivotx=0 pivoty=1
draw @2 "the root" a
atlas sheet texture="sub dir/sheet.png"
cell one 0 0 0.5 0.5
cell two 0.5 0.5 1 1
motion "run fast" length=40 mode=once
track a
key user1 0 step "x y"
key user1 10 step ""
key atlas 0 step sheet
key cell 0 step two
key colour 0 linear 0xFF000000
key colour 39 catmull 0x00FFFFFF
track b
key visible 0 step 1
key value2 0 catmull 0.333
motion idle length=1
)";
    for (const std::string& text : {ReadExample(), tricky}) {
        const std::vector<uint8_t> first = Build(text);
        SAModelData data;
        ASSERT_TRUE(data.Load(fx::ToBinData(first)));
        const std::string dumped = tools::models::DumpModelText(*data.GetImage());
        // Bytes are compared and not text, so the dump is free to spell things its own way as long
        // as the meaning survives. The path is text to bytes, bytes to image, image to text, and
        // back to bytes.
        EXPECT_EQ(Build(dumped), first) << dumped;
    }
}

TEST(ModelBuilder, RefusesWhatReadersCannotRelyOn) {
    // Both prefixes end in a newline, so a case can append its own lines to them. The base alone
    // holds two nodes, which is why "draw root root" has the right number of names and is still
    // refused: node a is never drawn.
    const std::string base = "node root\nnode a parent=root\natlas s texture=s.png\ncell c 0 0 1 1\n";
    const std::string track = "motion m length=10\ntrack a\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no nodes", "atlas s texture=s.png\n", "at least one node"},
        {"a root with a parent", "node a parent=a\n", "not a node named before"},
        {"a parent named later", "node root\nnode a parent=b\nnode b parent=root\n", "not a node named before"},
        {"a second root", "node root\nnode other\n", "needs a parent"},
        {"a node named twice", "node root\nnode root parent=root\n", "named twice"},
        {"an unknown atlas", "node root atlas=nothing\n", "unknown atlas"},
        {"an unknown cell", base + "node b parent=root atlas=s cell=zz\n", "unknown cell"},
        {"a draw order missing a node", base + "draw root\n", "every node once"},
        {"a draw order naming a node twice", base + "draw root root\n", "every node once"},
        {"a blend past 5", "node root blend=6\n", "blend above 5"},
        {"no key at frame 0", base + track + "key x 5 linear 1\n", "key at frame 0"},
        {"keys out of order", base + track + "key x 0 linear 1\nkey x 8 linear 2\nkey x 4 step 3\n", "ascending"},
        {"two keys on one frame", base + track + "key x 0 linear 1\nkey x 0 linear 2\n", "ascending"},
        {"a motion of length 0", base + "motion m length=0\n", "at least one frame"},
        {"a motion without length", base + "motion m\n", "needs length"},
        {"two tracks for one node", base + track + "key x 0 step 1\ntrack a\nkey y 0 step 1\n", "two tracks"},
        {"an unknown channel", base + track + "key spin 0 step 1\n", "unknown channel"},
        {"an unknown interpolation", base + track + "key x 0 smooth 1\n", "interpolation"},
        {"a bad value", base + track + "key x 0 step fast\n", "bad value"},
        {"a key outside a track", base + "key x 0 step 1\n", "outside a track"},
        {"an unclosed quote", "node \"root\n", "unclosed quote"},
        {"a cell outside an atlas", "node root\ncell c 0 0 1 1\n", "outside an atlas"},
    };
    for (const Case& c : cases) {
        ModelDesc model;
        std::string error;
        EXPECT_FALSE(tools::models::ParseModelText(c.text, &model, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // A find from the back limited to position 0 matches only at the very start, so the
        // message must open with its line number and not merely mention one somewhere.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << c.what << ": " << error;
    }
}

// The text parser demands that a parent is named before its child, so a cycle cannot be written in
// a text. Descriptions filled in by code have no such order, and CheckModel has to find these
// cases on its own.
TEST(ModelBuilder, CheckModelGuardsDescriptionsMadeInCode) {
    struct Case {
        const char* what;
        std::function<void(ModelDesc&)> change;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"a cycle of parents", [](ModelDesc& m) { m.nodes[1].parent = 2, m.nodes[2].parent = 1; }, "cycle"},
        {"links that do not match the parents", [](ModelDesc& m) { m.nodes[1].nextSibling = -1; }, "do not match"},
        {"an atlas 0 with a texture", [](ModelDesc& m) { m.atlases[0].texture = "x.png"; }, "dummy"},
        {"no atlas at all", [](ModelDesc& m) { m.atlases.clear(); }, "atlas 0"},
        {"mixed play modes", [](ModelDesc& m) {
             m.motions.push_back(fx::OneTrackMotion(5, 0, 1, kChannelX, {tools::models::FloatKey(0, 0, 1)}));
             // The second track is a copy moved to node 2, so it does not collide with the first
             // as two tracks for one node. The play mode is then the only difference left to
             // refuse.
             m.motions[0].tracks.push_back(m.motions[0].tracks[0]);
             m.motions[0].tracks[1].node = 2;
             m.motions[0].tracks[1].playMode = 1;
         }, "play modes"},
        {"a track past the nodes", [](ModelDesc& m) {
             m.motions.push_back(fx::OneTrackMotion(5, 0, 9, kChannelX, {tools::models::FloatKey(0, 0, 1)}));
         }, "does not exist"},
    };
    // clang-format on
    for (const Case& c : cases) {
        ModelDesc m = fx::FlatModel(2);
        std::string error;
        // The untouched model has to pass first. That shows the refusal further down comes from
        // the one change and not from the fixture.
        ASSERT_TRUE(tools::models::CheckModel(m, &error)) << error;
        c.change(m);
        EXPECT_FALSE(tools::models::CheckModel(m, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelWriter, StringsBeyondTheSixteenBitOffsetsAreRefused) {
    ModelDesc m = fx::FlatModel(0);
    // An unsigned 16-bit offset reaches 65535. A string may still start within that range and run
    // past it, so the 70000 characters alone need not overflow anything; the string placed after
    // them would have to start beyond the limit.
    m.nodes[0].userString1 = std::string(70000, 'x');
    m.nodes[0].userString2 = "after";
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::models::WriteSab(m, &out, nullptr, &error));
    EXPECT_NE(error.find("string table"), std::string::npos);
}
