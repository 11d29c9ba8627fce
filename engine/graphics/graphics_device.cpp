/*
 * Keeps a desired and an applied copy of render states, sampler states and bindings, so that
 * setters touch only memory and ApplyStates makes the device calls. The setters for states,
 * viewport and scissor also raise dirty bits, while textures and targets are found by comparing
 * pointers. kRenderStates ties it together: a state's row number is its slot in both blocks, and
 * the row names its dirty bit. The device and the registered resources are held as raw pointers.
 * After a loss, OnResetDevice fetches the surfaces again, lets the resources rebuild, then forces
 * a full send.
 */
#include "engine/graphics/graphics_device.h"

#include <bit>
#include <cstring>

#include "engine/graphics/graphics_resource.h"
#include "engine/graphics/texture2d.h"

namespace qor::graphics {
namespace {

using platform::gfx::RenderState;
using K = GraphicsDevice::StateKind;
namespace v = platform::gfx::value;

// Lets a float default sit in a uint32_t table by keeping its bit pattern: F(1.0f) is 0x3F800000,
// not 1.
constexpr uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }

// Sampler defaults, in the order AddressU .. MaxAnisotropy.
constexpr uint32_t kSamplerDefaults[GraphicsDevice::kSamplerStateCount] = {
    v::kAddressWrap, v::kAddressWrap, v::kAddressWrap, 0xFF000000, v::kFilterPoint,
    v::kFilterPoint, v::kFilterNone,  F(0.0f),         0,          1};
// The one sampler slot that holds float bits. ApplyStates compares it as a float and the others as
// integers, so this must move if the order above changes.
constexpr int kLodBiasIndex = 7;

// The wrap states lie in two separate number ranges: Wrap(7) is 135, Wrap(8) is 198 and Wrap(15)
// is 205.
RenderState Wrap(int i) { return RenderState(i < 8 ? 128 + i : 198 + (i - 8)); }

}  // namespace

// Row order matters: it is the index into RenderStateBlock and the order of sending. The second
// column picks a word of dirty_ and the third a bit in it, so no two rows of a group may share a
// bit, and groups must stay below kGroupCount. Rows marked Value that hold float bits, such as
// PointSize, are compared as plain integers.
const GraphicsDevice::RenderStateInfo GraphicsDevice::kRenderStates[kRenderStateCount] = {
    {RenderState::CullMode, 0, 0x1, K::Value, v::kCullCcw},
    {RenderState::FillMode, 0, 0x2, K::Value, v::kFillSolid},
    {RenderState::AlphaBlendEnable, 1, 0x1, K::Bool, 1},
    {RenderState::SrcBlend, 1, 0x4, K::Value, v::kBlendSrcAlpha},
    {RenderState::DestBlend, 1, 0x8, K::Value, v::kBlendInvSrcAlpha},
    {RenderState::BlendOp, 1, 0x2, K::Value, v::kBlendOpAdd},
    {RenderState::BlendFactor, 1, 0x10, K::Color, 0xFFFFFFFF},
    {RenderState::SeparateAlphaBlendEnable, 2, 0x1, K::Bool, 0},
    {RenderState::SrcBlendAlpha, 2, 0x4, K::Value, v::kBlendOne},
    {RenderState::DestBlendAlpha, 2, 0x8, K::Value, v::kBlendZero},
    {RenderState::BlendOpAlpha, 2, 0x2, K::Value, v::kBlendOpAdd},
    {RenderState::ZEnable, 3, 0x1, K::Bool, 1},
    {RenderState::ZWriteEnable, 3, 0x2, K::Bool, 1},
    {RenderState::ZFunc, 3, 0x4, K::Value, v::kCmpLessEqual},
    {RenderState::AlphaTestEnable, 4, 0x1, K::Bool, 0},
    {RenderState::AlphaRef, 4, 0x2, K::Value, 0},
    {RenderState::AlphaFunc, 4, 0x4, K::Value, v::kCmpAlways},
    {RenderState::StencilEnable, 5, 0x1, K::Bool, 0},
    {RenderState::StencilFail, 5, 0x2, K::Value, v::kStencilKeep},
    {RenderState::StencilZFail, 5, 0x4, K::Value, v::kStencilKeep},
    {RenderState::StencilPass, 5, 0x8, K::Value, v::kStencilKeep},
    {RenderState::StencilFunc, 5, 0x10, K::Value, v::kCmpAlways},
    {RenderState::StencilRef, 5, 0x20, K::Value, 0},
    {RenderState::StencilMask, 5, 0x40, K::Value, 0xFFFFFFFF},
    {RenderState::StencilWriteMask, 5, 0x80, K::Value, 0xFFFFFFFF},
    {RenderState::TwoSidedStencilMode, 6, 0x100, K::Bool, 0},
    {RenderState::CcwStencilFail, 6, 0x200, K::Value, v::kStencilKeep},
    {RenderState::CcwStencilZFail, 6, 0x400, K::Value, v::kStencilKeep},
    {RenderState::CcwStencilPass, 6, 0x800, K::Value, v::kStencilKeep},
    {RenderState::CcwStencilFunc, 6, 0x1000, K::Value, v::kCmpAlways},
    {RenderState::FogEnable, 7, 0x1, K::Bool, 0},
    {RenderState::FogColor, 7, 0x4, K::Color, 0},
    {RenderState::FogVertexMode, 7, 0x10, K::Value, 0},
    {RenderState::FogTableMode, 7, 0x8, K::Value, 0},
    {RenderState::RangeFogEnable, 7, 0x2, K::Bool, 0},
    {RenderState::FogStart, 7, 0x20, K::Float, F(0.0f)},
    {RenderState::FogEnd, 7, 0x40, K::Float, F(1.0f)},
    {RenderState::FogDensity, 7, 0x80, K::Float, F(1.0f)},
    {RenderState::PointSpriteEnable, 8, 0x1, K::Bool, 0},
    {RenderState::PointSize, 8, 0x2, K::Value, F(64.0f)},
    {RenderState::PointSizeMin, 8, 0x4, K::Value, F(1.0f)},
    {RenderState::PointSizeMax, 8, 0x8, K::Value, F(64.0f)},
    {RenderState::MultisampleAntialias, 9, 0x1, K::Bool, 1},
    {RenderState::MultisampleMask, 9, 0x2, K::Value, 0xFFFFFFFF},
    {RenderState::ScissorTestEnable, 9, 0x4, K::Bool, 0},
    {RenderState::SlopeScaleDepthBias, 9, 0x8, K::Value, F(0.0f)},
    {Wrap(0), 10, 0x1, K::Value, 0},
    {Wrap(1), 10, 0x2, K::Value, 0},
    {Wrap(2), 10, 0x4, K::Value, 0},
    {Wrap(3), 10, 0x8, K::Value, 0},
    {Wrap(4), 10, 0x10, K::Value, 0},
    {Wrap(5), 10, 0x20, K::Value, 0},
    {Wrap(6), 10, 0x40, K::Value, 0},
    {Wrap(7), 10, 0x80, K::Value, 0},
    {Wrap(8), 11, 0x1, K::Value, 0},
    {Wrap(9), 11, 0x2, K::Value, 0},
    {Wrap(10), 11, 0x4, K::Value, 0},
    {Wrap(11), 11, 0x8, K::Value, 0},
    {Wrap(12), 11, 0x10, K::Value, 0},
    {Wrap(13), 11, 0x20, K::Value, 0},
    {Wrap(14), 11, 0x40, K::Value, 0},
    {Wrap(15), 11, 0x80, K::Value, 0},
};

int GraphicsDevice::RenderStateIndex(RenderState state) {
    // The table is small and the lookup runs a few times per pass.
    static const auto table = [] {
        // A bare array cannot be returned by value from the lambda, so a struct carries it.
        struct Map {
            int8_t index[256];
        } m;
        // Filling with 0xFF bytes makes each int8_t read as -1, the answer for a state that has no
        // row.
        std::memset(m.index, -1, sizeof m.index);
        // State numbers must stay below 256 to fit the map, and row numbers below 128 to fit
        // int8_t; the last row here is 61.
        for (int i = 0; i < kRenderStateCount; ++i) m.index[uint32_t(kRenderStates[i].state)] = int8_t(i);
        return m;
    }();
    uint32_t s = uint32_t(state);
    return s < 256 ? table.index[s] : -1;
}

// Sends nothing; both copies start from the same defaults. Until a forced ApplyStates has run, the
// applied copy is an assumption about the device: writing a default value before that counts as no
// change.
GraphicsDevice::GraphicsDevice() {
    for (int i = 0; i < kRenderStateCount; ++i)
        desiredStates_.values[i] = appliedStates_.values[i] = kRenderStates[i].defaultValue;
    for (SamplerStateBlock& s : samplers_) {
        std::memcpy(s.desired, kSamplerDefaults, sizeof s.desired);
        std::memcpy(s.applied, kSamplerDefaults, sizeof s.applied);
        s.dirty = 0;
    }
}

// Calls into the resources still registered, so those must be alive when the device object is
// destroyed.
GraphicsDevice::~GraphicsDevice() { OnLostDevice(); }

// Works without a device, since the value just waits in the desired block. A state with no row is
// dropped silently.
void GraphicsDevice::SetRenderState(RenderState state, uint32_t value) {
    int i = RenderStateIndex(state);
    if (i < 0) return;
    // Reduces flags to 0 or 1, so that writing 5 over an applied 1 is not taken for a change.
    if (kRenderStates[i].kind == StateKind::Bool) value = value ? 1 : 0;
    desiredStates_.values[i] = value;
    dirty_[kRenderStates[i].group] |= kRenderStates[i].bit;
}

void GraphicsDevice::SetRenderStateFloat(RenderState state, float value) {
    SetRenderState(state, std::bit_cast<uint32_t>(value));
}

// Reads the desired value, which the device may not have received yet. A 0 can also mean that the
// state is not cached.
uint32_t GraphicsDevice::GetRenderState(RenderState state) const {
    int i = RenderStateIndex(state);
    return i < 0 ? 0 : desiredStates_.values[i];
}

void GraphicsDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
    // Sampler states count from 1, slots from 0: state 8 becomes slot 7 and dirty bit 0x80. State
    // 0 wraps to the largest uint32_t and fails the range check below.
    uint32_t i = uint32_t(state) - 1;
    if (stage >= kStageCount || i >= kSamplerStateCount) return;
    samplers_[stage].desired[i] = value;
    samplers_[stage].dirty |= 1u << i;
}

void GraphicsDevice::SetSamplerStateFloat(uint32_t stage, SamplerState state, float value) {
    SetSamplerState(stage, state, std::bit_cast<uint32_t>(value));
}

uint32_t GraphicsDevice::GetSamplerState(uint32_t stage, SamplerState state) const {
    uint32_t i = uint32_t(state) - 1;
    if (stage >= kStageCount || i >= kSamplerStateCount) return 0;
    return samplers_[stage].desired[i];
}

// Needs no dirty bit, because ApplyStates compares the pointers of all stages each time. The
// pointer is not owned; EraseResource clears it when the texture is unregistered.
void GraphicsDevice::SetTexture(uint32_t stage, Texture2D* texture) {
    if (stage < kStageCount) desiredBindings_.textures[stage] = texture;
}

// The flag alone decides the send: setting an identical viewport again still causes one device
// call at the next ApplyStates.
void GraphicsDevice::SetViewport(const Viewport& viewport) {
    desiredBindings_.viewport = viewport;
    bindingDirty_ |= kViewportDirty;
}

void GraphicsDevice::SetScissorRect(const ScissorRect& rect) {
    desiredBindings_.scissor = rect;
    bindingDirty_ |= kScissorDirty;
}

// Ignores dirty bits and leaves appliedStates_ alone; a forced ApplyStates updates that copy right
// after calling this.
void GraphicsDevice::ResetStates() {
    if (!device_) return;
    device_->SetVertexShaderNone();
    for (int i = 0; i < kRenderStateCount; ++i)
        device_->SetRenderState(kRenderStates[i].state, desiredStates_.values[i]);
}

// Without a device it returns false before touching anything, so pending writes and flags are kept
// for a later call. With force, states, samplers, textures and targets are sent even if they match
// the applied copy.
bool GraphicsDevice::ApplyStates(bool force) {
    platform::gfx::Device* d = device_;
    if (!d) return false;
    if (force) {
        ResetStates();
        for (uint32_t stage = 0; stage < kStageCount; ++stage)
            for (uint32_t i = 0; i < kSamplerStateCount; ++i)
                d->SetSamplerState(stage, SamplerState(i + 1), samplers_[stage].desired[i]);
        // What was sent is now what the device holds; stale applied copies
        // would hide a later write of the same value.
        appliedStates_ = desiredStates_;
        for (SamplerStateBlock& s : samplers_) {
            std::memcpy(s.applied, s.desired, sizeof s.applied);
            s.dirty = 0;
        }
    } else {
        for (int i = 0; i < kRenderStateCount; ++i) {
            const RenderStateInfo& info = kRenderStates[i];
            // A set bit says only that the state was written, not that it differs. Changing
            // CullMode and putting it back before the next call sends nothing, thanks to the
            // comparison below.
            if (!(dirty_[info.group] & info.bit)) continue;
            uint32_t want = desiredStates_.values[i];
            uint32_t have = appliedStates_.values[i];
            // Comparing as floats treats 0.0 and -0.0 as equal although their bits differ, so that
            // change is not sent. A NaN never equals itself and would be sent again.
            bool same =
                info.kind == StateKind::Float ? std::bit_cast<float>(want) == std::bit_cast<float>(have) : want == have;
            if (same) continue;
            appliedStates_.values[i] = want;
            d->SetRenderState(info.state, want);
        }
        for (uint32_t stage = 0; stage < kStageCount; ++stage) {
            SamplerStateBlock& s = samplers_[stage];
            if (!s.dirty) continue;
            for (uint32_t i = 0; i < kSamplerStateCount; ++i) {
                if (!(s.dirty & (1u << i))) continue;
                bool same = int(i) == kLodBiasIndex
                                ? std::bit_cast<float>(s.desired[i]) == std::bit_cast<float>(s.applied[i])
                                : s.desired[i] == s.applied[i];
                if (same) continue;
                s.applied[i] = s.desired[i];
                d->SetSamplerState(stage, SamplerState(i + 1), s.desired[i]);
            }
            s.dirty = 0;
        }
    }

    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        Texture2D* t = desiredBindings_.textures[stage];
        // Compares Texture2D addresses, not the base textures behind them. A base texture
        // re-created inside the same object therefore reaches the device through a forced call,
        // such as the one ending OnResetDevice.
        if (t != appliedBindings_.textures[stage] || force) {
            appliedBindings_.textures[stage] = t;
            d->SetTexture(stage, t ? t->GetBaseTexture() : nullptr);
        }
    }
    if (desiredBindings_.streamSource != appliedBindings_.streamSource || force) {
        appliedBindings_.streamSource = desiredBindings_.streamSource;
        d->SetStreamSourceNone();
    }
    if (desiredBindings_.indexBuffer != appliedBindings_.indexBuffer || force) {
        appliedBindings_.indexBuffer = desiredBindings_.indexBuffer;
        d->SetIndicesNone();
    }
    if (desiredBindings_.renderTarget != appliedBindings_.renderTarget || force) {
        RenderTarget2D* rt = desiredBindings_.renderTarget;
        appliedBindings_.renderTarget = rt;
        platform::gfx::Surface* surface = nullptr;
        if (rt && rt->GetTexture() && rt->GetTexture()->GetBaseTexture())
            surface = rt->GetTexture()->GetBaseTexture()->GetSurfaceLevel0();
        // A null target, or one whose texture has no base texture, falls back to the back buffer.
        // That pointer is null until OnResetDevice has fetched it.
        d->SetRenderTarget(surface ? surface : backBuffer_);
    }
    if (desiredBindings_.depthStencil != appliedBindings_.depthStencil || force) {
        DepthStencilBuffer* ds = desiredBindings_.depthStencil;
        appliedBindings_.depthStencil = ds;
        platform::gfx::Surface* surface = ds ? ds->GetSurface() : nullptr;
        d->SetDepthStencilSurface(surface ? surface : deviceDepth_);
    }
    // Here force plays no part, which is why OnResetDevice raises the viewport flag itself.
    if (bindingDirty_ & kViewportDirty) {
        appliedBindings_.viewport = desiredBindings_.viewport;
        d->SetViewport(desiredBindings_.viewport);
    }
    if (bindingDirty_ & kScissorDirty) {
        appliedBindings_.scissor = desiredBindings_.scissor;
        d->SetScissorRect(desiredBindings_.scissor);
    }
    bindingDirty_ = 0;
    return true;
}

// Drops the surface pointers but keeps the desired states, so they can be sent again after the
// reset. The loop walks the live set, so a resource must not unregister itself from its
// OnLostDevice.
bool GraphicsDevice::OnLostDevice() {
    backBuffer_ = nullptr;
    deviceDepth_ = nullptr;
    for (GraphicsResource* r : resources_) r->OnLostDevice();
    return true;
}

bool GraphicsDevice::OnResetDevice() {
    backBuffer_ = nullptr;
    deviceDepth_ = nullptr;
    if (device_) {
        // The surfaces, display mode and viewport are read after this call so that they describe
        // the reset device. The viewport read back replaces the one the caller had set.
        device_->Reset();
        backBuffer_ = device_->GetBackBuffer();
        deviceDepth_ = device_->GetDepthStencilSurface();
        platform::gfx::DisplayMode mode;
        if (device_->GetDisplayMode(&mode)) displayMode_ = mode;
        desiredBindings_.viewport = device_->GetViewport();
        bindingDirty_ |= kViewportDirty;
    }
    // A copy: a resource may make or drop others while it is re-created.
    std::set<GraphicsResource*> resources = resources_;
    // The copy may hold pointers to resources erased by an earlier handler; the lookup skips them
    // without dereferencing. Resources registered during the loop are not visited.
    for (GraphicsResource* r : resources)
        if (resources_.count(r)) r->OnResetDevice();
    // Must follow the loop, because it reads the base textures and surfaces that the resources
    // have just re-created. Without a device it does nothing.
    ApplyStates(true);
    return true;
}

bool GraphicsDevice::DrawUserLineList(const platform::gfx::LineVertex* vertices, uint32_t lineCount) {
    if (!device_) return false;
    // Brings the device up to date first, so the lines are drawn with everything set since the
    // last draw.
    ApplyStates(false);
    return device_->DrawLineList(lineCount, vertices);
}

void GraphicsDevice::EraseResource(GraphicsResource* resource) {
    resources_.erase(resource);
    ForgetBindings(resource);
}

void GraphicsDevice::ForgetBindings(const GraphicsResource* resource) {
    // A binding compared by address would take a new resource at the same
    // address for the dead one: every binding of it goes.
    for (BindingBlock* b : {&desiredBindings_, &appliedBindings_}) {
        // Taken by reference so that the null lands in the block. The loop runs on after a match
        // because one texture may be bound to several stages.
        for (Texture2D*& t : b->textures)
            if (static_cast<const GraphicsResource*>(t) == resource) t = nullptr;
        if (b->renderTarget && static_cast<const GraphicsResource*>(b->renderTarget) == resource)
            b->renderTarget = nullptr;
        if (b->depthStencil && static_cast<const GraphicsResource*>(b->depthStencil) == resource)
            b->depthStencil = nullptr;
    }
}

}  // namespace qor::graphics
