/*
 * Pairs the content readers with what they build on: the graphics device for textures and fonts,
 * the sound manager for effects and music. The readers receive plain pointers, so both objects
 * must outlive the content manager.
 */
#include "app/app_content.h"

#include "app/sound_content.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/graphics/content_readers.h"
#include "engine/models/content_reader_sa_model_data.h"

void RegisterContentReaders(qor::content::ContentManager& content, qor::graphics::GraphicsDevice* device,
                            SoundManager* sound) {
    using namespace qor::content;
    RegisterCoreReaders(content);
    content.RegisterReader<ContentReaderTexture2D>(device);
    content.RegisterReader<ContentReaderSpriteFont>(device);
    content.RegisterReader<ContentReaderSAModelData>();
    content.RegisterReader<ContentReaderSEData>(sound);
    content.RegisterReader<ContentReaderBGMData>(sound);
}
