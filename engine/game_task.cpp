#include "engine/game_task.h"

#include <utility>

#include "engine/game_task_manager.h"

namespace qor {

GameTask::GameTask(Game* game, const char* name) : game_(game), name_(name) {}

GameTask::~GameTask() { RemoveAllChildren(); }

std::shared_ptr<GameTask> GameTask::AddChild(std::shared_ptr<GameTask> child) {
    if (!child || child->parent_.lock()) return {};
    // Refuse a child that is this task or one of its ancestors.
    for (GameTask* p = this; p;) {
        if (p == child.get()) return {};
        auto up = p->parent_.lock();
        p = up.get();
    }
    children_.push_back(ChildNode{child, false});
    ++liveChildren_;
    child->parent_ = weak_from_this();
    child->manager_ = manager_;
    child->baseDrawKey_ = baseDrawKey_;
    child->Start();
    return child;
}

void GameTask::Detach() {
    parent_.reset();
    manager_ = nullptr;
    dead_ = true;
}

void GameTask::Unlink(size_t i) {
    ChildNode& node = children_[i];
    if (node.removed) return;
    --liveChildren_;
    if (walking_ > 0) {
        node.removed = true;
        needsCompact_ = true;
        if (node.task) node.task->Detach();
        return;
    }
    std::shared_ptr<GameTask> child = std::move(node.task);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    if (child) child->Detach();
    // The list's reference is gone; `child` goes at the end of this scope.
}

void GameTask::Compact() {
    needsCompact_ = false;
    // Destructors of the dropped tasks may touch this list, so they run
    // only after it is consistent again.
    std::vector<std::shared_ptr<GameTask>> dropped;
    std::vector<ChildNode> kept;
    kept.reserve(children_.size());
    for (auto& node : children_) {
        if (node.removed)
            dropped.push_back(std::move(node.task));
        else
            kept.push_back(std::move(node));
    }
    children_.swap(kept);
}

bool GameTask::RemoveChild(const std::weak_ptr<GameTask>& weak) {
    std::shared_ptr<GameTask> child = weak.lock();
    if (!child) return false;
    auto find = [&]() -> size_t {
        for (size_t i = 0; i < children_.size(); ++i)
            if (!children_[i].removed && children_[i].task == child) return i;
        return children_.size();
    };
    if (find() == children_.size()) return false;
    child->RemoveAllChildren();
    size_t i = find();
    if (i == children_.size()) return true;  // someone took it out meanwhile
    Unlink(i);
    return true;
}

void GameTask::RemoveAllChildren() {
    for (;;) {
        size_t i = children_.size();
        while (i > 0 && children_[i - 1].removed) --i;
        if (i == 0) break;
        std::shared_ptr<GameTask> child = children_[i - 1].task;
        if (child) {
            child->RemoveAllChildren();
            // Its subtree's destructors may have changed this list.
            i = children_.size();
            while (i > 0 && (children_[i - 1].removed || children_[i - 1].task != child)) --i;
            if (i == 0) continue;
        }
        Unlink(i - 1);
    }
}

void GameTask::UpdateChildren(GameTime* time) {
    if (suspended_) return;
    ++walking_;
    // Index-based: children appended during the walk are reached in it, and
    // no node is erased while the walk runs.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].removed) continue;
        GameTask* c = children_[i].task.get();
        if (!c || c->dead_) {
            Unlink(i);
            continue;
        }
        if (!c->suspended_ && c->updateEnabled_) {
            c->Update(time);
            c->hasRun_ = true;
        }
        c->UpdateChildren(time);
        if (c->dead_) Unlink(i);
    }
    if (--walking_ == 0 && needsCompact_) Compact();
}

bool GameTask::RegisterDraw(int relativeKey) {
    if (!manager_) return false;
    std::shared_ptr<GameTask> self = weak_from_this().lock();
    if (!self) return false;
    return manager_->AddDrawEntry(relativeKey + baseDrawKey_, self);
}

std::vector<std::shared_ptr<GameTask>> GameTask::GetChildren() const {
    std::vector<std::shared_ptr<GameTask>> out;
    for (const auto& node : children_)
        if (!node.removed && node.task) out.push_back(node.task);
    return out;
}

}  // namespace qor
