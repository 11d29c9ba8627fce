// The end of a game, once its last stage is over or the player gave up:
// the ending after a cleared normal game, the stamp that closes the
// recording, the name entry of a score that ranks, the replay save, and
// the way out.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>

#include "app/app_game.h"
#include "app/app_settings.h"
#include "app/scene_kit/scene_stack.h"
#include "app/score_data.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "replay/replay_recorder.h"
#include "scene/name_entry/name_entry_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/replay_save/replay_save_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::play {

// A replay can be saved for a normal game without continues; a single one, counted in
// ContinueTask, rules it out.
bool IsReplaySavable(const game::GameContext* context) {
    return context && context->playKind == game::GameContext::kNormalPlay && context->player &&
           context->player->continueCount == 0;
}

// Writes the local end time into the context for each kind of play, but closes the recording only
// for a normal game with a player. CheckEndOfGame calls it ahead of the ranking and the replay
// save, so both come after the recording is closed.
void StampGameEnd(GameSceneTask*, game::GameContext* context) {
    if (!context) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 100 and 0 become 2000 and 1.
    context->endDate.year = static_cast<uint16_t>(local.tm_year + 1900);
    context->endDate.month = static_cast<uint8_t>(local.tm_mon + 1);
    context->endDate.day = static_cast<uint8_t>(local.tm_mday);
    context->endDate.hour = static_cast<uint8_t>(local.tm_hour);
    context->endDate.minute = static_cast<uint8_t>(local.tm_min);
    context->endDate.second = static_cast<uint8_t>(local.tm_sec);
    context->endDate.zero = 0;
    if (context->playKind != game::GameContext::kNormalPlay || !context->player) return;
    const game::GameContext::EndDate& d = context->endDate;
    context->GetRecorder()->Finish({d.year, d.month, d.day, d.hour, d.minute, d.second, 0}, context->progressIndex,
                                   context->player->score);
}

// Gives an empty name when there is no game or no settings.
std::u16string GameSceneTask::UserName() const {
    const AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr;
    std::u16string name;
    // The setting fills at most its 16 units, ended or not.
    for (size_t i = 0; settings && i < std::size(settings->userName) && settings->userName[i] != 0; ++i)
        name.push_back(settings->userName[i]);
    return name;
}

// Each call handles one state, and a later call takes the following one. After a push, the
// matching wait state returns unchanged for as long as the stack still contains the pushed scene.
// The full path is ending, stamp, ranking, name entry, replay save, leave; a game that is not a
// normal play goes from the stamp straight to leaving.
void GameSceneTask::CheckEndOfGame(SceneStack* stack) {
    switch (state_) {
        case kPushEnding:
            stack->Push(Scene(kEndingScene));
            state_ = kWaitEnding;
            break;
        case kWaitEnding:
            if (stack->Contains(Scene(kEndingScene))) return;
            state_ = kStampEnd;
            break;
        case kStampEnd:
            StampGameEnd(this, context_.get());
            state_ = context_->playKind == game::GameContext::kNormalPlay ? kCheckRanking : kLeave;
            break;
        case kCheckRanking: {
            ScoreData* scores = GetAppGame() ? GetAppGame()->GetScoreData() : nullptr;
            const int64_t score = static_cast<int64_t>(std::min<uint64_t>(context_->player->score, INT64_MAX));
            // The ranking rows are 0 to 4, so the 5 used without a score table skips the name
            // entry.
            const int rank = scores ? scores->GetRankPosition(context_->mode, score) : 5;
            auto* entry = static_cast<name_entry::NameEntrySceneTask*>(Scene(kNameEntryScene));
            if (rank > 4 || !entry) {
                state_ = kCheckReplaySave;
            } else {
                // Prepared before the push, since the entry's task copies the name when it is
                // made.
                name_entry::PrepareNameEntry(UserName().c_str(), rank, entry, context_.get());
                stack->Push(entry);
                state_ = kWaitNameEntry;
            }
            break;
        }
        case kWaitNameEntry: {
            SceneTask* entry = Scene(kNameEntryScene);
            if (stack->Contains(entry)) return;
            std::u16string name;
            // Read after the pop, because the scene takes the typed name over from its task while
            // popping.
            if (entry) name = static_cast<name_entry::NameEntrySceneTask*>(entry)->GetEnteredName();
            if (AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr) {
                std::memset(settings->userName, 0, sizeof settings->userName);
                // The setting was just cleared, so copying at most 15 units leaves the 16th at
                // zero as the end mark.
                const size_t units = std::min<size_t>(name.size(), 15);
                for (size_t i = 0; i < units; ++i) settings->userName[i] = name[i];
            }
            // The score is clamped as in the rank check, so the inserted row agrees with the rank
            // the player was shown.
            if (ScoreData* scores = GetAppGame() ? GetAppGame()->GetScoreData() : nullptr)
                scores->Insert(context_->mode, context_->playerType, context_->progressIndex,
                               static_cast<int64_t>(std::min<uint64_t>(context_->player->score, INT64_MAX)),
                               name.c_str());
            state_ = kCheckReplaySave;
            break;
        }
        case kCheckReplaySave:
            if (auto* save = static_cast<replay_save::ReplaySaveSceneTask*>(Scene(kReplaySaveScene));
                save && IsReplaySavable(context_.get())) {
                // After a name entry the settings already hold the new name, so UserName() offers
                // that one as the replay's default.
                replay_save::PrepareReplaySave(UserName().c_str(), save, context_.get());
                stack->Push(save);
                state_ = kWaitReplaySave;
            } else {
                state_ = kLeave;
            }
            break;
        case kWaitReplaySave:
            if (stack->Contains(Scene(kReplaySaveScene))) return;
            state_ = kLeave;
            break;
        // state_ stays at kLeave, so a further call pops again.
        case kLeave: PopUntilGone(stack); break;
        default: break;
    }
}

}  // namespace scene::play
