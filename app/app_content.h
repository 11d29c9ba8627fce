#pragma once

namespace qor::content {
class ContentManager;
}
namespace qor::graphics {
class GraphicsDevice;
}
class SoundManager;

// Registers every content reader of the game with the manager, by type id
// in order: raw bytes, tsv tables, textures, fonts, models, effects, music,
// stage files.
void RegisterContentReaders(qor::content::ContentManager& content, qor::graphics::GraphicsDevice* device,
                            SoundManager* sound);
