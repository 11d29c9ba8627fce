/*
 * Ties a resource's registration to its lifetime and lets the last Release delete it, so a counted
 * resource must be allocated with new.
 */
#include "engine/graphics/graphics_resource.h"

#include "engine/graphics/graphics_device.h"

namespace qor::graphics {

GraphicsResource::GraphicsResource(GraphicsDevice* device) : device_(device) {
    if (device_) device_->InsertResource(this);
}

GraphicsResource::~GraphicsResource() {
    if (device_) device_->EraseResource(this);
}

int32_t GraphicsResource::Release() {
    // The count is kept in a local because the member is gone after the delete.
    int32_t count = --refCount_;
    if (count <= 0) delete this;
    return count;
}

}  // namespace qor::graphics
