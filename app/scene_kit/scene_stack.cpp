/*
 * Keeps the order of the stacked scenes, gives each pushed scene its base draw key, and has the
 * scenes refresh their focus after a push or pop. RunSceneChangeLoop drives it by asking the top
 * scene for changes until the top stays the same.
 */
#include "app/scene_kit/scene_stack.h"

#include <algorithm>

#include "app/scene_kit/scene_task.h"

namespace scene {

void SceneStack::Push(SceneTask* scene) {
    if (!scene) return;
    // The key rises before it is handed out, so the first scene gets 2000 and the next 3000; a
    // later scene has the higher key.
    currentDrawKey_ += drawKeyStep_;
    scene->SetBaseDrawKey(currentDrawKey_);
    stack_.push_back(scene);
    scene->OnPush(this);
    UpdateFocusAll();
}

void SceneStack::Pop() {
    if (stack_.empty()) return;
    currentDrawKey_ -= drawKeyStep_;
    SceneTask* top = stack_.back();
    // The scene leaves the stack before OnPop runs, so the hook already sees the scene below as
    // the top.
    stack_.pop_back();
    top->OnPop(this);
    UpdateFocusAll();
}

SceneTask* SceneStack::At(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return stack_[static_cast<size_t>(index)];
}

bool SceneStack::Contains(const SceneTask* scene) const {
    return std::find(stack_.begin(), stack_.end(), scene) != stack_.end();
}

void SceneStack::Clear() {
    currentDrawKey_ = baseDrawKey_;
    stack_.clear();
}

void SceneStack::UpdateFocusAll() {
    // A focus change may push or pop; walk by index over what is there.
    for (size_t i = 0; i < stack_.size(); ++i) stack_[i]->UpdateFocus(this);
}

bool RunSceneChangeLoop(SceneStack* stack) {
    if (!stack) return true;
    SceneTask* top = stack->Top();
    for (int i = 0; i < kMaxSceneChangesPerStep; ++i) {
        if (!top) return true;
        top->CheckSceneChange(stack);
        SceneTask* now = stack->Top();
        // A scene that pops itself uncovers the one below, which is then asked in the same call.
        if (now == top) return true;
        top = now;
    }
    return false;
}

}  // namespace scene
