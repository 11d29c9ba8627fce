#pragma once
#include "engine/content/content_type.h"
#include <memory>
#include <string>

#include "engine/models/sa_model_data.h"

namespace qor {
class BinData;
}

namespace qor::content {

// Turns a loaded ".sab" entry into model data; content type 4.
class ContentReaderSAModelData {
public:
    static constexpr int kContentType = 4;
    static constexpr const char* kExtension = ".sab";

    virtual ~ContentReaderSAModelData() = default;
    // Empty when the image does not parse: the entry then yields no content.
    virtual std::shared_ptr<sa::SAModelData> Read(const std::string& name, std::shared_ptr<BinData> data);
};

}  // namespace qor::content

template <>
struct qor::content::ContentTypeOf<qor::sa::SAModelData> {
    static constexpr int value = ContentType::kSAModelData;
};
