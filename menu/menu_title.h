/*
 * Holds a page's heading, whose text, position and flags are fixed at construction, and adds it to
 * a canvas on each Draw. MenuPage calls the empty Reset and Update hooks before those of its
 * items.
 */
#pragma once
#include <cstdint>
#include <string>

namespace menu {

class MenuCanvas;
class MenuPage;

// A page's heading, in white.
class MenuTitle {
public:
    enum Flags : uint32_t { kLeft = 0, kCentred = 1 };

    MenuTitle(MenuPage* page, float x, float y, std::u16string text, uint32_t flags)
        : page_(page), x_(x), y_(y), text_(std::move(text)), flags_(flags) {}
    virtual ~MenuTitle() = default;
    virtual void Reset() {}
    virtual void Update() {}
    virtual void Draw(MenuCanvas* canvas) const;

    const std::u16string& GetText() const { return text_; }
    MenuPage* GetPage() const { return page_; }

private:
    MenuPage* page_;
    float x_, y_;
    std::u16string text_;
    uint32_t flags_;
};

}  // namespace menu
