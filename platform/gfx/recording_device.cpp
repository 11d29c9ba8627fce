/*
 * Implements the device by logging calls and keeping the state they leave behind. Most setters
 * append a Call, fill in its fields and then update the held value, so a test can check either the
 * sequence or the outcome. Textures and surfaces are plain size-and-format objects with no pixels.
 * When one dies it calls Forget, which clears it from the bindings, so held pointers do not
 * dangle. Stages of 8 and up are logged but not held.
 */
#include "platform/gfx/recording_device.h"

#include "platform/gfx/default_states.h"
#include "platform/image/image.h"

namespace platform::gfx {

// A null device marks the back buffer and own depth buffer, which the device itself owns; they die
// with it and must not call back into it. Surfaces handed to callers carry the device and report
// their death.
class RecordingDevice::RecSurface : public Surface {
public:
    RecSurface(RecordingDevice* device, uint32_t w, uint32_t h, Format f) : device_(device), w_(w), h_(h), f_(f) {}
    ~RecSurface() override {
        if (device_) device_->Forget(this);
    }
    uint32_t Width() const override { return w_; }
    uint32_t Height() const override { return h_; }
    Format GetFormat() const override { return f_; }
    void Resize(uint32_t w, uint32_t h) {
        w_ = w;
        h_ = h;
    }

private:
    RecordingDevice* device_;
    uint32_t w_, h_;
    Format f_;
};

class RecordingDevice::RecTexture : public Texture {
public:
    RecTexture(RecordingDevice* device, uint32_t w, uint32_t h, Format f, bool target)
        : device_(device), w_(w), h_(h), f_(f) {
        if (target) surface_ = std::make_unique<RecSurface>(device, w, h, f);
    }
    ~RecTexture() override {
        // Drops the level 0 surface first, so a render target binding to it is cleared before the
        // texture's own bindings are.
        surface_.reset();
        device_->Forget(this);
    }
    uint32_t Width() const override { return w_; }
    uint32_t Height() const override { return h_; }
    Format GetFormat() const override { return f_; }
    Surface* GetSurfaceLevel0() override { return surface_.get(); }

private:
    RecordingDevice* device_;
    uint32_t w_, h_;
    Format f_;
    std::unique_ptr<Surface> surface_;
};

// Starts with both own surfaces bound and the viewport covering the back buffer. Stage states get
// their defaults, while render and sampler states start empty and read as 0.
RecordingDevice::RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight) {
    backBuffer_ = std::make_unique<RecSurface>(nullptr, backBufferWidth, backBufferHeight, Format::X8R8G8B8);
    ownDepth_ = std::make_unique<RecSurface>(nullptr, backBufferWidth, backBufferHeight, Format::D24S8);
    renderTarget_ = backBuffer_.get();
    depthStencil_ = ownDepth_.get();
    viewport_ = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    SetDefaultStageStates(stageStates_);
}

RecordingDevice::~RecordingDevice() = default;

// Returns copies, vertices and indices included, so the result stays good after ClearCalls or
// further logging.
std::vector<RecordingDevice::Call> RecordingDevice::CallsOf(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// The reference holds until the next Log, because push_back may move the whole vector. Callers
// therefore finish filling one call before anything else is logged.
RecordingDevice::Call& RecordingDevice::Log(Kind kind) {
    Call c;
    c.kind = kind;
    calls_.push_back(std::move(c));
    return calls_.back();
}

// A state that was never set reads 0, the same as one set to 0; the log tells them apart.
uint32_t RecordingDevice::RenderStateValue(RenderState state) const {
    auto it = renderStates_.find(uint32_t(state));
    return it == renderStates_.end() ? 0 : it->second;
}

uint32_t RecordingDevice::SamplerStateValue(uint32_t stage, SamplerState state) const {
    if (stage >= 8) return 0;
    auto it = samplerStates_[stage].find(uint32_t(state));
    return it == samplerStates_[stage].end() ? 0 : it->second;
}

void RecordingDevice::SetRenderState(RenderState state, uint32_t v) {
    Call& c = Log(Kind::SetRenderState);
    c.state = uint32_t(state);
    c.value = v;
    renderStates_[uint32_t(state)] = v;
}

void RecordingDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t v) {
    Call& c = Log(Kind::SetSamplerState);
    c.stage = stage;
    c.state = uint32_t(state);
    c.value = v;
    if (stage < 8) samplerStates_[stage][uint32_t(state)] = v;
}

void RecordingDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t v) {
    Call& c = Log(Kind::SetTextureStageState);
    c.stage = stage;
    c.state = uint32_t(state);
    c.value = v;
    // Both bounds match the array: stages 0..7 and state numbers 0..6. Anything else is logged
    // without being stored.
    if (stage < 8 && uint32_t(state) < 7) stageStates_[stage][uint32_t(state)] = v;
}

uint32_t RecordingDevice::GetTextureStageState(uint32_t stage, TextureStageState state) const {
    if (stage >= 8 || uint32_t(state) >= 7) return 0;
    return stageStates_[stage][uint32_t(state)];
}

std::unique_ptr<Texture> RecordingDevice::CreateTextureFromMemory(const uint8_t* data, size_t size) {
    // Logged before any check, so a failed creation still shows up, with a null object. Building
    // the texture logs nothing, which keeps `c` valid until its object is filled in.
    Call& c = Log(Kind::CreateTexture);
    image::Image img;
    if (creationFails_ || !image::DecodeTexture(data, size, &img)) return nullptr;
    auto t = std::make_unique<RecTexture>(this, img.width, img.height, Format::A8R8G8B8, false);
    c.object = t.get();
    return t;
}

std::unique_ptr<Texture> RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t usage,
                                                        Format format) {
    Call& c = Log(Kind::CreateTexture);
    c.value = usage;
    if (creationFails_ || width == 0 || height == 0) return nullptr;
    // Without the render target bit the texture gets no surface, and GetSurfaceLevel0 returns
    // null.
    auto t = std::make_unique<RecTexture>(this, width, height, format, (usage & kUsageRenderTarget) != 0);
    c.object = t.get();
    return t;
}

std::unique_ptr<Surface> RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) {
    Call& c = Log(Kind::CreateDepthStencilSurface);
    if (creationFails_ || width == 0 || height == 0) return nullptr;
    auto s = std::make_unique<RecSurface>(this, width, height, format);
    c.object = s.get();
    return s;
}

void RecordingDevice::SetTexture(uint32_t stage, Texture* texture) {
    Call& c = Log(Kind::SetTexture);
    c.stage = stage;
    c.object = texture;
    if (stage < 8) textures_[stage] = texture;
}

// Resizes in place, so pointers from GetBackBuffer stay good. Nothing is logged, and the viewport
// keeps its old size until Reset or SetRenderTarget recomputes it.
void RecordingDevice::ResizeBackBuffer(uint32_t width, uint32_t height) {
    backBuffer_->Resize(width, height);
    ownDepth_->Resize(width, height);
}

Surface* RecordingDevice::GetBackBuffer() { return backBuffer_.get(); }
Surface* RecordingDevice::GetDepthStencilSurface() { return ownDepth_.get(); }

bool RecordingDevice::GetDisplayMode(DisplayMode* mode) {
    if (!mode) return false;
    *mode = {backBuffer_->Width(), backBuffer_->Height(), 60, Format::X8R8G8B8};
    return true;
}

// Rebinds the own surfaces and restores the full viewport. Textures and the other held states stay
// as they were, and no call is logged.
void RecordingDevice::Reset() {
    renderTarget_ = backBuffer_.get();
    depthStencil_ = ownDepth_.get();
    viewport_ = {0, 0, renderTarget_->Width(), renderTarget_->Height(), 0.0f, 1.0f};
}

void RecordingDevice::SetRenderTarget(Surface* surface) {
    Call& c = Log(Kind::SetRenderTarget);
    c.object = surface;
    // Null selects the back buffer, though the log keeps the null as passed.
    renderTarget_ = surface ? surface : backBuffer_.get();
    // Every target change resets the viewport, so a custom one must be set afterwards. A 256 x 128
    // target gives {0, 0, 256, 128, 0, 1}.
    viewport_ = {0, 0, renderTarget_->Width(), renderTarget_->Height(), 0.0f, 1.0f};
}

void RecordingDevice::SetDepthStencilSurface(Surface* surface) {
    Call& c = Log(Kind::SetDepthStencilSurface);
    c.object = surface;
    // Unlike the render target, null stays null here: no depth buffer is bound.
    depthStencil_ = surface;
}

void RecordingDevice::SetViewport(const Viewport& viewport) {
    Call& c = Log(Kind::SetViewport);
    c.viewport = viewport;
    viewport_ = viewport;
}

void RecordingDevice::SetScissorRect(const ScissorRect& rect) {
    Call& c = Log(Kind::SetScissorRect);
    c.scissor = rect;
}

void RecordingDevice::SetVertexShaderNone() { Log(Kind::SetVertexShaderNone); }

void RecordingDevice::SetFvf(uint32_t fvf) { Log(Kind::SetFvf).value = fvf; }
void RecordingDevice::SetStreamSourceNone() { Log(Kind::SetStreamSourceNone); }
void RecordingDevice::SetIndicesNone() { Log(Kind::SetIndicesNone); }

bool RecordingDevice::BeginScene() {
    Log(Kind::BeginScene);
    return true;
}

bool RecordingDevice::EndScene() {
    Log(Kind::EndScene);
    return true;
}

bool RecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    Call& c = Log(Kind::Clear);
    // Clear borrows general fields: `state` holds the flags, `value` the colour and `stage` the
    // stencil value.
    c.state = flags;
    c.value = color;
    c.z = z;
    c.stage = stencil;
    return true;
}

bool RecordingDevice::DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                              const uint16_t* indices, const TransformedVertex* vertices) {
    // Null arrays are refused before logging, so a rejected draw leaves no trace.
    if (!indices || !vertices) return false;
    Call& c = Log(Kind::DrawIndexedTriangleList);
    c.minIndex = minIndex;
    c.vertexCount = vertexCount;
    c.primitiveCount = triangleCount;
    // Copies three indices per triangle, so 4 triangles take 12. The caller may reuse its arrays
    // after the call.
    c.indices.assign(indices, indices + size_t(triangleCount) * 3);
    // Copying starts at vertices[0]; minIndex is recorded but does not shift the range.
    c.vertices.assign(vertices, vertices + vertexCount);
    return true;
}

bool RecordingDevice::DrawLineList(uint32_t lineCount, const LineVertex* vertices) {
    if (!vertices) return false;
    Call& c = Log(Kind::DrawLineList);
    c.primitiveCount = lineCount;
    // Two vertices per line: 5 lines copy 10.
    c.lines.assign(vertices, vertices + size_t(lineCount) * 2);
    return true;
}

// There are no pixels to read, so this fails and leaves the output vector untouched.
bool RecordingDevice::ReadPixels(Surface*, uint32_t, uint32_t, uint32_t, uint32_t, std::vector<uint8_t>*) {
    return false;
}

// Runs from destructors, so the address is compared and never dereferenced. A lost render target
// falls back to the back buffer, with the viewport unchanged; a lost depth surface leaves none
// bound. Logged calls keep the old address.
void RecordingDevice::Forget(const void* object) {
    for (Texture*& t : textures_)
        if (t == object) t = nullptr;
    if (renderTarget_ == object) renderTarget_ = backBuffer_.get();
    if (depthStencil_ == object) depthStencil_ = nullptr;
}

}  // namespace platform::gfx
