#pragma once
#include <map>
#include <memory>

#include "engine/game_task.h"

namespace qor {

// Owns the root task and the draw map. Drawing keeps only weak references,
// so a task that dies drops out of the draw order by itself.
class GameTaskManager {
public:
    explicit GameTaskManager(Game* game);
    virtual ~GameTaskManager();

    void ResetRoot(Game* game);
    std::shared_ptr<GameTask> GetRootTask() const { return root_; }
    bool AddDrawEntry(int absoluteKey, const std::shared_ptr<GameTask>& task);
    void Update(GameTime* time);
    void Draw(GameTime* time);
    size_t GetDrawEntryCount() const { return drawMap_.size(); }

private:
    std::shared_ptr<GameTask> root_;
    std::multimap<int, std::weak_ptr<GameTask>> drawMap_;
};

}  // namespace qor
