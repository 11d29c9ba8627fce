#pragma once
#include <cstdint>
#include <memory>

#include "engine/models/sa_model.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace game {

// Draws only the nodes of one background layer.
class BGSADrawCallback : public qor::sa::SADrawCallback {
public:
    explicit BGSADrawCallback(int32_t layer) : layer_(layer) {}
    bool Filter(qor::sa::SANodeState* state) override;
    int32_t GetLayer() const { return layer_; }

private:
    int32_t layer_;
};

// Snaps the root to whole pixels while the background is evaluated, so the
// scroll moves in whole pixels; it also carries the root's position from
// before the evaluation.
class BGSACallBack : public libsa::Callback {
public:
    void OnNode(qor::sa::SAModelInstance* instance, int32_t index, qor::sa::SANodeState* state) override;

    float oldX = 0.0f;
    float oldY = 0.0f;
};

// The stage's scrolling background: one model ("map%02d.sab" of the stage)
// whose motions play one after another from "PATH_00". The root's movement
// is the scroll, which ground enemies move with; the model is drawn in four
// layers between the enemies, bullets and the player.
class BGTask : public GameBaseTask {
public:
    // Draw keys and the node layer each draws.
    static constexpr int32_t kLowerKey = draw_key::kLowerBackground, kBGKey = draw_key::kBackground,
                             kUpperKey = draw_key::kUpperBackground, kTopKey = draw_key::kTopBackground;

    BGTask(AppGame* game, StageTask* stage);
    ~BGTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The node layer a draw key shows and the profile section it draws in;
    // false for a key that draws nothing.
    static bool LayerForKey(int32_t key, int32_t* layer, const char** section = nullptr);

    // The sum of every scroll step since the stage began (background minus
    // playfield coordinates), and this frame's step. Both stay 0 without a
    // background model.
    float GetScrollTotalX() const { return scrollTotalX_; }
    float GetScrollTotalY() const { return scrollTotalY_; }
    float GetScrollStepX() const { return scrollStepX_; }
    float GetScrollStepY() const { return scrollStepY_; }
    int32_t GetCurrentMotion() const { return currentMotion_; }
    qor::sa::SAModel* GetModel() const { return model_.get(); }
    const qor::sa::SATransform& GetTransform() const { return transform_; }

private:
    std::unique_ptr<qor::sa::SAModel> model_;
    qor::sa::SATransform transform_;
    int32_t currentMotion_ = 0;
    float scrollTotalX_ = 0.0f;
    float scrollTotalY_ = 0.0f;
    float scrollStepX_ = 0.0f;
    float scrollStepY_ = 0.0f;
    BGSACallBack callback_;
};

}  // namespace game
