#pragma once

namespace qor::content {
class ContentManager;
}
namespace qor::graphics {
class GraphicsDevice;
}
class SoundManager;

// Registers the readers of the engine's formats with the manager, by type
// id in order: raw bytes, tsv tables, textures, fonts, models, effects and
// music. The game's own formats follow through the installer.
void RegisterContentReaders(qor::content::ContentManager& content, qor::graphics::GraphicsDevice* device,
                            SoundManager* sound);
