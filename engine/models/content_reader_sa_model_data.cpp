/*
 * Turns the bytes of a content entry into a model: Read calls ReadModel, which parses them through
 * SAModelData::Load, and on failure passes the reason to Refuse and returns null.
 */
#include "engine/models/content_reader_sa_model_data.h"

#include "engine/content/bin_data.h"

namespace qor::content {

std::shared_ptr<sa::SAModelData> ContentReaderSAModelData::ReadModel(std::shared_ptr<BinData> bytes,
                                                                     std::string* why) const {
    auto model = std::make_shared<sa::SAModelData>();
    if (!model->Load(std::move(bytes), why)) return nullptr;
    return model;
}

std::shared_ptr<void> ContentReaderSAModelData::Read(const char*, std::shared_ptr<BinData> bytes) {
    std::string why;
    auto model = ReadModel(std::move(bytes), &why);
    if (!model) Refuse(std::move(why));
    return model;
}

}  // namespace qor::content
