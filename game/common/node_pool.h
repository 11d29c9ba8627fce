#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/common/node_list.h"

namespace game {

// The store of a manager that keeps many small things of a few types (the
// bullets, the gems): every node is allocated once, at construction, and is
// on exactly one list at any time: the free list, or the list of the type it
// was acquired as. Nodes move between them only through Acquire and Release;
// the type lists handed out are for walking and for the nodes' fields.
//
// Acquire takes the free list's front and Release puts a node back at the
// front, so the node released last is the next one acquired: play depends
// on that order. The active count is the number of nodes on the type lists,
// and the peak is the most there have been at once.
template <class T, int32_t kTypes>
class NodePool {
public:
    static constexpr int32_t kTypeCount = kTypes;
    // A parameter table asking for more gets this many.
    static constexpr int32_t kMaxSize = 65536;

    // The size for a requested one: negative gives 0, more than kMaxSize
    // gives kMaxSize.
    static constexpr int32_t SizeFor(int32_t requested) { return std::clamp(requested, 0, kMaxSize); }
    static constexpr bool IsType(int32_t type) { return type >= 0 && type < kTypes; }

    explicit NodePool(int32_t requested) : nodes_(static_cast<size_t>(SizeFor(requested))) {
        for (T& node : nodes_) free_.PushBack(node);
    }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // The free list's front, moved to the back of `type`'s list and counted;
    // null for a type outside 0..kTypes-1 or an exhausted pool. Its fields
    // are as its last user left them: the caller sets every one it reads.
    T* Acquire(int32_t type) {
        if (!IsType(type) || free_.Empty()) return nullptr;
        T& node = free_.Front();
        lists_[static_cast<size_t>(type)].PushBack(node);
        ++active_;
        peak_ = std::max(peak_, active_);
        return &node;
    }

    // A live node back to the front of the free list, from whichever type
    // list holds it (a node may change its type field while it lives).
    // False, and nothing changes, for a node that is free already or not on
    // this pool's lists: a second release must not count twice.
    bool Release(T& node) {
        for (NodeList<T>& list : lists_) {
            if (!list.Contains(node)) continue;
            free_.PushFront(node);  // linking moves it off `list`
            --active_;
            return true;
        }
        return false;
    }

    int32_t Size() const { return static_cast<int32_t>(nodes_.size()); }
    int32_t ActiveCount() const { return active_; }
    int32_t PeakCount() const { return peak_; }
    // By type 0..kTypes-1 (the caller keeps to that range).
    NodeList<T>& List(int32_t type) { return lists_[static_cast<size_t>(type)]; }
    const NodeList<T>& List(int32_t type) const { return lists_[static_cast<size_t>(type)]; }
    std::array<NodeList<T>, kTypes>& Lists() { return lists_; }
    const std::array<NodeList<T>, kTypes>& Lists() const { return lists_; }
    const NodeList<T>& FreeList() const { return free_; }

    // Every live node through a sprite batch, type by type in list order:
    // Begin, draw(node) for each, End. The batch drops what does not fit
    // one pass, so a new pass starts after every Batch::kMaxSprites.
    template <class Batch, class F>
    void DrawInPasses(Batch& batch, F&& draw) const {
        batch.Begin();
        uint32_t inPass = 0;
        for (const NodeList<T>& list : lists_) {
            for (const T& node : list) {
                if (inPass == Batch::kMaxSprites) {
                    batch.End();
                    batch.Begin();
                    inPass = 0;
                }
                draw(node);
                ++inPass;
            }
        }
        batch.End();
    }

private:
    // Declared first: the lists unlink the nodes before the nodes go.
    std::vector<T> nodes_;
    NodeList<T> free_;
    std::array<NodeList<T>, kTypes> lists_;
    int32_t active_ = 0;
    int32_t peak_ = 0;
};

}  // namespace game
