/*
 * Declares a device with two views of the same traffic: a log of calls in order, and the state now
 * held. Code under test drives it through the Device interface, and the test then reads Calls or
 * CallsOf for the sequence, or the value and Bound getters for the result. Creation can be made to
 * fail on demand, to exercise error paths.
 */
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

namespace platform::gfx {

// A device that draws nothing and writes down every call, with every vertex
// and index, so tests can see exactly what reached the device. Surfaces and
// textures it makes must die before it does.
class RecordingDevice : public Device {
public:
    // CreateTextureFromMemory and CreateTexture share the CreateTexture kind. Reset,
    // ResizeBackBuffer, ReadPixels and the getters have no kind, since they are not logged.
    enum class Kind {
        SetRenderState,
        SetSamplerState,
        SetTextureStageState,
        SetTexture,
        SetRenderTarget,
        SetDepthStencilSurface,
        SetViewport,
        SetScissorRect,
        SetVertexShaderNone,
        SetFvf,
        SetStreamSourceNone,
        SetIndicesNone,
        BeginScene,
        EndScene,
        Clear,
        DrawIndexedTriangleList,
        DrawLineList,
        CreateTexture,
        CreateDepthStencilSurface,
    };
    // One record serves every kind; fields a call does not use keep their defaults. `kind` has no
    // default and is filled in by Log.
    struct Call {
        Kind kind;
        uint32_t stage = 0;
        uint32_t state = 0;
        uint32_t value = 0;
        // The object passed in or created; null when null was passed or creation failed. It is not
        // owned and may outlast its object, so use it for comparing addresses.
        const void* object = nullptr;
        Viewport viewport;
        ScissorRect scissor;
        float z = 0.0f;
        // primitiveCount counts triangles or lines, depending on the kind.
        uint32_t minIndex = 0, vertexCount = 0, primitiveCount = 0;
        std::vector<uint16_t> indices;
        std::vector<TransformedVertex> vertices;
        std::vector<LineVertex> lines;
    };

    explicit RecordingDevice(uint32_t backBufferWidth = 640, uint32_t backBufferHeight = 480);
    ~RecordingDevice() override;

    // This is the live log: a later call may move its elements, so do not hold references into it
    // across device calls.
    const std::vector<Call>& Calls() const { return calls_; }
    // Empties the log but keeps the held state, so a test can do its setup, clear, and then see
    // just what follows.
    void ClearCalls() { calls_.clear(); }
    std::vector<Call> CallsOf(Kind kind) const;
    // Makes every later texture or surface creation fail (or succeed again).
    void SetCreationFails(bool fails) { creationFails_ = fails; }
    // The window's drawable changed: the back buffer and the device's own
    // depth buffer take the new size; the next Reset covers it.
    void ResizeBackBuffer(uint32_t width, uint32_t height);

    // What the device currently holds.
    uint32_t RenderStateValue(RenderState state) const;
    uint32_t SamplerStateValue(uint32_t stage, SamplerState state) const;
    Texture* BoundTexture(uint32_t stage) const { return stage < 8 ? textures_[stage] : nullptr; }
    Surface* BoundRenderTarget() const { return renderTarget_; }
    // Null after SetDepthStencilSurface(nullptr), or once the bound surface has died.
    Surface* BoundDepthStencil() const { return depthStencil_; }

    void SetRenderState(RenderState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const override;
    std::unique_ptr<Texture> CreateTextureFromMemory(const uint8_t* data, size_t size) override;
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t usage, Format format) override;
    std::unique_ptr<Surface> CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) override;
    void SetTexture(uint32_t stage, Texture* texture) override;
    Surface* GetBackBuffer() override;
    Surface* GetDepthStencilSurface() override;
    bool GetDisplayMode(DisplayMode* mode) override;
    void Reset() override;
    void SetRenderTarget(Surface* surface) override;
    void SetDepthStencilSurface(Surface* surface) override;
    void SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() const override { return viewport_; }
    void SetScissorRect(const ScissorRect& rect) override;
    void SetVertexShaderNone() override;
    void SetFvf(uint32_t fvf) override;
    void SetStreamSourceNone() override;
    void SetIndicesNone() override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    bool DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                 const uint16_t* indices, const TransformedVertex* vertices) override;
    bool DrawLineList(uint32_t lineCount, const LineVertex* vertices) override;
    bool ReadPixels(Surface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    std::vector<uint8_t>* rgba) override;

    // Called by the textures and surfaces this device made when they die.
    void Forget(const void* object);

private:
    class RecSurface;
    class RecTexture;

    Call& Log(Kind kind);

    std::vector<Call> calls_;
    bool creationFails_ = false;
    std::map<uint32_t, uint32_t> renderStates_;
    // One map per stage, keyed by state number; a missing key means the state was never set.
    std::map<uint32_t, uint32_t> samplerStates_[8];
    // Indexed by stage, then by state number. It has defaults from the constructor on, so unlike
    // the maps it needs no missing-key case.
    uint32_t stageStates_[8][7] = {};
    // Not owned. Forget nulls an entry when its texture dies, which is why textures need a living
    // device.
    Texture* textures_[8] = {};
    // Kept as RecSurface, not Surface, because ResizeBackBuffer needs Resize.
    std::unique_ptr<RecSurface> backBuffer_, ownDepth_;
    // Points at a caller's surface or at backBuffer_, and is not null once the constructor has
    // run; SetRenderTarget and Reset read its size without a check.
    Surface* renderTarget_ = nullptr;
    Surface* depthStencil_ = nullptr;
    Viewport viewport_;
};

}  // namespace platform::gfx
