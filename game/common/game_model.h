#pragma once
#include <memory>

class AppGame;

namespace qor::sa {
class SAModel;
class SAModelData;
}  // namespace qor::sa

namespace game {

// A model of `data`, or null without data, without the textures to bind or
// with no node to show: a model that would draw nothing counts as missing.
std::unique_ptr<qor::sa::SAModel> MakeModel(AppGame* app, std::shared_ptr<qor::sa::SAModelData> data);

// Draws `model`, when there is one and it is visible, in a sprite-batch
// pass of its own.
void DrawModelPass(AppGame* app, qor::sa::SAModel* model);

}  // namespace game
