// Drawing a model: which nodes become sprites, in which order, with which
// arguments, and what the draw callback sees.
#include <gtest/gtest.h>

#include <functional>

#include "engine/math/deterministic.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_tex_accessor.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::ModelDesc;

namespace {

// Keeps the description, data, textures and recorded calls alive together, so what a test looks at
// stays valid as long as this object lives. Change the description before calling Draw, because
// that is where it is built into data.
struct Drawn {
    explicit Drawn(ModelDesc desc) : m(std::move(desc)) {}
    // Evaluates once before drawing, since sprites are made from the evaluated node states. The
    // result refers to the sink's own list and is not a copy.
    const std::vector<fx::DrawCall>& Draw(ISADrawCallback* cb = nullptr, const SATransform* t = nullptr) {
        accessor.table["atlas.png"] = textures.Make(64.0f, 32.0f);
        data = fx::LoadModel(m);
        // ASSERT_NE would not compile here, because the fatal assertions need a function that
        // returns void.
        EXPECT_NE(data, nullptr);
        model.SetData(&accessor, data);
        model.UpdateAnimation(1.0f, t, nullptr);
        model.Draw(&sink, cb);
        return sink.calls;
    }
    ModelDesc m;
    fx::FakeTextures textures;
    fx::TableTextureAccessor accessor;
    // Declared after textures, so it is destroyed before the object it points to.
    fx::RecordingSink sink{&textures};
    std::shared_ptr<SAModelData> data;
    SAModel model;
};

// Three drawable sprite nodes on atlas 1, told apart by their x.
ModelDesc ThreeSprites() {
    ModelDesc m = fx::FlatModel(3);
    // Starts at 1 because node 0 is the root, which stays without a sprite.
    for (int i = 1; i <= 3; ++i) {
        m.nodes[i].atlas = 1;
        m.nodes[i].width = 16.0f;
        m.nodes[i].height = 16.0f;
        m.nodes[i].x = static_cast<float>(i);
    }
    return m;
}

}  // namespace

TEST(SADraw, DefaultNodeDrawingArguments) {
    ModelDesc m = fx::FlatModel(1);
    // Becomes cell 1, after the cell the fixture already put in atlas 1. The numbers are left,
    // top, right and bottom as fractions of the 64 x 32 texture: left 0.25 x 64 = 16, top 0.5 x 32
    // = 16, width 0.5 x 64 = 32, height 0.5 x 32 = 16.
    m.atlases[1].cells.push_back({"part", 0.25f, 0.5f, 0.75f, 1.0f});
    auto& n = m.nodes[1];
    n.atlas = 1;
    n.cell = 1;
    n.x = 10.0f;
    n.y = 20.0f;
    n.angle = 0x10000 + 16384;  // only the low 16 bits turn the sprite
    n.pivotX = 0.5f;
    n.pivotY = 0.25f;
    n.width = 40.0f;
    n.height = 8.0f;
    n.scaleX = 2.0f;
    n.colour = 0x80FF0000;
    n.blend = 1;
    n.filter = 1;
    Drawn d(m);
    const auto& calls = d.Draw();
    ASSERT_EQ(calls.size(), 1u);
    const fx::DrawCall& c = calls[0];
    EXPECT_EQ(c.texture, d.accessor.table["atlas.png"].get());
    EXPECT_EQ(c.position.x, 10.0f);
    EXPECT_EQ(c.position.y, -20.0f) << "model y points up";
    ASSERT_TRUE(c.hasSource);
    EXPECT_EQ(c.source.x, 16.0f);
    EXPECT_EQ(c.source.y, 16.0f);
    EXPECT_EQ(c.source.width, 32.0f);
    EXPECT_EQ(c.source.height, 16.0f);
    EXPECT_EQ(c.rotation, qor::math::AngleToRadians(16384));
    // The pivot is a fraction of the source rectangle, not of the node's size: 0.5 x 32 = 16 and
    // 0.25 x 16 = 4.
    EXPECT_EQ(c.origin.x, 16.0f);
    EXPECT_EQ(c.origin.y, 4.0f);
    // Node size times node scale, divided by the source size: 40 x 2 / 32 = 2.5 across and 8 x 1 /
    // 16 = 0.5 down.
    EXPECT_EQ(c.scale.x, 2.5f) << "covers width x scale pixels";
    EXPECT_EQ(c.scale.y, 0.5f);
    EXPECT_EQ(c.colour, 0x80FF0000u);
    EXPECT_EQ(c.depth, 0.0f);
    EXPECT_EQ(c.blend, 2) << "node blend + 1";
    EXPECT_EQ(c.filter, 1);
}

TEST(SADraw, DrawOrderIsTheFilesNotTheTrees) {
    ModelDesc m = ThreeSprites();
    // Entries are node indices. The root's entry gives no call, so four entries make three
    // sprites.
    m.drawOrder = {3, 0, 1, 2};
    Drawn d(m);
    const auto& calls = d.Draw();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].position.x, 3.0f);
    EXPECT_EQ(calls[1].position.x, 1.0f);
    EXPECT_EQ(calls[2].position.x, 2.0f);
}

TEST(SADraw, NodesThatAreNotDrawn) {
    struct Case {
        const char* what;
        // Runs on the description before it is loaded, and must leave node 2 at x = 2, by which
        // the loop below recognises it.
        std::function<void(ModelDesc&)> change;
    };
    // clang-format off
    const Case cases[] = {
        {"invisible", [](ModelDesc& m) { m.nodes[2].visible = 0; }},
        {"kind 1", [](ModelDesc& m) { m.nodes[2].kind = 1; }},
        {"other kinds", [](ModelDesc& m) { m.nodes[2].kind = 2; }},
        {"atlas 0 never has a texture", [](ModelDesc& m) { m.nodes[2].atlas = 0; }},
        {"an atlas whose texture is not loaded", [](ModelDesc& m) {
             // Takes index 2, after the dummy and atlas 1. The accessor's table holds only
             // atlas.png, so the lookup for this one finds nothing.
             m.atlases.push_back({"other", "missing.png", {{"c", 0, 0, 1, 1}}});
             m.nodes[2].atlas = 2;
         }},
        {"an atlas past the slots", [](ModelDesc& m) { m.nodes[2].atlas = 9; }},
        {"zero width", [](ModelDesc& m) { m.nodes[2].width = 0.0f; }},
        {"zero height", [](ModelDesc& m) { m.nodes[2].height = 0.0f; }},
        {"a cell of no width", [](ModelDesc& m) {
             m.atlases[1].cells.push_back({"thin", 0.5f, 0.0f, 0.5f, 1.0f});
             m.nodes[2].cell = 1;
         }},
        {"a cell of no height", [](ModelDesc& m) {
             m.atlases[1].cells.push_back({"flat", 0.0f, 0.5f, 1.0f, 0.5f});
             m.nodes[2].cell = 1;
         }},
        {"an invisible parent it inherits from", [](ModelDesc& m) {
             // Node 2 moves from the root to node 1, so the links have to be rebuilt by LinkTree.
             // Node 1 disappears as well, which leaves node 3 as the one sprite.
             m.nodes[2].parent = 1;
             m.nodes[2].inherit = kInheritVisible;
             m.nodes[1].visible = 0;
             tools::models::LinkTree(m);
         }},
        {"draw-order entries out of range", [](ModelDesc& m) { m.drawOrder = {0, 1, -1, 3}; }},
    };
    // clang-format on
    for (const Case& c : cases) {
        ModelDesc m = ThreeSprites();
        c.change(m);
        Drawn d(m);
        const auto& calls = d.Draw();
        bool two = false;
        for (const auto& call : calls) two = two || call.position.x == 2.0f;
        EXPECT_FALSE(two) << c.what;
        // Without this, a model that failed to draw at all would pass the check above.
        EXPECT_GE(calls.size(), 1u) << c.what << ": the other nodes still draw";
        // Not drawn, but evaluated and readable.
        EXPECT_EQ(d.model.GetInstance()->GetNodeState(2)->x, 2.0f) << c.what;
    }
}

namespace {

class Recorder : public SADrawCallback {
public:
    bool Begin() override {
        log.push_back("begin");
        return begin;
    }
    void End() override { log.push_back("end"); }
    // Only nodes on the recorder's layer become sprites; the others never reach DrawSprite.
    bool Filter(SANodeState* s) override { return s->layer == layer; }
    void DrawSprite(ISASpriteSink* batch, qor::graphics::Texture2D* texture, SAVector2 position, const SARect& source,
                    uint32_t colour, float rotation, SAVector2 origin, SAVector2 scale, int32_t,
                    int32_t filter) override {
        log.push_back("sprite");
        // A flash: flat colour instead of the node's blend.
        SADrawCallback::DrawSprite(batch, texture, position, source, colour, rotation, origin, scale, 7, filter);
    }
    bool begin = true;
    int16_t layer = 1;
    std::vector<std::string> log;
};

}  // namespace

TEST(SADraw, CallbackFiltersAndReplacesSprites) {
    ModelDesc m = ThreeSprites();
    m.nodes[1].layer = 1;
    m.nodes[3].layer = 1;
    Drawn d(m);
    Recorder cb;
    const auto& calls = d.Draw(&cb);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].position.x, 1.0f);
    EXPECT_EQ(calls[1].position.x, 3.0f);
    EXPECT_EQ(calls[0].blend, 7);
    // Node 2 keeps its default layer and is filtered out, so it leaves no "sprite" entry. Begin
    // and End frame the whole model, not each sprite.
    EXPECT_EQ(cb.log, (std::vector<std::string>{"begin", "sprite", "sprite", "end"}));
}

TEST(SADraw, BeginRefusingDrawsNothingAndSkipsEnd) {
    Drawn d(ThreeSprites());
    Recorder cb;
    cb.begin = false;
    EXPECT_TRUE(d.Draw(&cb).empty());
    EXPECT_EQ(cb.log, std::vector<std::string>{"begin"});
}

TEST(SADraw, InvisibleModelDrawsNothing) {
    Drawn d(ThreeSprites());
    // Proves that the model does draw, so the empty list further down can only come from the
    // visibility switch.
    d.Draw();
    ASSERT_EQ(d.sink.calls.size(), 3u);
    d.sink.calls.clear();
    d.model.SetVisible(false);
    d.model.Draw(&d.sink, nullptr);
    d.model.DrawIfVisible(&d.sink);
    EXPECT_TRUE(d.sink.calls.empty());
    d.model.SetVisible(true);
    // Draws from the states evaluated by the first Draw; becoming visible again needs no new
    // UpdateAnimation.
    d.model.DrawIfVisible(&d.sink);
    EXPECT_EQ(d.sink.calls.size(), 3u);
}

TEST(SADraw, TransformScalesSpritesButNotDistances) {
    Drawn d(ThreeSprites());
    SATransform t;
    t.x = 240.0f;
    t.y = -640.0f;
    t.scaleX = t.scaleY = 2.0f;
    const auto& calls = d.Draw(nullptr, &t);
    ASSERT_EQ(calls.size(), 3u);
    // Nodes at x = 1 and x = 2 land at 241 and 242. Were distances scaled too, the gap would be 2.
    EXPECT_EQ(calls[1].position.x - calls[0].position.x, 1.0f);
    EXPECT_EQ(calls[0].position.y, 640.0f);
    // A 16-pixel node on the whole 64-pixel texture, doubled by the transform: 0.5.
    EXPECT_EQ(calls[0].scale.x, 2.0f * 16.0f / 64.0f);
}

TEST(SADraw, TexturesComeFromTheAccessorForEveryAtlasButTheDummy) {
    ModelDesc m = fx::FlatModel(0);
    m.atlases.push_back({"second", "second.png", {}});
    fx::TableTextureAccessor accessor;
    fx::FakeTextures textures;
    accessor.table["second.png"] = textures.Make(8, 8);
    SAModel model;
    ASSERT_TRUE(model.SetData(&accessor, fx::LoadModel(m)));
    // Names are asked for in atlas order, and the dummy at index 0 is skipped although it still
    // takes up a slot.
    EXPECT_EQ(accessor.asked, (std::vector<std::string>{"atlas.png", "second.png"}));
    ASSERT_EQ(model.GetTextureSlotCount(), 3);
    EXPECT_EQ(model.GetTexture(0), nullptr);
    EXPECT_EQ(model.GetTexture(1), nullptr) << "not loaded: the slot stays empty";
    EXPECT_EQ(model.GetTexture(2), accessor.table["second.png"].get());

    SATexAccessor app([&](const char* name) { return accessor.GetTexture(name); });
    EXPECT_EQ(app.GetTexture("second.png").get(), accessor.table["second.png"].get());
    EXPECT_EQ(SATexAccessor().GetTexture("second.png"), nullptr) << "unbound: nothing is loaded";
}
