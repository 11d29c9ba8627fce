// The ending: its model's first motion, START, a missing model, and
// ending.pac going away after its music has faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app_content.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "scene/ending/ending_scene_task.h"
#include "scene/scene_manager_task.h"
#include "scene/screen_input.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tests/frontend/game_flow.h"
#include "tools/content/archive_writer.h"
#include "tools/sound/ogg_writer.h"

namespace {

using scene::ending::EndingSceneTask;
using scene::ending::EndingTask;

// A root and one child shown by a play-once motion.
tools::models::ModelDesc EndingModel(uint32_t length) {
    tools::models::ModelDesc model = fixtures::models::FlatModel(1);
    model.motions.push_back(fixtures::models::OneTrackMotion(length, qor::sa::kPlayOnce, 1, qor::sa::kChannelVisible,
                                                             {{0, qor::sa::kInterpStep, 1, {}}}));
    return model;
}

class Ending : public frontend_fixtures::GameFlow {
protected:
    Ending() { withSaves_ = true; }
    void SetUp() override {
        GameFlow::SetUp();
        input_ = [this](int) { return held_; };
    }
    EndingSceneTask* Scene() { return manager_->GetEndingScene(); }
    // Pushes the ending and runs until its task exists.
    std::shared_ptr<EndingTask> PushEnding() {
        stack_.Push(Scene());
        RunUntil([&] { return Scene()->GetTask() != nullptr; }, 500);
        return Scene()->GetTask();
    }

    uint32_t held_ = 0;
};

TEST_F(Ending, PlaysTheMotionOnceThenFadesForSixtyFramesOrLeavesEarlyOnStart) {
    constexpr uint32_t kLength = 90;
    const struct {
        const char* what;
        bool model;
        int startAt;  // the update that sees START; 0: none
        int playing;  // updates in state 1
    } cases[] = {
        {"left alone: to the motion's last frame", true, 0, kLength - 1},
        {"START at the tenth update", true, 10, 10},
        {"START at the second", true, 2, 2},
        {"no model: counted as played", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qor::content::ContentGroup models;
        models.Open();
        if (c.model)
            content_->AddContent(&models, qor::content::ContentType::kSAModelData, EndingTask::kModel,
                                 fixtures::models::LoadModel(EndingModel(kLength)));
        auto task = PushEnding();
        ASSERT_TRUE(task);
        EXPECT_EQ(task->HasModel(), c.model);
        // Updates in each state; the first ran as the task was made.
        int playing = 0, fading = 0;
        for (int update = 1; update < 1000 && task->GetTaskState().current != EndingTask::kDone; ++update) {
            if (update > 1) Step();
            const int state = task->GetTaskState().current;
            playing += state == EndingTask::kShowing;
            fading += state == EndingTask::kFadingOut;
            held_ = c.startAt == update + 1 ? 1u << scene::kStartButton : 0;
        }
        held_ = 0;
        EXPECT_EQ(playing, c.playing);
        EXPECT_EQ(fading, EndingTask::kFadeFrames + 1) << "the 60-frame fade and the update that sees it end";
        ASSERT_GE(RunUntil([&] { return !stack_.Contains(Scene()); }, 5), 0);
        EXPECT_EQ(Scene()->GetChildCount(), 0);
        models.Release();
    }
}

// The real archive read from the working folder: the model and a looping
// piece of music, through the game's own readers.
class EndingArchive : public Ending {
protected:
    void SetUp() override {
        Ending::SetUp();
        RegisterContentReaders(*content_, app_.GetGraphicsDevice(), app_.GetSoundManager());
        std::vector<int16_t> tone(44100 * 2 * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i / 2) * 0.05));
        tools::ArchiveWriter w;
        w.Add(EndingTask::kModel, fixtures::models::WriteModel(EndingModel(30)));
        w.Add(EndingTask::kMusic, tools::sound::WriteOgg(2, 44100, tone));
        std::filesystem::create_directories("content");
        ASSERT_TRUE(w.WriteFile("content/ending.pac"));
    }
    fixtures::ManualSoundDevice device_;
};

// The loudest sample of what played.
int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(EndingArchive, GoesRightAfterThePictureFadeWithItsMusicFadedOutInHalfOfIt) {
    auto task = PushEnding();
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->HasModel());
    ASSERT_TRUE(task->HasMusic());
    // Each frame's sound, then its step; from `fadeFrom` on the frames play
    // after the step that began the fade.
    std::vector<int> peaks;
    int fadeFrom = -1;
    for (int i = 0; i < 1000 && stack_.Contains(Scene()); ++i) {
        if (fadeFrom < 0 && task->GetTaskState().current == EndingTask::kFadingOut) fadeFrom = i;
        peaks.push_back(Peak(device_.Mix(735)));
        Step();
    }
    ASSERT_FALSE(stack_.Contains(Scene()));
    ASSERT_GT(fadeFrom, 0);
    EXPECT_GT(peaks[fadeFrom - 1], 4000) << "the piece plays until the fade";
    // A stop with a fade of one second, which the voice updates (twice a
    // step) run through in 30 frames: half the picture's fade.
    for (int i = fadeFrom + 1; i < fadeFrom + 30; ++i) EXPECT_LT(peaks[i], peaks[i - 1]) << "frame " << i - fadeFrom;
    EXPECT_GT(peaks[fadeFrom + 29], 0);
    for (size_t i = fadeFrom + 30; i < peaks.size(); ++i) EXPECT_EQ(peaks[i], 0) << "frame " << i - fadeFrom;
    EXPECT_EQ(static_cast<int>(peaks.size()) - fadeFrom, EndingTask::kFadeFrames + 3)
        << "the picture's fade, the update that sees it end, the one that enters state 3 and the pop";
    task.reset();
    EXPECT_FALSE(content_->Get<qor::sa::SAModelData>(EndingTask::kModel)) << "ending.pac is unloaded";
    EXPECT_FALSE(app_.GetSoundManager()->GetCueByName(EndingTask::kMusic)) << "and its music unregistered";
    // The voice that played the piece stays silent on what it still holds.
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(Peak(device_.Mix(735)), 0) << "frame " << i;
        Step();
    }
}

}  // namespace
