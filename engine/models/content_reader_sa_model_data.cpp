#include "engine/models/content_reader_sa_model_data.h"

#include "engine/content/bin_data.h"

namespace qor::content {

std::shared_ptr<sa::SAModelData> ContentReaderSAModelData::Read(const std::string&, std::shared_ptr<BinData> data) {
    auto model = std::make_shared<sa::SAModelData>();
    if (!model->Load(std::move(data))) return nullptr;
    return model;
}

}  // namespace qor::content
