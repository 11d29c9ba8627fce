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

// The engine services the scenes and the stage reach through their AppGame.
// One place to look them up, so that tasks do not care who created them;
// each is null when absent, and every caller copes with that.
qor::content::ContentManager* GetContentManager(const AppGame* game);
qor::graphics::SpriteBatch* GetSpriteBatch(const AppGame* game);
SoundManager* GetSoundManager(const AppGame* game);

// Loaded textures and fonts by entry name; empty when not loaded.
std::shared_ptr<qor::graphics::Texture2D> GetTexture(const AppGame* game, const std::string& name);
std::shared_ptr<qor::graphics::SpriteFont> GetSpriteFont(const AppGame* game, const std::string& name);

// Whoever creates the content manager or the sprite batch of a game makes
// them known here (null to forget them).
void SetContentManager(const AppGame* game, qor::content::ContentManager* content);
void SetSpriteBatch(const AppGame* game, qor::graphics::SpriteBatch* batch);

}  // namespace app
