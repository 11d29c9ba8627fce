#pragma once
#include <deque>
#include <memory>

class AppGame;

namespace qor::graphics {
class SpriteFont;
}

namespace menu {

class MenuPage;

// A stack of pages of which only the top one reads input and draws. The
// screens that own a menu derive their manager from this one: it fetches
// the font, pushes the first page and handles the commands the pages report.
class MenuManager {
public:
    enum Sound : int { kSoundCursor = 0, kSoundDecide = 1, kSoundCancel = 2, kSoundCancel2 = 3 };

    explicit MenuManager(AppGame* game) : game_(game) {}
    virtual ~MenuManager();
    MenuManager(const MenuManager&) = delete;
    MenuManager& operator=(const MenuManager&) = delete;

    // The font the items draw with; null draws nothing.
    virtual const qor::graphics::SpriteFont* GetFont() const { return nullptr; }
    // Fetches the font and pushes the first page.
    virtual void Build() {}
    // Every page popped, then Build: the menu starts over at its first page.
    virtual void Reset();
    // The top page's update. The page is held through the call, so a
    // command it reports may push a page or pop this one while it runs.
    virtual void Update();
    virtual void PlaySound(int kind);
    virtual void PopPage();
    virtual void OnCommand(int id) { (void)id; }
    // The top page only.
    virtual void Draw();

    // Builds the page and pushes it; returns it.
    template <class Page, class... Args>
    Page* OpenPage(Args&&... args) {
        auto page = std::make_shared<Page>(this, std::forward<Args>(args)...);
        Page* raw = page.get();
        PushPage(std::move(page));
        return raw;
    }
    void PushPage(std::shared_ptr<MenuPage> page);
    // The top page with its cursor item drawn focused from the first frame.
    void FocusTopPage();

    AppGame* GetAppGame() const { return game_; }
    bool IsEmpty() const { return pages_.empty(); }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    MenuPage* GetTopPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }

private:
    AppGame* game_;
    std::deque<std::shared_ptr<MenuPage>> pages_;
};

}  // namespace menu
