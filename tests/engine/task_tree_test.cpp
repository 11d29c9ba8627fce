/*
 * Checks how the task tree is walked, changed and drawn by comparing a log of calls with the
 * expected order. LogTask writes an entry on start, update, draw and destruction, and its hooks
 * let a test change the tree in the middle of a walk. Walk and DrawAll clear the log, run one pass
 * of the manager and return what was written. Ownership matters throughout: a shared pointer kept
 * by a test lets a task outlive its removal, and once it is dropped a "~" entry shows when the
 * tree let go.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game_task_manager.h"

namespace {

// A task that logs its calls and can run a hook from inside Update.
class LogTask : public qor::GameTask {
public:
    LogTask(std::vector<std::string>* log, std::string id)
        : qor::GameTask(nullptr, "LogTask"), log_(log), id_(std::move(id)) {}
    ~LogTask() override { log_->push_back("~" + id_); }
    void Start() override {
        log_->push_back("start " + id_);
        if (onStart) onStart(this);
    }
    void Update(qor::GameTime*) override {
        // Logged before the hook, so entries the hook causes come after the task's own.
        log_->push_back(id_);
        if (onUpdate) onUpdate(this);
    }
    void Draw(qor::GameTime*, int key) override { log_->push_back("draw " + id_ + " " + std::to_string(key)); }

    std::function<void(LogTask*)> onStart;
    std::function<void(LogTask*)> onUpdate;

private:
    std::vector<std::string>* log_;
    std::string id_;
};

class TaskTree : public ::testing::Test {
protected:
    std::shared_ptr<LogTask> Add(qor::GameTask* parent, const std::string& id) {
        return parent->AddChild(new LogTask(&log, id));
    }
    std::vector<std::string> Walk() {
        // Drops what came before, such as the start entries from set-up. The result is a copy, so
        // later destructions do not change it.
        log.clear();
        manager.Update(&time);
        return log;
    }
    std::vector<std::string> DrawAll() {
        log.clear();
        manager.Draw(&time);
        return log;
    }
    qor::GameTask* Root() { return manager.GetRootTask().get(); }

    // Declared before the manager and so destroyed after it: tasks still in the tree write their
    // "~" entries when the manager goes.
    std::vector<std::string> log;
    qor::GameTaskManager manager{nullptr};
    qor::GameTime time;
};

using Log = std::vector<std::string>;

TEST_F(TaskTree, EachTaskBeforeItsChildrenSiblingsInCreationOrder) {
    auto a = Add(Root(), "a");
    auto b = Add(Root(), "b");
    Add(a.get(), "a1");
    Add(a.get(), "a2");
    Add(b.get(), "b1");
    EXPECT_EQ(Walk(), (Log{"a", "a1", "a2", "b", "b1"}));
    EXPECT_EQ(std::string(Root()->GetName()), "Root Task");
}

TEST_F(TaskTree, StartRunsInsideAddChildWithManagerAndBaseKeySet) {
    Root()->SetBaseDrawKey(2000);
    auto a = Root()->AddChild(new LogTask(&log, "a"));
    EXPECT_EQ(log, (Log{"start a"}));
    EXPECT_EQ(a->GetManager(), &manager);
    EXPECT_EQ(a->GetBaseDrawKey(), 2000);
    EXPECT_EQ(a->GetParent().lock(), manager.GetRootTask());
}

TEST_F(TaskTree, ChildAddedDuringTheWalkIsReachedInTheSameWalk) {
    auto a = Add(Root(), "a");
    Add(Root(), "b");
    a->onUpdate = [this](LogTask* self) {
        // Appended behind b, so the walk meets it last, while a-child runs right after a.
        Add(Root(), "late");
        Add(self, "a-child");
        // Clearing the running hook destroys its closure, so this comes last and nothing captured
        // is used afterwards.
        self->onUpdate = nullptr;
    };
    EXPECT_EQ(Walk(), (Log{"a", "start late", "start a-child", "a-child", "b", "late"}));
}

TEST_F(TaskTree, SuspendedSubtreeFrozenDisabledTaskStillWalksChildren) {
    auto a = Add(Root(), "a");
    Add(a.get(), "a1");
    auto b = Add(Root(), "b");
    Add(b.get(), "b1");
    // Suspending cuts off the whole branch, so neither a nor a1 runs. Disabling skips only the
    // task's own Update, so b1 still runs.
    a->SetSuspended(true);
    b->SetUpdateEnabled(false);
    EXPECT_EQ(Walk(), (Log{"b1"}));
    EXPECT_FALSE(b->HasRun());
}

TEST_F(TaskTree, DeadTaskHasItsChildrenUpdatedThenIsUnlinked) {
    auto a = Add(Root(), "a");
    Add(a.get(), "a1");
    a->onUpdate = [](LogTask* self) { self->SetDead(); };
    EXPECT_EQ(Walk(), (Log{"a", "a1"}));
    EXPECT_EQ(Root()->GetChildCount(), 0);
    EXPECT_EQ(a->GetManager(), nullptr);
    // The root is still alive, so an expired parent means the link was cleared.
    EXPECT_TRUE(a->GetParent().expired());
    // Someone still holds it: it keeps drawing.
    EXPECT_FALSE(a->RegisterDraw(5));
}

TEST_F(TaskTree, RemovalsFromInsideUpdateAreSafe) {
    // Self, an unvisited sibling, and the parent's whole child list.
    auto a = Add(Root(), "a");
    auto b = Add(Root(), "b");
    auto c = Add(Root(), "c");
    std::weak_ptr<qor::GameTask> weakC = c;
    // Leaves the tree as the only owner of c. The hook holds it weakly for the same reason: a
    // captured shared pointer would keep c alive and hide the "~c" entry.
    c.reset();
    a->onUpdate = [this, weakC](LogTask* self) {
        EXPECT_TRUE(Root()->RemoveChild(weakC));
        EXPECT_TRUE(Root()->RemoveChild(self->weak_from_this()));
        self->onUpdate = nullptr;
    };
    Log walk = Walk();
    // c is not updated any more, yet it is destroyed only after b has run.
    EXPECT_EQ(walk, (Log{"a", "b", "~c"}));
    EXPECT_EQ(Root()->GetChildCount(), 1);

    auto d = Add(Root(), "d");
    // b empties the list it stands in itself; d, next in line, is released without an update.
    b->onUpdate = [this](LogTask*) { Root()->RemoveAllChildren(); };
    d.reset();
    walk = Walk();
    EXPECT_EQ(walk, (Log{"b", "~d"}));
    EXPECT_EQ(Root()->GetChildCount(), 0);
    EXPECT_TRUE(b->IsDead());
}

TEST_F(TaskTree, RefusesSecondParentAndCycles) {
    auto a = Add(Root(), "a");
    auto a1 = Add(a.get(), "a1");
    auto b = Add(Root(), "b");
    EXPECT_EQ(b->AddChild(std::static_pointer_cast<qor::GameTask>(a1)), nullptr);
    EXPECT_EQ(a1->GetParent().lock(), a);
    // a under its own grandchild: a has a parent, so try a fresh subtree.
    std::shared_ptr<qor::GameTask> top(new LogTask(&log, "top"));
    auto mid = top->AddChild(new LogTask(&log, "mid"));
    // top has no parent, so only a look at the ancestors of mid can find this cycle.
    EXPECT_EQ(mid->AddChild(top), nullptr);
    EXPECT_EQ(top->AddChild(top), nullptr);
    EXPECT_EQ(b->AddChild(nullptr), nullptr);
}

TEST_F(TaskTree, RemoveSubtreeGoesGrandchildrenFirstLastAddedFirst) {
    auto a = Add(Root(), "a");
    auto a1 = Add(a.get(), "a1");
    auto a2 = Add(a.get(), "a2");
    Add(a1.get(), "a1x");
    Add(a2.get(), "a2x");
    a1.reset();
    a2.reset();
    log.clear();
    EXPECT_TRUE(Root()->RemoveChild(a));
    // a2 was added last, so its branch goes first, each child before its parent. The test still
    // holds a, so no "~a" appears.
    EXPECT_EQ(log, (Log{"~a2x", "~a2", "~a1x", "~a1"}));
    EXPECT_FALSE(Root()->RemoveChild(a));
    std::shared_ptr<qor::GameTask> stranger(new LogTask(&log, "s"));
    EXPECT_FALSE(Root()->RemoveChild(stranger));
}

TEST_F(TaskTree, DrawNeedsHasRunKeysAscendingEqualKeysInRegistrationOrder) {
    Root()->SetBaseDrawKey(1000);
    auto a = Add(Root(), "a");
    auto b = Add(Root(), "b");
    auto c = Add(Root(), "c");
    // b registers before a, against creation order, so the equal keys show which order counts.
    EXPECT_TRUE(b->RegisterDraw(5));
    EXPECT_TRUE(a->RegisterDraw(5));
    EXPECT_TRUE(c->RegisterDraw(1));
    EXPECT_TRUE(c->RegisterDraw(9));
    EXPECT_EQ(DrawAll(), Log{});  // nothing has run yet
    c->SetUpdateEnabled(false);
    Walk();
    EXPECT_EQ(DrawAll(), (Log{"draw b 5", "draw a 5"}));
    c->SetUpdateEnabled(true);
    Walk();
    a->SetDrawEnabled(false);
    // An entry keeps the sum fixed at registration, 1000 + 5 = 1005, and Draw gets it less the
    // current base: 1005 - 1003 = 2. The order still follows the sums 1001, 1005 and 1009.
    b->SetBaseDrawKey(1003);
    EXPECT_EQ(DrawAll(), (Log{"draw c 1", "draw b 2", "draw c 9"}));
}

TEST_F(TaskTree, SuspendedOrRemovedTasksKeepDrawingWhileHeld) {
    auto a = Add(Root(), "a");
    auto b = Add(Root(), "b");
    a->RegisterDraw(1);
    b->RegisterDraw(2);
    Walk();
    a->SetSuspended(true);
    Root()->RemoveChild(b);
    EXPECT_EQ(DrawAll(), (Log{"draw a 1", "draw b 2"}));
    // The draw list does not own its tasks: with the last pointer gone, the next Draw skips b's
    // entry and drops it.
    b.reset();
    EXPECT_EQ(DrawAll(), (Log{"draw a 1"}));
    EXPECT_EQ(manager.GetDrawEntryCount(), 1u);
}

TEST_F(TaskTree, ResetRootReleasesTheTreeEvenFromInsideTheWalk) {
    auto a = Add(Root(), "a");
    Add(Root(), "b");
    // Drops a while its own Update is running. The test gives up its pointer below, so the walk
    // itself has to keep a alive until the hook returns.
    a->onUpdate = [this](LogTask*) { manager.ResetRoot(nullptr); };
    a.reset();
    Log walk = Walk();
    EXPECT_EQ(walk.front(), "a");
    EXPECT_EQ(Root()->GetChildCount(), 0);
    EXPECT_EQ(Root()->GetManager(), &manager);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "~a"), 1);
}

}  // namespace
