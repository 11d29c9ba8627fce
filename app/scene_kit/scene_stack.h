#pragma once
#include <deque>

namespace scene {

class SceneTask;

// The stacked scenes, bottom first. Holds no ownership: the scene manager
// owns the scenes.
class SceneStack {
public:
    static constexpr int kBaseDrawKey = 1000;
    static constexpr int kDrawKeyStep = 1000;

    SceneStack() = default;
    virtual ~SceneStack() = default;
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    void Push(SceneTask* scene);
    void Pop();
    SceneTask* Top() const { return stack_.empty() ? nullptr : stack_.back(); }
    SceneTask* At(int index) const;
    bool Contains(const SceneTask* scene) const;
    int GetCount() const { return static_cast<int>(stack_.size()); }
    // Empties the stack without telling the scenes (shutdown only).
    void Clear();
    int GetCurrentDrawKey() const { return currentDrawKey_; }

private:
    void UpdateFocusAll();

    int baseDrawKey_ = kBaseDrawKey;
    int drawKeyStep_ = kDrawKeyStep;
    int currentDrawKey_ = kBaseDrawKey;
    std::deque<SceneTask*> stack_;
};

// Asks the top scene for changes until a call leaves the same scene on top.
// Bounded: a flow that keeps changing the top for this many calls in one
// step is cut off for the step (returns false) instead of hanging the frame.
constexpr int kMaxSceneChangesPerStep = 64;
bool RunSceneChangeLoop(SceneStack* stack);

}  // namespace scene
