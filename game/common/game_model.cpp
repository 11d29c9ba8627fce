/*
 * Builds a model from loaded data and draws one in its own batch pass. Both functions accept null
 * pointers, so a failed MakeModel result can go straight to DrawModelPass.
 */
#include "game/common/game_model.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"

namespace game {

std::unique_ptr<qor::sa::SAModel> MakeModel(AppGame* app, std::shared_ptr<qor::sa::SAModelData> data) {
    if (!app || !data || !app->GetTexAccessor()) return nullptr;
    auto model = std::make_unique<qor::sa::SAModel>();
    // The node count is read only after SetData has succeeded; on either failure the half-built
    // model is destroyed on return.
    if (!model->SetData(app->GetTexAccessor(), std::move(data)) || model->GetInstance()->GetNodeCount() <= 0)
        return nullptr;
    return model;
}

void DrawModelPass(AppGame* app, qor::sa::SAModel* model) {
    if (!model || !model->IsVisible()) return;
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(app);
    if (!batch) return;
    batch->Begin();
    model->Draw(app->GetModelSink(), nullptr);
    batch->End();
}

}  // namespace game
