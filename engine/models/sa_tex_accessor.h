#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "engine/models/sa_model.h"

namespace qor::sa {

// The application's texture accessor: answers with textures that are already
// loaded (it loads nothing), so a model's archive of textures must be loaded
// before SetData. The lookup is bound to the content manager's texture index.
class SATexAccessor : public ITextureAccessor {
public:
    using Lookup = std::function<std::shared_ptr<graphics::Texture2D>(const char* name)>;

    SATexAccessor() = default;
    explicit SATexAccessor(Lookup lookup) : lookup_(std::move(lookup)) {}
    void SetLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    std::shared_ptr<graphics::Texture2D> GetTexture(const char* name) override {
        return lookup_ && name ? lookup_(name) : nullptr;
    }

private:
    Lookup lookup_;
};

}  // namespace qor::sa
