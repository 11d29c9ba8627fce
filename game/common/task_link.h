#pragma once
#include <memory>

namespace game {

// A weak link to a stage task that also keeps the task's address. Asking
// for the task while it lives then reads its use count instead of taking
// and dropping a share (two locked operations), which enemies and bullets
// do many times a frame. The task tree lives on the main thread, so the
// task cannot go between the check and the use.
template <class T>
class TaskLink {
public:
    TaskLink& operator=(const std::shared_ptr<T>& task) {
        weak_ = task;
        task_ = task.get();
        return *this;
    }
    void reset() {
        weak_.reset();
        task_ = nullptr;
    }
    // The task, or null once it is gone.
    T* get() const { return weak_.expired() ? nullptr : task_; }
    std::shared_ptr<T> lock() const { return weak_.lock(); }

private:
    std::weak_ptr<T> weak_;
    T* task_ = nullptr;
};

}  // namespace game
