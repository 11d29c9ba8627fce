#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scene_kit/scene_stack.h"
#include "menu/menu_canvas.h"
#include "menu/menu_item.h"
#include "menu/menu_manager.h"
#include "menu/menu_page.h"
#include "platform/input/key_codes.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/main_menu_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/frontend/front_end_run.h"

namespace main_menu_fixtures {

namespace key = platform::input::key;
using scene::main_menu::MainMenuSceneTask;
using scene::main_menu::MainMenuTask;

// The main menu pushed over the started front end, driven by key presses.
class MainMenuRun : public ::testing::Test {
protected:
    void Start(fixtures::FrontEndRun::Options options = {}) {
        run_ = std::make_unique<fixtures::FrontEndRun>(options);
        ASSERT_TRUE(run_->OpenMainMenu());
        ASSERT_TRUE(WaitForMenu());
    }
    MainMenuSceneTask* Scene() { return run_->Scenes()->GetMainMenuScene(); }
    std::shared_ptr<MainMenuTask> Task() { return Scene()->GetTask(); }
    menu::MenuPage* Page() { return Task()->GetMenuManager()->GetTopPage(); }
    template <class T>
    std::shared_ptr<T> Item(int index) {
        return std::dynamic_pointer_cast<T>(Page()->ItemAt(index));
    }
    int State() { return Task() ? Task()->GetTaskState().current : -1; }
    bool WaitForMenu() {
        return run_->RunUntil([this] { return State() == MainMenuTask::kShowing; });
    }
    // One press of the key, and a frame with it released.
    void Tap(int code) {
        run_->Press(code);
        run_->Frame();
    }
    // Down to the item, then SHOT.
    void Choose(int downs) {
        for (int i = 0; i < downs; ++i) Tap(key::kDown);
        Tap(key::kZ);
    }
    bool Stacked() { return run_->Stack()->Contains(Scene()); }
    std::vector<menu::MenuCanvas::Text> Texts() {
        menu::MenuCanvas canvas;
        if (Page()) Page()->Paint(&canvas);
        return canvas.GetTexts();
    }
    std::u16string Title() {
        auto texts = Texts();
        return texts.empty() ? u"" : texts[0].text;
    }
    // The texts drawn in the value column of a row (caption at `y`).
    std::vector<std::u16string> ValuesAt(float y, float captionX = 48) {
        std::vector<std::u16string> out;
        for (const auto& t : Texts())
            if (t.x > captionX + 1 && t.y >= y - 0.5f && t.y <= y + 24.5f && t.text != u"<" && t.text != u">")
                out.push_back(t.text);
        return out;
    }

    std::unique_ptr<fixtures::FrontEndRun> run_;
};

}  // namespace main_menu_fixtures
