#pragma once
#include <memory>
#include <string>

class AppGame;
class SoundManager;

namespace qor::content {
class ContentManager;
}
namespace qor::graphics {
class SpriteBatch;
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace app {

// The engine services the scenes and the stage reach through their AppGame;
// each is null when absent, and every caller copes with that.
qor::content::ContentManager* GetContentManager(const AppGame* game);
qor::graphics::SpriteBatch* GetSpriteBatch(const AppGame* game);
SoundManager* GetSoundManager(const AppGame* game);

// Loaded textures and fonts by entry name; empty when not loaded.
std::shared_ptr<qor::graphics::Texture2D> GetTexture(const AppGame* game, const std::string& name);
std::shared_ptr<qor::graphics::SpriteFont> GetSpriteFont(const AppGame* game, const std::string& name);
// The text of a key of the text table (text.tsv); null when there is none.
const char16_t* GetText(const AppGame* game, const char16_t* key);

}  // namespace app
