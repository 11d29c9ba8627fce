#pragma once
#include <memory>

#include "app/scene_kit/scene_stack.h"
#include "app/scene_kit/scene_task.h"

namespace scene {

// A scene that runs one task while it is stacked, as most scenes do: the
// push adds a new task, the scene pops itself once the task is done, and
// the pop removes the task with every other child. The scene keeps what
// it needs around the task through the hooks.
template <class Task>
class TaskScene : public SceneTask {
public:
    using SceneTask::SceneTask;

    void OnPush(SceneStack*) override { task_ = AddChild(CreateTask()); }
    void CheckSceneChange(SceneStack* stack) override {
        auto task = task_.lock();
        if (task && IsTaskDone(*task)) OnTaskDone(stack, *task);
    }
    void OnPop(SceneStack*) override {
        OnPopping(task_.lock().get());
        RemoveAllChildren();
        task_.reset();
    }

    std::shared_ptr<Task> GetTask() const { return task_.lock(); }

protected:
    // The task of this push.
    virtual Task* CreateTask() = 0;
    virtual bool IsTaskDone(const Task& task) const { return task.IsDone(); }
    // The scene pops itself unless it does more.
    virtual void OnTaskDone(SceneStack* stack, Task&) { stack->Pop(); }
    // Before the task goes (null when it is gone already): what the scene
    // reads from it and resets for the next push.
    virtual void OnPopping(Task*) {}

private:
    std::weak_ptr<Task> task_;
};

}  // namespace scene
