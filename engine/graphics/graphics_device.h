#pragma once
#include <cstdint>
#include <set>

#include "platform/gfx/device.h"

namespace qor::graphics {

class GraphicsResource;
class Texture2D;
class RenderTarget2D;
class DepthStencilBuffer;

using platform::gfx::RenderState;
using platform::gfx::SamplerState;
using Viewport = platform::gfx::Viewport;
using ScissorRect = platform::gfx::ScissorRect;

// The cache of device state: callers write what they want, ApplyStates sends
// only what was written and differs from what was last sent.
class GraphicsDevice {
public:
    enum class StateKind : uint8_t { Value, Bool, Float, Color };
    struct RenderStateInfo {
        RenderState state;
        uint8_t group;
        uint32_t bit;
        StateKind kind;
        uint32_t defaultValue;  // float states hold their bits
    };
    static constexpr int kRenderStateCount = 62;
    static constexpr int kGroupCount = 12;
    static constexpr int kStageCount = 8;
    static constexpr int kSamplerStateCount = 10;
    // The cached render states in block order, which is also the send order.
    static const RenderStateInfo kRenderStates[kRenderStateCount];

    struct RenderStateBlock {
        uint32_t values[kRenderStateCount];
    };
    struct SamplerStateBlock {
        uint32_t desired[kSamplerStateCount];
        uint32_t applied[kSamplerStateCount];
        uint32_t dirty;
    };
    struct BindingBlock {
        Texture2D* textures[kStageCount] = {};
        uint32_t streamSource = 0;
        uint32_t indexBuffer = 0;
        RenderTarget2D* renderTarget = nullptr;
        DepthStencilBuffer* depthStencil = nullptr;
        Viewport viewport{0, 0, 0, 0, 0.0f, 0.0f};
        ScissorRect scissor;
    };
    static constexpr uint32_t kViewportDirty = 0x1, kScissorDirty = 0x2;

    GraphicsDevice();
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The device the application made; null when there is none.
    void SetDevice(platform::gfx::Device* device) { device_ = device; }
    platform::gfx::Device* GetDevice() const { return device_; }

    void SetRenderState(RenderState state, uint32_t value);
    void SetRenderStateFloat(RenderState state, float value);
    uint32_t GetRenderState(RenderState state) const;
    void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value);
    void SetSamplerStateFloat(uint32_t stage, SamplerState state, float value);
    uint32_t GetSamplerState(uint32_t stage, SamplerState state) const;

    bool SetTexture(Texture2D* texture) {
        SetTexture(0, texture);
        return true;
    }
    void SetTexture(uint32_t stage, Texture2D* texture);
    Texture2D* GetTexture(uint32_t stage) const {
        return stage < kStageCount ? desiredBindings_.textures[stage] : nullptr;
    }
    // Null selects the back buffer / the device's own depth surface.
    void SetRenderTarget(RenderTarget2D* target) { desiredBindings_.renderTarget = target; }
    void SetDepthStencilBuffer(DepthStencilBuffer* buffer) { desiredBindings_.depthStencil = buffer; }
    RenderTarget2D* GetRenderTarget() const { return desiredBindings_.renderTarget; }
    DepthStencilBuffer* GetDepthStencilBuffer() const { return desiredBindings_.depthStencil; }
    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return desiredBindings_.viewport; }
    void SetScissorRect(const ScissorRect& rect);

    bool ApplyStates(bool force = false);
    // Sends every render state of the desired block.
    void ResetStates();
    bool OnLostDevice();
    bool OnResetDevice();
    bool DrawUserLineList(const platform::gfx::LineVertex* vertices, uint32_t lineCount);

    const platform::gfx::DisplayMode& GetDisplayMode() const { return displayMode_; }
    const RenderStateBlock& GetAppliedRenderStates() const { return appliedStates_; }
    const BindingBlock& GetAppliedBindings() const { return appliedBindings_; }

    // The resource registry.
    void InsertResource(GraphicsResource* resource) { resources_.insert(resource); }
    void EraseResource(GraphicsResource* resource);
    const std::set<GraphicsResource*>& GetResources() const { return resources_; }

    // Index of a state in the block, -1 for a state that is not cached.
    static int RenderStateIndex(RenderState state);

private:
    void ForgetBindings(const GraphicsResource* resource);

    platform::gfx::Device* device_ = nullptr;
    RenderStateBlock desiredStates_;
    RenderStateBlock appliedStates_;
    uint32_t dirty_[kGroupCount] = {};
    SamplerStateBlock samplers_[kStageCount];
    platform::gfx::DisplayMode displayMode_;
    BindingBlock desiredBindings_;
    BindingBlock appliedBindings_;
    uint32_t bindingDirty_ = 0;
    std::set<GraphicsResource*> resources_;
    platform::gfx::Surface* backBuffer_ = nullptr;
    platform::gfx::Surface* deviceDepth_ = nullptr;
};

}  // namespace qor::graphics
