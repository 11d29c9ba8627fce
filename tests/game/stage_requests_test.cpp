// What a stage file asks for besides enemies and bullets: sounds, music and
// effects from the timeline and the enemy scripts, and the motions of an
// enemy's model, read from a recording sound manager, the effects made and
// the model itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/models/sa_model.h"
#include "game/draw_keys.h"
#include "game/effect/effect_manager_task.h"
#include "game/effect/sa_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/frontend/sound_log.h"
#include "tests/game/stage_rig.h"

namespace {

using frontend_fixtures::RecordingSound;

// %g drops trailing zeros, so 1.0f gives "1" and 2.5f gives "2.5", and its six significant digits
// hide tiny rounding errors in the compared text.
std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
    return text;
}

// A stage whose timeline runs `timeline` at frame 0, or, given `script`,
// starts an enemy at (0, 320) that runs it and then waits.
std::string StageSource(const std::string& timeline, const std::string& script) {
    // The script decides which form is built; when it is given, the timeline argument is ignored.
    // Further commands in either text must bring their own line break and indent, as the rows with
    // two commands do.
    if (script.empty()) return "[timeline]\nset 0\n  " + timeline + "\n";
    // The Wait keeps the script from reaching its End, so the enemy is still there to be examined
    // after the step.
    return "[enemies]\ne hp=100 model=\"enemy.sab\" shape=1,1,12\n[spawns]\ns type=e main=main death=death\n"
           "[groups]\ngroup one\n  member frame=0 spawn=s x=0 y=320\n[code]\nmain:\n  " +
           script + "\n  Wait 1000\n  End\ndeath: End\n[timeline]\nset 0\n  StartGroup one\n";
}

// Motion 0 of `length` frames, as an effect has it.
std::string EffectModel(int length) {
    // Frames count from 0, so the last key lies at length - 1: a length of 10 has its keys at
    // frames 0 and 9.
    return "node root\nnode spark parent=root\nmotion burst length=" + std::to_string(length) +
           " mode=once\ntrack spark\nkey x 0 linear 0\nkey x " + std::to_string(length - 1) + " linear 8\n";
}

TEST(StageRequests, TimelineAndScriptSoundsMusicEffectsAndMotions) {
    // Each row fills either the timeline or the script, never both. The expected lines follow the
    // order in which the test collects them: sounds and music, then effects, then the two motions,
    // which appear only in script rows.
    const struct {
        const char* what;
        const char* timeline;
        const char* script;
        std::vector<std::string> seen;
    } cases[] = {
        {"timeline PlaySound", "PlaySound 21", "", {"se 21 play"}},
        {"timeline PlayBgm", "PlayBgm \"stage01.ogg\"", "", {"stage01.ogg play"}},
        // Four seconds, which the voice updates (twice a step) run through in two.
        {"timeline FadeOutBgm",
         "PlayBgm \"stage01.ogg\"\n  FadeOutBgm",
         "",
         {"stage01.ogg play", "stage01.ogg stop over 40000000"}},
        {"timeline FadeOutBgm without music", "FadeOutBgm", "", {}},
        {"timeline PlayEffect: the count, at the playfield's centre",
         "PlayEffect 4 2",
         "",
         {"effect 4 key " + std::to_string(game::draw_key::kTimelineEffects) + " x2 at 0,320 scale 1,1"}},
        {"script: nothing", "", "None", {"motion 0 off at 0 speed 1", "motion 1 off at 0 speed 1"}},
        {"script PlaySound",
         "",
         "PlaySound 21",
         {"se 21 play", "motion 0 off at 0 speed 1", "motion 1 off at 0 speed 1"}},
        // At the body's node (0, 320) with (10, -20) added.
        {"script PlayEffect: at the node, its offset's y turned",
         "",
         "PlayEffect 3 1 10 20 1.5",
         {"effect 3 key " + std::to_string(game::draw_key::kEnemyEffects) + " x1 at 10,300 scale 1.5,1.5",
          "motion 0 off at 0 speed 1", "motion 1 off at 0 speed 1"}},
        {"script SetActiveMotion",
         "",
         "SetActiveMotion 0 true",
         {"motion 0 on at 1 speed 1", "motion 1 off at 0 speed 1"}},
        {"script SetActiveMotion off",
         "",
         "SetActiveMotion 1 true\n  SetActiveMotion 1 false",
         {"motion 0 off at 0 speed 1", "motion 1 off at 0 speed 1"}},
        {"script SetMotionFrame",
         "",
         "SetMotionFrame 1 2.5",
         {"motion 0 off at 0 speed 1", "motion 1 off at 2.5 speed 1"}},
        {"script SetMotionSpeed",
         "",
         "SetMotionSpeed 0 0.5\n  SetActiveMotion 0 true",
         {"motion 0 on at 0.5 speed 0.5", "motion 1 off at 0 speed 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps sounds, effects and enemies of one row out of the next.
        stage_rig::StageRig rig(true);  // the sound manager and the effects' texture accessor
        rig.AddStageSource(StageSource(c.timeline, c.script));
        rig.AddModel("enemy.sab", fixtures::EnemyModel());
        rig.AddModelText("eff003.sab", EffectModel(10));
        rig.AddModelText("eff004.sab", EffectModel(10));
        // The sound and the music write to the same log, so their order relative to each other is
        // recorded too. Both are registered before the stage starts, as the commands run within
        // the first step.
        auto log = std::make_shared<RecordingSound::Log>();
        ASSERT_TRUE(RecordingSound::Register(rig.App().GetSoundManager(), 21, log));
        ASSERT_TRUE(RecordingSound::RegisterMusic(rig.App().GetSoundManager(), "stage01.ogg", log));
        game::StageTask* stage = rig.Start();
        // A single step runs frame 0 and also moves active motions on once by their speed: motion
        // 0 reads 1 at speed 1 and 0.5 at speed 0.5, while an inactive motion stays at the 2.5 it
        // was set to.
        rig.Step(1);
        std::vector<std::string> seen = *log;
        const game::EffectManagerTask* effects = stage->GetEffectManager();
        ASSERT_TRUE(effects);
        for (const auto& child : effects->GetChildren()) {
            // A child of another type or without a model fails the row. ASSERT leaves the whole
            // test, so later rows do not run either.
            const auto* effect = dynamic_cast<const game::SATask*>(child.get());
            ASSERT_TRUE(effect && effect->GetModel());
            // The effect's number is recovered by finding the slot that holds the same model data.
            // With no match the search stops at 128, which then shows up in the compared text.
            int32_t id = 0;
            while (id < 128 && effects->GetSlot(id) != effect->GetModel()->GetData()) ++id;
            const qor::sa::SATransform& t = effect->GetTransform();
            // The transform is turned back into playfield coordinates: x 240 and y -320 become
            // 0,320, and x 250 and y -340 become 10,300. A count of 2 is one effect that repeats,
            // hence a single line with x2.
            seen.push_back("effect " + std::to_string(id) + " key " + std::to_string(effect->GetDrawKey()) + " x" +
                           std::to_string(effect->GetRepeatCount()) + " at " + Number(t.x - 240.0f) + "," +
                           Number(t.y + 640.0f) + " scale " + Number(t.scaleX) + "," + Number(t.scaleY));
        }
        // True when the script text is not empty; timeline rows make no enemy to look at.
        if (*c.script) {
            game::EnemyManagerTask* enemies = stage->GetEnemyManagerTask();
            // A missing manager counts as no enemies, so the row fails here instead of
            // dereferencing null.
            ASSERT_EQ(enemies ? enemies->GetLiveEnemyCount() : 0, 1);
            auto enemy = enemies->GetEnemy(0);
            ASSERT_TRUE(enemy && enemy->GetModel());
            // Both motions are listed even if the script touches one, so a command that reaches
            // the wrong motion is noticed.
            for (int32_t m = 0; m < 2; ++m) {
                const qor::sa::SAMotionState* s = enemy->GetModel()->GetInstance()->GetMotionState(m);
                seen.push_back("motion " + std::to_string(m) + (s->active ? " on" : " off") + " at " + Number(s->time) +
                               " speed " + Number(s->speed));
            }
        }
        // Compares the whole list, so an extra, missing or misplaced request fails as well as a
        // wrong value.
        EXPECT_EQ(seen, c.seen);
    }
}

}  // namespace
