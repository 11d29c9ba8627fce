#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/direct_input_manager.h"
#include "engine/input/input_manager.h"
#include "engine/input/key_config.h"
#include "menu/menu_canvas.h"
#include "menu/menu_manager.h"
#include "menu/menu_page.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"

namespace menu_fixtures {

namespace key = platform::input::key;

// Player 0's keyboard and pad 0, played frame by frame through the real
// device and input-word path with the default key configuration: arrows
// move, Z decides, X cancels, RETURN is START.
class MenuInput {
public:
    MenuInput() : script_(std::make_shared<platform::input::ScriptedInput>()) {
        script_->AddPad();
        for (int p = 0; p < 4; ++p) configs_[p] = qor::input::DefaultKeyConfig(p);
        qor::input::InputManager::Create();
        qor::input::DirectInputManager::Create(nullptr, platform::input::CreateScriptedInputBackend(script_));
    }
    ~MenuInput() {
        qor::input::DirectInputManager::Destroy();
        qor::input::InputManager::Destroy();
    }
    MenuInput(const MenuInput&) = delete;
    MenuInput& operator=(const MenuInput&) = delete;

    // Held on the next `frames` steps.
    void HoldKey(int code, int frames = 1) { script_->HoldKey(frame_, frame_ + frames - 1, code); }
    void HoldPadButton(int button, int frames = 1) { script_->HoldPadButton(frame_, frame_ + frames - 1, 0, button); }
    // One step's devices and input words, as the frame loop reads them.
    void Step() {
        auto* devices = qor::input::DirectInputManager::GetInstance();
        devices->PollKeyboard();
        devices->PollJoysticks();
        qor::input::InputManager::GetInstance()->StepInput(configs_);
        ++frame_;
    }
    qor::input::KeyConfig* Configs() { return configs_; }

private:
    std::shared_ptr<platform::input::ScriptedInput> script_;
    qor::input::KeyConfig configs_[4];
    int frame_ = 0;
};

// A manager that keeps what its pages asked for; EXIT (1) pops the page.
class RecordingManager : public menu::MenuManager {
public:
    explicit RecordingManager(AppGame* game = nullptr) : MenuManager(game) {}
    void PlaySound(int kind) override { sounds.push_back(kind); }
    void OnCommand(int id) override {
        commands.push_back(id);
        if (id == 1) PopPage();
    }
    std::vector<int> sounds;
    std::vector<int> commands;
};

// A page whose Build is given by the test, with the builders in reach.
class ScriptedPage : public menu::MenuPage {
public:
    using Builder = std::function<void(ScriptedPage*)>;
    ScriptedPage(menu::MenuManager* manager, Builder build) : MenuPage(manager), build_(std::move(build)) {}
    void Build() override {
        if (build_) build_(this);
    }
    using MenuPage::AddButtonScanItems;
    using MenuPage::AddChoiceItems;
    using MenuPage::AddItems;
    using MenuPage::AddSpinItems;
    using MenuPage::SetCenteredTitle;
    using MenuPage::SetTitle;

private:
    Builder build_;
};

// The texts of the manager's top page this frame.
inline std::vector<menu::MenuCanvas::Text> TopTexts(const menu::MenuManager& manager) {
    menu::MenuCanvas canvas;
    if (menu::MenuPage* page = manager.GetTopPage()) page->Paint(&canvas);
    return canvas.GetTexts();
}

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace menu_fixtures
