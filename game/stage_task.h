#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_game_task.h"
#include "engine/audio/cue.h"
#include "game/stage_input.h"

namespace game {

class GameContext;
class StageContext;
class StageData;
class ForceDropManagerTask;

// The byte of a recorded stage for a frame: the recording's byte while the
// frame lies inside it, 0 (no input) before and after.
uint8_t ReplayByteAt(const uint8_t* input, int32_t frameCount, int32_t frame);

// The stage's music cue: a new piece stops the one held (a cue only
// released would play on with no owner); a fade-out stops it over 4 s of
// voice time and lets it go.
void ReplaceMusic(qor::audio::CueHandle* held, qor::audio::CueHandle next);
void FadeOutMusic(qor::audio::CueHandle* held);

// File name of a stage: "stage%02d%c.bstg", 'a' for NORMAL, 'b' otherwise.
std::string StageFileName(int32_t stage, int32_t mode);

// One stage: builds the stage's tasks, and each frame produces the input
// byte, hands it on and advances the stage state.
class StageTask : public AppGameTask {
public:
    enum : int32_t { kKeyA = 30, kKeyS = 31, kKeyD = 32, kKeyI = 23, kKeyW = 17, kKeyOpenBracket = 26,
                     kKeyCloseBracket = 27 };

    StageTask(AppGame* game, GameContext* context);
    ~StageTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;

    void ReadInput();
    void HandleDebugKeys();
    void PlayBgm(const char* name);
    void FadeOutBgm();
    void BeginStageEnd();

    int32_t GetState() const { return state_; }
    int32_t GetSlowFrameCount() const { return slowFrames_; }
    GameContext* GetGameContext() const { return context_; }
    const std::shared_ptr<StageContext>& GetStageContext() const { return stageContext_; }
    const StageInput& GetStageInput() const { return *input_; }
    const std::shared_ptr<StageData>& GetStageData() const { return stageData_; }
    // A stage whose file was missing or rejected: it builds nothing and the
    // game root task leaves the game.
    bool IsStageFileMissing() const { return stageFileMissing_; }
    bool IsHitShapeDisplayOn() const { return hitShapeDisplay_; }
    bool HasMusic() const { return static_cast<bool>(music_); }
    // Active bullets plus active gems, for the forced slowdown.
    int32_t GetActiveBulletAndGemCount() const;
    std::shared_ptr<ForceDropManagerTask> GetForceDropManager() const { return forceDrop_.lock(); }

protected:
    // The frame's byte from the game context's replay; false when none is
    // attached (live input is read then).
    virtual bool ReadReplayByte(uint8_t* byte) const;
    // Normal play hands each byte to the game's recorder.
    virtual void RecordFrame(uint8_t byte);

private:
    int32_t state_ = 0;
    int32_t slowFrames_ = 0;
    qor::audio::CueHandle music_;
    GameContext* context_;
    std::shared_ptr<StageContext> stageContext_;
    std::unique_ptr<StageInput> input_;
    std::shared_ptr<StageData> stageData_;
    std::weak_ptr<ForceDropManagerTask> forceDrop_;
    bool hitShapeDisplay_ = false;
    bool stageFileMissing_ = false;
};

}  // namespace game
