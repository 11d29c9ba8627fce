/*
 * Start loads the font and adds the prompt as a child; Draw writes the caption in a sprite pass of
 * its own, or nothing when the batch or font is missing.
 */
#include "game/demo_title_task.h"

#include "app/app_services.h"
#include "app/scene_kit/push_start_task.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"

namespace game {

DemoTitleTask::~DemoTitleTask() = default;

void DemoTitleTask::Start() {
    RegisterDraw(kDrawKey);
    font_ = app::GetSpriteFont(GetAppGame(), "font2p.font");
    AddChild(new PushStartTask(GetAppGame(), kDrawKey));
}

void DemoTitleTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch || !font_) return;
    batch->Begin();
    // The rectangle has no size, so the centring flags put the text's middle on (240, 320).
    batch->DrawText({240, 320, 0, 0}, font_.get(), u"DEMONSTRATION", 0xC0FFFFFFu,
                    qor::graphics::kTextCenter | qor::graphics::kTextVCenter);
    batch->End();
}

}  // namespace game
