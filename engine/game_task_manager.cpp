#include "engine/game_task_manager.h"

namespace qor {

GameTaskManager::GameTaskManager(Game* game) { ResetRoot(game); }

GameTaskManager::~GameTaskManager() { root_.reset(); }

void GameTaskManager::ResetRoot(Game* game) {
    std::shared_ptr<GameTask> fresh(new RootTask(game));
    fresh->manager_ = this;
    std::shared_ptr<GameTask> old = std::move(root_);
    root_ = std::move(fresh);
    // `old` and its tree go here, unless someone else still holds them.
}

bool GameTaskManager::AddDrawEntry(int absoluteKey, const std::shared_ptr<GameTask>& task) {
    if (!task) return false;
    drawMap_.emplace(absoluteKey, task);
    return true;
}

void GameTaskManager::Update(GameTime* time) {
    // Held for the walk: a task may reset the root from inside it.
    std::shared_ptr<GameTask> root = root_;
    if (root) root->UpdateChildren(time);
}

void GameTaskManager::Draw(GameTime* time) {
    for (auto it = drawMap_.begin(); it != drawMap_.end();) {
        std::shared_ptr<GameTask> task = it->second.lock();
        if (!task) {
            it = drawMap_.erase(it);
            continue;
        }
        if (task->hasRun_ && task->drawEnabled_) task->Draw(time, it->first - task->baseDrawKey_);
        ++it;
    }
}

}  // namespace qor
