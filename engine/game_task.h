#pragma once
#include <memory>
#include <vector>

#include "engine/game_time.h"

namespace qor {

class Game;
class GameTaskManager;

// A node of the task tree. Parents own their children; the update walk
// visits each task before its children and siblings in the order added.
// Tasks are created with new and put into a shared_ptr at once.
class GameTask : public std::enable_shared_from_this<GameTask> {
public:
    GameTask(Game* game, const char* name);
    virtual ~GameTask();
    GameTask(const GameTask&) = delete;
    GameTask& operator=(const GameTask&) = delete;

    virtual void Start() {}
    virtual void Update(GameTime*) {}
    virtual void Draw(GameTime*, int /*relativeKey*/) {}

    // Empty when refused: the child still has a live parent, or adding it
    // would make a cycle.
    std::shared_ptr<GameTask> AddChild(std::shared_ptr<GameTask> child);
    // The typed form: owns the new task and returns it whatever the parent did.
    template <class T>
    std::shared_ptr<T> AddChild(T* task) {
        std::shared_ptr<T> owned(task);
        AddChild(std::static_pointer_cast<GameTask>(owned));
        return owned;
    }
    bool RemoveChild(const std::weak_ptr<GameTask>& child);
    void RemoveAllChildren();
    void UpdateChildren(GameTime* time);
    bool RegisterDraw(int relativeKey);

    std::weak_ptr<GameTask> GetParent() const { return parent_; }
    GameTaskManager* GetManager() const { return manager_; }
    Game* GetGame() const { return game_; }
    const char* GetName() const { return name_; }
    // Children currently linked (removed ones waiting for the walk excluded).
    int GetChildCount() const { return liveChildren_; }
    // The linked children in order, for tools and tests.
    std::vector<std::shared_ptr<GameTask>> GetChildren() const;

    bool IsUpdateEnabled() const { return updateEnabled_; }
    void SetUpdateEnabled(bool v) { updateEnabled_ = v; }
    bool IsDrawEnabled() const { return drawEnabled_; }
    void SetDrawEnabled(bool v) { drawEnabled_ = v; }
    bool IsSuspended() const { return suspended_; }
    void SetSuspended(bool v) { suspended_ = v; }
    bool IsDead() const { return dead_; }
    void SetDead(bool v = true) { dead_ = v; }
    bool HasRun() const { return hasRun_; }
    int GetBaseDrawKey() const { return baseDrawKey_; }
    void SetBaseDrawKey(int key) { baseDrawKey_ = key; }

private:
    friend class GameTaskManager;

    struct ChildNode {
        std::shared_ptr<GameTask> task;
        bool removed = false;
    };

    void Detach();
    // Takes node i out of the list: at once when no walk of this list is
    // running, else marked and dropped when the outermost walk ends, so the
    // walk never loses its place and the child outlives its own Update.
    void Unlink(size_t i);
    void Compact();

    Game* game_;
    GameTaskManager* manager_ = nullptr;
    std::weak_ptr<GameTask> parent_;
    std::vector<ChildNode> children_;
    const char* name_;
    bool updateEnabled_ = true;
    bool drawEnabled_ = true;
    bool suspended_ = false;
    bool dead_ = false;
    bool hasRun_ = false;
    int baseDrawKey_ = 0;
    int liveChildren_ = 0;
    int walking_ = 0;
    bool needsCompact_ = false;
};

// The root of the tree: a task with no behaviour of its own.
class RootTask : public GameTask {
public:
    explicit RootTask(Game* game) : GameTask(game, "Root Task") {}
};

}  // namespace qor
