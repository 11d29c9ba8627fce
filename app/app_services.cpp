/*
 * Gives scenes and tasks one null-tolerant way to an AppGame's services, loaded assets and texts.
 * A missing game or manager ends in null, so callers test one result and not the whole chain.
 */
#include "app/app_services.h"

#include "app/app_game.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"

namespace app {

qor::content::ContentManager* GetContentManager(const AppGame* game) {
    return game ? game->GetContentManager() : nullptr;
}

qor::graphics::SpriteBatch* GetSpriteBatch(const AppGame* game) { return game ? game->GetSpriteBatch() : nullptr; }

SoundManager* GetSoundManager(const AppGame* game) { return game ? game->GetSoundManager() : nullptr; }

std::shared_ptr<qor::graphics::Texture2D> GetTexture(const AppGame* game, const std::string& name) {
    auto* content = GetContentManager(game);
    if (!content) return nullptr;
    // The cast is unchecked; it is right because the lookup asks for the texture type. Keep the
    // two in step, here and for fonts below.
    return std::static_pointer_cast<qor::graphics::Texture2D>(
        content->Find(qor::content::ContentType::kTexture2D, name));
}

std::shared_ptr<qor::graphics::SpriteFont> GetSpriteFont(const AppGame* game, const std::string& name) {
    auto* content = GetContentManager(game);
    if (!content) return nullptr;
    return std::static_pointer_cast<qor::graphics::SpriteFont>(
        content->Find(qor::content::ContentType::kSpriteFont, name));
}

const char16_t* GetText(const AppGame* game, const char16_t* key) {
    // The table is absent before LoadContent and after UnloadContent.
    if (!game || !game->GetTextTable()) return nullptr;
    return game->GetTextTable()->GetString(key);
}

}  // namespace app
