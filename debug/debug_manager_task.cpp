/*
 * Builds the debug layer, refreshes it once a frame and switches its parts from the keyboard.
 * InstallDebugManager hangs the manager under the root task and registers it with the application,
 * where GetDebugManager finds it again. Start loads the shared texture and font, then adds the
 * widgets as children; the manager keeps only weak pointers to them, so each use must cope with a
 * widget that is gone. Update records the viewport size, empties the text boxes and then handles
 * the keys.
 */
#include "debug/debug_manager_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "debug/fps_task.h"
#include "debug/heap_task.h"
#include "debug/profile_task.h"
#include "debug/text_box_task.h"
#include "engine/input/input_manager.h"
#include "platform/input/key_codes.h"

namespace debug {

namespace {

using Anchor = WidgetBaseTask::Anchor;

// The arguments of one SetLayout call, kept as constants so that the placing of all widgets can be
// read together.
struct Layout {
    int32_t anchor;
    float offsetX, offsetY, width, height;
};
constexpr Layout kFpsLayout{Anchor::kLeftTop, 8.0f, 8.0f, 0.0f, 0.0f};
constexpr Layout kHeapLayout{Anchor::kLeftTop, 8.0f, 32.0f, 0.0f, 0.0f};
constexpr Layout kProfileLayout{Anchor::kLeftBottom, 8.0f, -8.0f, 0.0f, 64.0f};
constexpr Layout kRightTextLayout{Anchor::kRightTop, -8.0f, 8.0f, 240.0f, 640.0f};
constexpr Layout kLeftTextLayout{Anchor::kLeftMiddle, 8.0f, -160.0f, 0.0f, 0.0f};

// The layout is set before the widget joins the tree, so it is never a child without a place. The
// template keeps the concrete type for the caller's weak pointer.
template <class T>
std::shared_ptr<T> AddWidget(DebugManagerTask* manager, T* widget, const Layout& layout) {
    widget->SetLayout(layout.anchor, layout.offsetX, layout.offsetY, layout.width, layout.height);
    return manager->AddChild(widget);
}

// Does nothing for an empty pointer, which is what the getters return once a widget has gone.
template <class T>
void FlipDraw(const std::shared_ptr<T>& widget) {
    if (widget) widget->SetDrawEnabled(!widget->IsDrawEnabled());
}

// Keys 1 to 6; each fires on the frame it goes down.
struct ToggleKey {
    int code;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*apply)(DebugManagerTask& manager);
};
const ToggleKey kToggleKeys[] = {
    {platform::input::key::k1, [](DebugManagerTask& m) { m.SetDrawEnabled(!m.IsDrawEnabled()); }},
    {platform::input::key::k2, [](DebugManagerTask& m) { FlipDraw(m.GetFPSTask()); }},
    {platform::input::key::k3,
     [](DebugManagerTask& m) {
         if (auto heap = m.GetHeapTask()) heap->CycleMode();
     }},
    {platform::input::key::k4, [](DebugManagerTask& m) { FlipDraw(m.GetProfileTask()); }},
    {platform::input::key::k5, [](DebugManagerTask& m) { FlipDraw(m.GetRightTextBox()); }},
    {platform::input::key::k6, [](DebugManagerTask& m) { FlipDraw(m.GetLeftTextBox()); }},
};

}  // namespace

DebugManagerTask::DebugManagerTask(AppGame* game) : AppGameTask("DebugManagerTask", game) {}

DebugManagerTask::~DebugManagerTask() = default;

void DebugManagerTask::Start() {
    AppGame* game = GetAppGame();
    // Without a content manager the texture and font stay empty, but the widgets are still
    // created.
    if (app::GetContentManager(game)) {
        whiteTexture_ = app::GetTexture(game, "white_texture.png");
        font_ = app::GetSpriteFont(game, "debugfont.font");
    }
    fps_ = AddWidget(this, new FPSTask(game, this), kFpsLayout);
    profile_ = AddWidget(this, new ProfileTask(game, this), kProfileLayout);
    heap_ = AddWidget(this, new HeapTask(game, this), kHeapLayout);
    rightText_ = AddWidget(this, new TextBoxTask(game, this), kRightTextLayout);
    leftText_ = AddWidget(this, new TextBoxTask(game, this), kLeftTextLayout);
    // With no game, or outside debug mode, the layer starts hidden.
    SetDrawEnabled(game && game->IsDebugMode());
}

void DebugManagerTask::Update(qor::GameTime*) {
    AppGame* game = GetAppGame();
    if (!game) return;
    const qor::graphics::Viewport& v = game->GetGraphicsDevice()->GetViewport();
    screenWidth_ = static_cast<float>(v.width);
    screenHeight_ = static_cast<float>(v.height);
    // Text lasts for one frame: whoever writes to a box must do so again each frame, after this
    // update.
    if (auto box = GetRightTextBox()) box->ClearText();
    if (auto box = GetLeftTextBox()) box->ClearText();
    if (game->IsDebugMode()) ApplyToggleKeys(qor::input::InputManager::GetKeyStates());
}

// Tests every entry, so keys 1 and 2 going down in the same frame both take effect. A null key
// array changes nothing.
void DebugManagerTask::ApplyToggleKeys(const int* keys) {
    if (!keys) return;
    for (const ToggleKey& k : kToggleKeys)
        if (qor::input::IsKeyTriggered(k.code, keys)) k.apply(*this);
}

std::shared_ptr<DebugManagerTask> GetDebugManager(const AppGame* game) {
    // Only InstallDebugManager sets the task, and it sets a DebugManagerTask.
    return game ? std::static_pointer_cast<DebugManagerTask>(game->GetDebugManagerTask()) : nullptr;
}

std::shared_ptr<DebugManagerTask> InstallDebugManager(AppGame* game) {
    if (!game || !game->GetTaskManager()) return nullptr;
    auto root = game->GetTaskManager()->GetRootTask();
    if (!root) return nullptr;
    auto manager = root->AddChild(new DebugManagerTask(game));
    // The profile task is read once, here; profile_ is filled by Start, so it is empty before that
    // has run.
    game->SetDebugManagerTask(manager, manager->GetProfileTask());
    return manager;
}

}  // namespace debug
