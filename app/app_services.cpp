#include "app/app_services.h"

#include <map>

#include "app/app_game.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"

namespace app {

namespace {

std::map<const AppGame*, qor::content::ContentManager*>& StandIns() {
    static std::map<const AppGame*, qor::content::ContentManager*> standIns;
    return standIns;
}

}  // namespace

qor::content::ContentManager* GetContentManager(const AppGame* game) {
    if (!game) return nullptr;
    if (!StandIns().empty()) {
        auto it = StandIns().find(game);
        if (it != StandIns().end()) return it->second;
    }
    return game->GetContentManager();
}

qor::graphics::SpriteBatch* GetSpriteBatch(const AppGame* game) { return game ? game->GetSpriteBatch() : nullptr; }

SoundManager* GetSoundManager(const AppGame* game) { return game ? game->GetSoundManager() : nullptr; }

std::shared_ptr<qor::graphics::Texture2D> GetTexture(const AppGame* game, const std::string& name) {
    auto* content = GetContentManager(game);
    if (!content) return nullptr;
    return std::static_pointer_cast<qor::graphics::Texture2D>(
        content->Find(qor::content::ContentType::kTexture2D, name));
}

std::shared_ptr<qor::graphics::SpriteFont> GetSpriteFont(const AppGame* game, const std::string& name) {
    auto* content = GetContentManager(game);
    if (!content) return nullptr;
    return std::static_pointer_cast<qor::graphics::SpriteFont>(
        content->Find(qor::content::ContentType::kSpriteFont, name));
}

void SetContentManager(const AppGame* game, qor::content::ContentManager* content) {
    if (!game) return;
    if (content)
        StandIns()[game] = content;
    else
        StandIns().erase(game);
}

}  // namespace app
