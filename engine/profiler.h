#pragma once
#include <cstdint>
#include <memory>

namespace qor {

// Where the frame loop and the game's managers time their work: named,
// coloured sections that nest, one frame at a time. The debug tools
// implement it; code below them holds it through a weak handle and simply
// times nothing while there is none.
class IProfiler {
public:
    // False when the section does not fit the frame; nothing is recorded.
    virtual bool Begin(const char* name, uint32_t colour) = 0;
    // Closes the innermost open section; false when none is open.
    virtual bool End() = 0;
    // A new frame: closes and forgets every section of the last one.
    virtual void ResetFrame() = 0;
    // Draws the frame's sections (closing those still open).
    virtual void Render() = 0;

protected:
    ~IProfiler() = default;
};

// Opens a section and closes it on every way out of the block. A section
// that did not fit closes nothing, so a scope never closes one it did not
// open and the nesting of the others stays right.
class ProfileSection {
public:
    ProfileSection(std::shared_ptr<IProfiler> profiler, const char* name, uint32_t colour) {
        if (profiler && profiler->Begin(name, colour)) profiler_ = std::move(profiler);
    }
    ~ProfileSection() {
        if (profiler_) profiler_->End();
    }
    ProfileSection(const ProfileSection&) = delete;
    ProfileSection& operator=(const ProfileSection&) = delete;

    bool IsOpen() const { return profiler_ != nullptr; }

private:
    // Held, not borrowed: the section ends on the profiler it began on even
    // if the tree lets go of it meanwhile.
    std::shared_ptr<IProfiler> profiler_;
};

}  // namespace qor
