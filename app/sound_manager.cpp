/*
 * Connects sounds known by id or name to the audio engine and finds the manager that belongs to a
 * game. Names are turned into ids on first use, and the calls by name go through that mapping to
 * the same engine calls as those by id. SoundUpdate sets the volumes and advances the cues.
 * Without an engine, registering fails, cues come back empty and updates do nothing.
 */
#include "app/sound_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/app_game.h"
#include "engine/game_task.h"

namespace {
// The registry holds plain pointers, so each manager enters itself on construction and must leave
// on destruction.
std::vector<std::pair<const AppGame*, SoundManager*>>& Managers() {
    static std::vector<std::pair<const AppGame*, SoundManager*>> managers;
    return managers;
}
}  // namespace

SoundManager::SoundManager(AppGame* game, qor::audio::AudioEngine* engine) : game_(game), engine_(engine) {
    Managers().emplace_back(game, this);
}

SoundManager::~SoundManager() {
    auto& m = Managers();
    m.erase(std::remove_if(m.begin(), m.end(), [this](const auto& p) { return p.second == this; }), m.end());
}

SoundManager* SoundManager::ForGame(const AppGame* game) {
    // Searching from the back lets the newest manager of a game win; once it is destroyed, an
    // older one is found again.
    for (auto it = Managers().rbegin(); it != Managers().rend(); ++it)
        if (it->first == game) return it->second;
    return nullptr;
}

// Numbering starts over, so an id handed out earlier may then belong to another name. The engine
// is not told.
void SoundManager::Reset() {
    namedCount_ = 0;
    idsByName_.clear();
    namesById_.clear();
}

// Returns the known id or assigns the next one: the first new name gets firstNamedId_, the second
// firstNamedId_ + 1. A null name, or a new one when nameCapacity_ is used up, gives -1.
int SoundManager::GetSoundId(const char* name) {
    if (!name) return -1;
    auto it = idsByName_.find(name);
    if (it != idsByName_.end()) return it->second;
    if (namedCount_ >= nameCapacity_) return -1;
    const int id = firstNamedId_ + namedCount_;
    ++namedCount_;
    idsByName_[name] = id;
    namesById_[id] = name;
    return id;
}

bool SoundManager::RegisterById(int id, std::shared_ptr<qor::audio::ISoundBuffer> buffer) {
    return engine_ && engine_->Register(id, std::move(buffer));
}

bool SoundManager::RegisterByName(const char* name, std::shared_ptr<qor::audio::ISoundBuffer> buffer) {
    if (!engine_) return false;
    // A name beyond the named ids gets -1, which the engine refuses.
    return engine_->Register(GetSoundId(name), std::move(buffer));
}

void SoundManager::UnregisterById(int id, const qor::audio::ISoundBuffer* only) {
    if (engine_) engine_->Unregister(id, only);
}

void SoundManager::UnregisterByName(const char* name, const qor::audio::ISoundBuffer* only) {
    if (engine_) engine_->Unregister(GetSoundId(name), only);
}

qor::audio::CueHandle SoundManager::GetCueById(int id) {
    return engine_ ? engine_->GetFreeCue(id) : qor::audio::CueHandle();
}

// The lookup also assigns ids, so a name asked for before its buffer is registered already holds
// the id that registration will use.
qor::audio::CueHandle SoundManager::GetCueByName(const char* name) { return GetCueById(GetSoundId(name)); }

qor::audio::CueHandle SoundManager::PlaySE(int id, uint64_t fadeTicks) {
    qor::audio::CueHandle cue = GetCueById(id);
    // With no free cue nothing plays, and the caller gets the empty handle to check.
    if (cue) cue->Play(1.0f, 0.0f, fadeTicks);
    return cue;
}

qor::audio::CueHandle SoundManager::PlayBGM(const char* name, uint64_t fadeTicks) {
    qor::audio::CueHandle cue = GetCueByName(name);
    if (cue) cue->Play(1.0f, 0.0f, fadeTicks);
    return cue;
}

void SoundManager::SoundUpdate(int seVolume, int bgmVolume, qor::TimeSpan elapsedRealTime) {
    if (!engine_) return;
    // A negative time counts as zero, since the unsigned cast would turn it into a huge step.
    const uint64_t elapsed = elapsedRealTime.ticks > 0 ? uint64_t(elapsedRealTime.ticks) : 0;
    // Settings are percentages scaled to at most 0.75 at 100; a setting of 80 gives 0.6. Index 0
    // takes the effects volume and index 1 the music volume, matching the category numbers in the
    // loop.
    const float volumes[2] = {float(seVolume) / 100.0f * 0.75f, float(bgmVolume) / 100.0f * 0.75f};
    for (size_t c = 0; c < 2; ++c) {
        std::shared_ptr<qor::audio::AudioCategory> category = engine_->GetCategory(c);
        if (!category) continue;
        category->SetVolume(volumes[c]);
        for (const auto& buffer : category->GetBuffers()) {
            for (int i = 0; i < buffer->GetCueCount(); ++i) {
                qor::audio::CueHandle cue = buffer->GetCue(i);
                if (!cue) continue;
                cue->SetVolume(category->GetVolume());
                cue->Update(elapsed);
            }
        }
    }
    // This pass goes through the buffers registered by id and only advances their cues; volumes
    // are set in the category pass above.
    for (const auto& [id, buffer] : engine_->GetBuffers()) {
        for (int i = 0; i < buffer->GetCueCount(); ++i) {
            qor::audio::CueHandle cue = buffer->GetCue(i);
            if (cue) cue->Update(elapsed);
        }
    }
}

void PlaySEForTask(int id, qor::GameTask* task) {
    if (!task) return;
    // The game pointer serves as the lookup key, so a task whose game has no manager plays
    // nothing.
    if (SoundManager* manager = SoundManager::ForGame(static_cast<const AppGame*>(task->GetGame())))
        manager->PlaySE(id, 0);
}
