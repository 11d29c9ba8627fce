#pragma once
#include <memory>
#include <vector>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "scene/ranking/ranking_row.h"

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

// One ranking table on ranking.png. With the countdown on it leaves by
// itself after 600 shown frames; a decide press leaves at any time once it
// is shown.
class RankingTask : public ScreenTask {
public:
    static constexpr int kCountdownFrames = 600;

    RankingTask(AppGame* game, int table, bool countdownEnabled)
        : ScreenTask("RankingTask", game), table_(table), countdownEnabled_(countdownEnabled) {}
    ~RankingTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    int GetCountdown() const { return countdown_; }
    int GetTable() const { return table_; }
    std::shared_ptr<PushStartTask> GetPushStart() const { return pushStart_; }
    // The rows of the table as Draw paints them (none for a table that
    // does not exist).
    std::vector<RankingRowLayout> LayoutRows() const;

private:
    Next UpdateShowing() override;
    void OnShown() override;
    void OnFadeOut() override;

    int table_;
    bool countdownEnabled_;
    int countdown_ = kCountdownFrames;
    std::shared_ptr<qor::graphics::Texture2D> background_;
    std::shared_ptr<qor::graphics::SpriteFont> small_;
    std::shared_ptr<qor::graphics::SpriteFont> large_;
    std::shared_ptr<PushStartTask> pushStart_;
};

// Shows one ranking table. The pusher sets the table and, for a table that
// waits for a button, clears the countdown just before the push; the push
// takes them and resets them (table 0, countdown on).
class RankingSceneTask : public TaskScene<RankingTask> {
public:
    explicit RankingSceneTask(AppGame* game) : TaskScene("RankingSceneTask", game) {}

    void SetTable(int table) { table_ = table; }
    int GetTable() const { return table_; }
    void SetCountdownEnabled(bool enabled) { countdownEnabled_ = enabled; }
    bool IsCountdownEnabled() const { return countdownEnabled_; }
    // Whether the table left by its countdown (read once it has popped).
    bool IsTimedOut() const { return timedOut_; }

private:
    RankingTask* CreateTask() override;
    void OnTaskDone(SceneStack* stack, RankingTask& task) override;

    bool timedOut_ = false;
    int table_ = 0;
    bool countdownEnabled_ = true;
};

}  // namespace scene::ranking
