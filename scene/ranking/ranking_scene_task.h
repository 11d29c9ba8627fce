#pragma once
#include <memory>
#include <vector>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"
#include "scene/ranking/ranking_row.h"

class FadeTask;
class PushStartTask;

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::ranking {

// Where row `row` (0 to 4) of the table stands.
inline constexpr float kFirstRowY = 112;
inline constexpr float kRowStep = 96;
// The table's title, right-aligned with the rows' right edge, between the
// picture's header rule and the first row (its shadow two pixels lower
// right), and the push-start prompt's top, below the last row and the
// picture's foot line: nothing overlaps, nothing touches an edge.
inline constexpr float kTitleRight = 428;
inline constexpr float kTitleTop = 70;
inline constexpr float kTitleShadowOffset = 2;
inline constexpr float kPromptTop = 608;

// One ranking table on ranking.png. States: 0 fading in, 1 showing,
// 2 fading out, 3 done. With the countdown on it leaves by itself after
// 600 frames; a decide press leaves at any time once it is shown.
class RankingTask : public AppGameTask {
public:
    static constexpr int kCountdownFrames = 600;

    RankingTask(AppGame* game, int table, bool countdownEnabled)
        : AppGameTask("RankingTask", game), table_(table), countdownEnabled_(countdownEnabled) {}
    ~RankingTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    const TaskState& GetTaskState() const { return state_; }
    int GetCountdown() const { return countdown_; }
    int GetTable() const { return table_; }
    std::shared_ptr<PushStartTask> GetPushStart() const { return pushStart_; }
    // The rows of the table as Draw paints them (none for a table that
    // does not exist).
    std::vector<RankingRowLayout> LayoutRows() const;

private:
    TaskState state_;
    int table_;
    bool countdownEnabled_;
    int countdown_ = kCountdownFrames;
    std::shared_ptr<qor::graphics::Texture2D> background_;
    std::shared_ptr<qor::graphics::SpriteFont> small_;
    std::shared_ptr<qor::graphics::SpriteFont> large_;
    std::shared_ptr<PushStartTask> pushStart_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// Shows one ranking table. The pusher sets the table and, for a table that
// waits for a button, clears the countdown just before the push; the push
// takes them and resets them (table 0, countdown on).
class RankingSceneTask : public SceneTask {
public:
    explicit RankingSceneTask(AppGame* game) : SceneTask("RankingSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    void SetTable(int table) { table_ = table; }
    int GetTable() const { return table_; }
    void SetCountdownEnabled(bool enabled) { countdownEnabled_ = enabled; }
    bool IsCountdownEnabled() const { return countdownEnabled_; }
    // Whether the table left by its countdown (read once it has popped).
    bool IsTimedOut() const { return timedOut_; }
    std::shared_ptr<RankingTask> GetTask() const { return task_.lock(); }

private:
    bool timedOut_ = false;
    int table_ = 0;
    bool countdownEnabled_ = true;
    std::weak_ptr<RankingTask> task_;
};

}  // namespace scene::ranking
