/*
 * Tests GraphicsDevice as a cache in front of the real device. Setters store wanted values, and
 * ApplyStates compares them with the values last applied and sends the differences to a
 * RecordingDevice, whose call log the tests read. Resources register with the GraphicsDevice,
 * which drops their device objects in OnLostDevice and makes them again in OnResetDevice. Tests
 * call ClearCalls before the step they examine, so that earlier calls do not count.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture2d.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/graphics_fixture.h"

namespace {

using namespace qor::graphics;
using platform::gfx::RecordingDevice;
using Kind = RecordingDevice::Kind;
namespace v = platform::gfx::value;

class GraphicsDeviceTest : public ::testing::Test {
protected:
    // The reset needs a device, so SetDevice comes first. The reset itself sends calls, and
    // clearing them lets every test start with an empty log.
    GraphicsDeviceTest() {
        graphics.SetDevice(&device);
        graphics.OnResetDevice();
        device.ClearCalls();
    }
    // Resources let go of their device objects while the device is still attached, then it is
    // detached. After this body graphics is destroyed before device, the reverse of their
    // declaration.
    ~GraphicsDeviceTest() override {
        graphics.OnLostDevice();
        graphics.SetDevice(nullptr);
    }
    // State and value of each render state call since the last ClearCalls, in the order sent.
    std::vector<std::pair<uint32_t, uint32_t>> SentRenderStates() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : device.CallsOf(Kind::SetRenderState)) out.push_back({c.state, c.value});
        return out;
    }
    RecordingDevice device;
    GraphicsDevice graphics;
};

// These three values are already in force after the reset, so the writes change nothing and
// ApplyStates still reports success.
TEST_F(GraphicsDeviceTest, WritingTheAppliedValueSendsNothing) {
    graphics.SetRenderState(RenderState::CullMode, v::kCullCcw);
    graphics.SetRenderState(RenderState::AlphaBlendEnable, 1);
    graphics.SetSamplerState(0, SamplerState::AddressU, v::kAddressWrap);
    ASSERT_TRUE(graphics.ApplyStates());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(GraphicsDeviceTest, NewValueIsSentOnceInGroupAndRowOrder) {
    // Written in a mixed order on purpose. The calls must come out in the cache's own order, for
    // example FogVertexMode before FogTableMode although it was written later.
    graphics.SetRenderState(RenderState::FogTableMode, 3);
    graphics.SetRenderState(RenderState::ZEnable, v::kFalse);
    graphics.SetRenderState(RenderState::FogVertexMode, 2);
    graphics.SetRenderState(RenderState::DestBlend, v::kBlendOne);
    graphics.SetRenderState(RenderState::SrcBlend, v::kBlendOne);
    graphics.SetRenderState(RenderState::CullMode, v::kCullNone);
    graphics.ApplyStates();
    using P = std::pair<uint32_t, uint32_t>;
    // clang-format off
    std::vector<P> expected = {
        {uint32_t(RenderState::CullMode), v::kCullNone},     {uint32_t(RenderState::SrcBlend), v::kBlendOne},
        {uint32_t(RenderState::DestBlend), v::kBlendOne},    {uint32_t(RenderState::ZEnable), 0},
        {uint32_t(RenderState::FogVertexMode), 2},           {uint32_t(RenderState::FogTableMode), 3},
    };
    // clang-format on
    EXPECT_EQ(SentRenderStates(), expected);
    device.ClearCalls();
    // The first apply has updated the applied copies, so a second one finds no difference.
    graphics.ApplyStates();
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(GraphicsDeviceTest, StateOnceWrittenStaysComparedAtEveryApply) {
    graphics.SetRenderState(RenderState::CullMode, v::kCullNone);
    graphics.ApplyStates();
    // CCW is also the value after a reset. The comparison must be with the applied value, now
    // NONE; a check against the default would skip this write and leave culling off.
    graphics.SetRenderState(RenderState::CullMode, v::kCullCcw);
    device.ClearCalls();
    graphics.ApplyStates();
    ASSERT_EQ(SentRenderStates().size(), 1u);
    EXPECT_EQ(SentRenderStates()[0].second, v::kCullCcw);
}

TEST_F(GraphicsDeviceTest, FogFloatsCompareAsFloats) {
    // -0.0f and 0.0f differ in their bits but are equal as floats. A comparison of the raw bits
    // would send a needless call here.
    graphics.SetRenderStateFloat(RenderState::FogStart, -0.0f);
    graphics.ApplyStates();
    EXPECT_TRUE(SentRenderStates().empty());
    graphics.SetRenderStateFloat(RenderState::FogEnd, 2.0f);
    graphics.ApplyStates();
    EXPECT_EQ(SentRenderStates().size(), 1u);
}

TEST_F(GraphicsDeviceTest, SamplerStatesAreSentOnlyWhenChanged) {
    graphics.SetSamplerState(3, SamplerState::MagFilter, v::kFilterLinear);
    // Point is already the applied MinFilter, so of the two writes just the MagFilter one reaches
    // the device.
    graphics.SetSamplerState(3, SamplerState::MinFilter, v::kFilterPoint);
    graphics.ApplyStates();
    auto sent = device.CallsOf(Kind::SetSamplerState);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].stage, 3u);
    EXPECT_EQ(sent[0].state, uint32_t(SamplerState::MagFilter));
    EXPECT_EQ(sent[0].value, v::kFilterLinear);
    device.ClearCalls();
    graphics.ApplyStates();
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(GraphicsDeviceTest, ForcedApplySendsEverythingButAnUnmarkedViewport) {
    // Passing true skips the comparison: render states, samplers, textures, shader, streams and
    // targets are sent even though nothing was written.
    graphics.ApplyStates(true);
    EXPECT_EQ(device.CallsOf(Kind::SetVertexShaderNone).size(), 1u);
    auto states = SentRenderStates();
    ASSERT_EQ(states.size(), size_t(GraphicsDevice::kRenderStateCount));
    // A forced apply walks the kRenderStates table from front to back, so call i must carry the
    // state of row i.
    for (int i = 0; i < GraphicsDevice::kRenderStateCount; ++i)
        EXPECT_EQ(states[i].first, uint32_t(GraphicsDevice::kRenderStates[i].state)) << i;
    EXPECT_EQ(device.CallsOf(Kind::SetSamplerState).size(), 80u);
    EXPECT_EQ(device.CallsOf(Kind::SetTexture).size(), 8u);
    EXPECT_EQ(device.CallsOf(Kind::SetStreamSourceNone).size(), 1u);
    EXPECT_EQ(device.CallsOf(Kind::SetIndicesNone).size(), 1u);
    EXPECT_EQ(device.CallsOf(Kind::SetRenderTarget).size(), 1u);
    EXPECT_EQ(device.CallsOf(Kind::SetDepthStencilSurface).size(), 1u);
    // The viewport has a mark of its own instead of a comparison. The reset in the fixture already
    // sent it, so not even a forced apply repeats it.
    EXPECT_TRUE(device.CallsOf(Kind::SetViewport).empty());
    // The cache's own defaults reach the device.
    EXPECT_EQ(device.RenderStateValue(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device.RenderStateValue(RenderState::SrcBlend), v::kBlendSrcAlpha);
}

TEST_F(GraphicsDeviceTest, ForcedApplyLeavesNoStaleAppliedCopy) {
    // Written but never applied normally: the forced send puts NONE on the
    // device. Going back to CCW must then be sent.
    graphics.SetRenderState(RenderState::CullMode, v::kCullNone);
    graphics.SetSamplerState(0, SamplerState::AddressU, v::kAddressClamp);
    // Must also update the applied copies. If they still said CCW and wrap, the writes below would
    // look unchanged, and the device would stay on NONE and clamp.
    graphics.ApplyStates(true);
    graphics.SetRenderState(RenderState::CullMode, v::kCullCcw);
    graphics.SetSamplerState(0, SamplerState::AddressU, v::kAddressWrap);
    device.ClearCalls();
    graphics.ApplyStates();
    EXPECT_EQ(device.RenderStateValue(RenderState::CullMode), v::kCullCcw);
    EXPECT_EQ(device.SamplerStateValue(0, SamplerState::AddressU), v::kAddressWrap);
    EXPECT_EQ(SentRenderStates().size(), 1u);
}

TEST_F(GraphicsDeviceTest, ResetTakesTheWholeBackBufferViewportAndSendsIt) {
    // Goes past the cache directly to the device. The reset has to replace this small viewport
    // with the full back buffer, 640 x 480 here, instead of taking it over.
    device.SetViewport({5, 5, 10, 10, 0.0f, 1.0f});
    device.ClearCalls();
    graphics.OnLostDevice();
    graphics.OnResetDevice();
    auto vp = device.CallsOf(Kind::SetViewport);
    ASSERT_EQ(vp.size(), 1u);
    EXPECT_EQ(vp[0].viewport.width, 640u);
    EXPECT_EQ(vp[0].viewport.height, 480u);
    EXPECT_EQ(graphics.GetViewport().width, 640u);
    EXPECT_EQ(graphics.GetDisplayMode().width, 640u);
}

TEST_F(GraphicsDeviceTest, ScissorAndViewportAreSentOnlyWhenMarked) {
    // Setting the rectangle marks it, and the next apply sends it and removes the mark. The forced
    // apply further down therefore has nothing to send.
    graphics.SetScissorRect({1, 2, 3, 4});
    graphics.ApplyStates();
    ASSERT_EQ(device.CallsOf(Kind::SetScissorRect).size(), 1u);
    EXPECT_EQ(device.CallsOf(Kind::SetScissorRect)[0].scissor, (ScissorRect{1, 2, 3, 4}));
    device.ClearCalls();
    graphics.ApplyStates(true);
    EXPECT_TRUE(device.CallsOf(Kind::SetScissorRect).empty());
}

TEST_F(GraphicsDeviceTest, RenderTargetBindsItsTextureSurfaceAndFallsBackToTheBackBuffer) {
    RenderTarget2D* target = new RenderTarget2D(&graphics);
    DepthStencilBuffer* depth = new DepthStencilBuffer(&graphics);
    graphics.SetRenderTarget(target);
    graphics.SetDepthStencilBuffer(depth);
    graphics.ApplyStates();
    // What gets bound is level 0 of the target's own texture, so drawing to the target fills the
    // texture that sprites later read.
    EXPECT_EQ(device.BoundRenderTarget(), target->GetTexture()->GetBaseTexture()->GetSurfaceLevel0());
    EXPECT_EQ(device.BoundDepthStencil(), depth->GetSurface());
    EXPECT_EQ(device.GetViewport().width, 512u);
    graphics.SetRenderTarget(nullptr);
    graphics.SetDepthStencilBuffer(nullptr);
    graphics.ApplyStates();
    // Null selects the device's own back buffer and depth surface, so there is always something to
    // draw to.
    EXPECT_EQ(device.BoundRenderTarget(), device.GetBackBuffer());
    EXPECT_EQ(device.BoundDepthStencil(), device.GetDepthStencilSurface());
    ReleaseResource(depth);
    ReleaseResource(target);

    // Creation fails just while the constructor runs. The RenderTarget2D and its Texture2D exist,
    // but without a device texture behind them.
    device.SetCreationFails(true);
    RenderTarget2D* broken = new RenderTarget2D(&graphics);
    device.SetCreationFails(false);
    ASSERT_EQ(broken->GetTexture()->GetBaseTexture(), nullptr);
    graphics.SetRenderTarget(broken);
    // Drops the calls made so far, so the one SetRenderTarget counted below comes from selecting
    // the broken target. It has no surface, and the back buffer takes its place.
    device.ClearCalls();
    graphics.ApplyStates();
    ASSERT_EQ(device.CallsOf(Kind::SetRenderTarget).size(), 1u);
    EXPECT_EQ(device.CallsOf(Kind::SetRenderTarget)[0].object, device.GetBackBuffer());
    ReleaseResource(broken);
}

TEST_F(GraphicsDeviceTest, LossReleasesAndResetRecreatesResources) {
    auto png = fixtures::SolidPng(32, 16, 0xff0000ff);
    Texture2D* image = new Texture2D(&graphics, fixtures::MakeBinData(png));
    RenderTarget2D* target = new RenderTarget2D(&graphics);
    DepthStencilBuffer* depth = new DepthStencilBuffer(&graphics);
    // Image, target, the target's texture and the depth buffer make four, since a render target
    // registers its inner texture separately.
    EXPECT_EQ(graphics.GetResources().size(), 4u);  // the target's texture too
    ASSERT_NE(image->GetBaseTexture(), nullptr);
    EXPECT_EQ(image->GetWidth(), 32);
    EXPECT_EQ(image->GetHeight(), 16);

    // Loss drops the device objects but keeps the wrappers and their registration, so pointers
    // held by callers stay usable across the reset.
    graphics.OnLostDevice();
    EXPECT_EQ(image->GetBaseTexture(), nullptr);
    EXPECT_EQ(target->GetTexture()->GetBaseTexture(), nullptr);
    EXPECT_EQ(depth->GetSurface(), nullptr);

    // The image is built again from the encoded data it was constructed with; the target and the
    // depth buffer get new surfaces.
    graphics.OnResetDevice();
    ASSERT_NE(image->GetBaseTexture(), nullptr);
    EXPECT_EQ(image->GetWidth(), 32);
    EXPECT_EQ(image->GetBaseTexture()->Width(), 32u);
    EXPECT_NE(target->GetTexture()->GetBaseTexture(), nullptr);
    EXPECT_NE(depth->GetSurface(), nullptr);

    ReleaseResource(depth);
    // ReleaseResource also sets the caller's pointer to null, whereas Release returns the number
    // of references left, 0 for the last one.
    ReleaseResource(target);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(image->Release(), 0);
    EXPECT_TRUE(graphics.GetResources().empty());
}

TEST_F(GraphicsDeviceTest, DamagedImageMakesTextureOfSizeZero) {
    // Five bytes that are no image. The constructor still yields a valid object, which reports
    // size 0 and has to be released like any other.
    Texture2D* t = new Texture2D(&graphics, fixtures::MakeBinData({1, 2, 3, 4, 5}));
    EXPECT_EQ(t->GetBaseTexture(), nullptr);
    EXPECT_EQ(t->GetWidth(), 0);
    EXPECT_EQ(t->GetHeight(), 0);
    t->Release();
}

TEST_F(GraphicsDeviceTest, DestroyedTextureLeavesNoBindingForItsAddress) {
    auto png = fixtures::SolidPng(8, 8, 0xffffffff);
    // A buffer with placement new guarantees that both textures get the same address, which the
    // heap would do just by chance.
    alignas(Texture2D) unsigned char storage[sizeof(Texture2D)];
    Texture2D* first = new (storage) Texture2D(&graphics, fixtures::MakeBinData(png));
    graphics.SetTexture(first);
    graphics.ApplyStates();
    // The destructor is called directly because the memory is on the stack and must not be
    // deleted. It also has to clear the slot where the texture was set.
    first->~Texture2D();
    EXPECT_EQ(graphics.GetTexture(0), nullptr);

    // A new texture at the very same address must still be bound.
    Texture2D* second = new (storage) Texture2D(&graphics, fixtures::MakeBinData(png));
    graphics.SetTexture(second);
    device.ClearCalls();
    // If the applied copy still held the old address, the new texture would compare equal and
    // never be bound.
    graphics.ApplyStates();
    auto sent = device.CallsOf(Kind::SetTexture);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].object, second->GetBaseTexture());
    second->~Texture2D();
}

// Without a device, applying and drawing return false, but a reset returns true. A texture can
// still be constructed; it merely has no device texture, and Create fails.
TEST(GraphicsDeviceNoDevice, ApplyAndLinesFailAndCreationFails) {
    GraphicsDevice graphics;
    EXPECT_FALSE(graphics.ApplyStates());
    EXPECT_FALSE(graphics.DrawUserLineList(nullptr, 0));
    EXPECT_TRUE(graphics.OnResetDevice());
    Texture2D* t = new Texture2D(&graphics);
    EXPECT_EQ(t->GetBaseTexture(), nullptr);
    EXPECT_FALSE(t->Create());
    t->Release();
}

TEST_F(GraphicsDeviceTest, LineListAppliesStatesFirst) {
    platform::gfx::LineVertex lines[2] = {{0, 0, 0, 1, 0xffffffff}, {5, 5, 0, 1, 0xffffffff}};
    graphics.SetRenderState(RenderState::CullMode, v::kCullNone);
    // The count is in lines, so 1 uses both vertices. The pending cull mode must reach the device
    // before the draw, or the line would be drawn with old states.
    ASSERT_TRUE(graphics.DrawUserLineList(lines, 1));
    ASSERT_EQ(device.Calls().size(), 2u);
    EXPECT_EQ(device.Calls()[0].kind, Kind::SetRenderState);
    EXPECT_EQ(device.Calls()[1].kind, Kind::DrawLineList);
    EXPECT_EQ(device.Calls()[1].lines.size(), 2u);
}

}  // namespace
