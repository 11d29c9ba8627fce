#pragma once
#include <cstdint>
#include <string>

namespace qor::graphics {

class GraphicsDevice;

// An object that owns a device object which is lost with the device: it
// releases it on loss and makes it again on reset. Registered with its
// device from construction to destruction.
class GraphicsResource {
public:
    explicit GraphicsResource(GraphicsDevice* device);
    virtual ~GraphicsResource();
    GraphicsResource(const GraphicsResource&) = delete;
    GraphicsResource& operator=(const GraphicsResource&) = delete;

    virtual bool OnResetDevice() { return true; }
    virtual bool OnLostDevice() { return true; }

    // Drops one reference; the object is destroyed at 0. Returns the new count.
    int32_t Release();
    GraphicsDevice* GetGraphicsDevice() const { return device_; }

private:
    GraphicsDevice* device_;
    std::u16string name_;
    int32_t refCount_ = 1;
};

// Releases the resource in the slot, if any, and empties the slot.
template <class T>
void ReleaseResource(T*& slot) {
    if (slot) {
        slot->Release();
        slot = nullptr;
    }
}

}  // namespace qor::graphics
