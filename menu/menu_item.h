#pragma once
#include <cstdint>
#include <string>

namespace menu {

class MenuCanvas;
class MenuPage;

// Text colours of every item, by enabled and focused.
uint32_t ItemColour(bool enabled, bool focused);
constexpr uint32_t kTitleColour = 0xFFFFFFFFu;

// Player 0's logical buttons as the menus read them.
namespace button {
constexpr int kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
constexpr int kShot = 12, kCancel = 13, kStart = 18;
}  // namespace button
// A held direction repeats once it has been held this many frames.
constexpr int kRepeatFrames = 15;
// Player 0's button triggered this frame, or held for the repeat frames.
bool IsPressed(int bit);
bool IsTriggered(int bit);

class IMenuItem {
public:
    virtual ~IMenuItem() = default;
    virtual bool IsChosen() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void Reset() = 0;
    virtual void Update(bool focused) = 0;
    virtual void Draw(MenuCanvas* canvas) const = 0;
};

// A caption that reports its id to the page when a decide button is
// pressed on it.
class MenuItem : public IMenuItem {
public:
    MenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled);

    bool IsChosen() const override { return chosen_; }
    bool IsEnabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void Reset() override { chosen_ = false; }
    void Update(bool focused) override;
    void Draw(MenuCanvas* canvas) const override;

    // Marks the item chosen, plays the decide sound and reports the id.
    virtual void Choose();
    // SHOT or START triggered this frame.
    virtual bool IsDecidePressed() const;

    int GetId() const { return id_; }
    bool IsFocused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }
    float GetX() const { return x_; }
    float GetY() const { return y_; }
    const std::u16string& GetCaption() const { return caption_; }
    MenuPage* GetPage() const { return page_; }

protected:
    uint32_t Colour() const { return ItemColour(enabled_, focused_); }
    void ClearChosen() { chosen_ = false; }

private:
    MenuPage* page_;
    float x_, y_;
    std::u16string caption_;
    uint32_t flags_ = 0;
    int id_;
    bool focused_ = false;
    bool chosen_ = false;
    bool enabled_;
};

}  // namespace menu
