#include "app/app_services.h"

#include <map>

#include "app/sound_manager.h"
#include "engine/content/content_manager.h"

namespace app {

namespace {

struct Services {
    qor::content::ContentManager* content = nullptr;
    qor::graphics::SpriteBatch* batch = nullptr;
};

std::map<const AppGame*, Services>& Registry() {
    static std::map<const AppGame*, Services> registry;
    return registry;
}

const Services* Find(const AppGame* game) {
    auto it = Registry().find(game);
    return it == Registry().end() ? nullptr : &it->second;
}

void Forget(const AppGame* game) {
    auto it = Registry().find(game);
    if (it != Registry().end() && !it->second.content && !it->second.batch) Registry().erase(it);
}

}  // namespace

qor::content::ContentManager* GetContentManager(const AppGame* game) {
    const Services* s = game ? Find(game) : nullptr;
    return s ? s->content : nullptr;
}

qor::graphics::SpriteBatch* GetSpriteBatch(const AppGame* game) {
    const Services* s = game ? Find(game) : nullptr;
    return s ? s->batch : nullptr;
}

SoundManager* GetSoundManager(const AppGame* game) { return game ? SoundManager::ForGame(game) : nullptr; }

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
    Registry()[game].content = content;
    Forget(game);
}

void SetSpriteBatch(const AppGame* game, qor::graphics::SpriteBatch* batch) {
    if (!game) return;
    Registry()[game].batch = batch;
    Forget(game);
}

}  // namespace app
