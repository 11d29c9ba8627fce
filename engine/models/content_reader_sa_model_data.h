#pragma once
#include <memory>
#include <string>

#include "engine/content/content_reader.h"
#include "engine/content/content_type.h"
#include "engine/models/sa_model_data.h"

namespace qor::content {

// Type 4: ".sab" entries become model data; empty when the image does not
// parse, so the entry yields no content.
class ContentReaderSAModelData : public IContentReader {
public:
    static constexpr int kTypeId = ContentType::kSAModelData;
    static constexpr const char* kExtensions[] = {".sab"};

    std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) override;
    std::shared_ptr<sa::SAModelData> ReadModel(std::shared_ptr<BinData> bytes, std::string* why = nullptr) const;
};

}  // namespace qor::content

template <>
struct qor::content::ContentTypeOf<qor::sa::SAModelData> {
    static constexpr int value = ContentType::kSAModelData;
};
