#include "app/app_content.h"

#include <string>
#include <utility>

#include "app/sound_content.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/graphics/content_readers.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "game/stage_data.h"

namespace {

// Each format's reader returns its own typed object; the manager files them
// all as shared_ptr<void> by type id.
template <class Reader>
class ReaderAdapter : public qor::content::IContentReader {
public:
    explicit ReaderAdapter(Reader reader) : reader_(std::move(reader)) {}
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        return reader_.Read(name ? name : "", std::move(bytes));
    }

private:
    Reader reader_;
};

template <class Reader, size_t N>
void Register(qor::content::ContentManager& content, int type, const char* const (&extensions)[N], Reader reader) {
    content.RegisterReader(type, static_cast<int>(N), extensions,
                           std::make_shared<ReaderAdapter<Reader>>(std::move(reader)));
}

}  // namespace

void RegisterContentReaders(qor::content::ContentManager& content, qor::graphics::GraphicsDevice* device,
                            SoundManager* sound) {
    using namespace qor::content;
    RegisterCoreReaders(content);
    Register(content, ContentType::kTexture2D, qor::graphics::TextureReader::kExtensions,
             qor::graphics::TextureReader(device));
    Register(content, ContentType::kSpriteFont, qor::graphics::FontReader::kExtensions,
             qor::graphics::FontReader(device));
    static const char* const kModel[] = {qor::content::ContentReaderSAModelData::kExtension};
    Register(content, ContentType::kSAModelData, kModel, qor::content::ContentReaderSAModelData());
    static const char* const kWave[] = {".wav"};
    static const char* const kOgg[] = {".ogg"};
    static const char* const kStage[] = {".bstg"};
    Register(content, ContentType::kSEData, kWave, ContentReaderSEData(sound));
    Register(content, ContentType::kBGMData, kOgg, ContentReaderBGMData(sound));
    Register(content, ContentType::kStageData, kStage, game::ContentReaderStageData());
}
