#pragma once
#include <cstddef>
#include <iterator>

namespace game {

class NodeListBase;

// The links a NodeList threads through its elements, which derive from it.
// An element destroyed while linked leaves its list, so a list never points
// at freed memory.
class NodeListHook {
public:
    NodeListHook() = default;
    // A copy of an element is a new element: it is in no list.
    NodeListHook(const NodeListHook&) {}
    // An assigned element keeps its own links, so assigning one to itself
    // is safe without a test.
    NodeListHook& operator=(const NodeListHook&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
    ~NodeListHook() { Unlink(); }

    bool IsLinked() const { return list_ != nullptr; }
    // Leaves the list it is in; nothing when in none.
    void Unlink();

private:
    friend class NodeListBase;
    template <class T>
    friend class NodeList;

    NodeListHook* prev_ = nullptr;
    NodeListHook* next_ = nullptr;
    NodeListBase* list_ = nullptr;
};

// The untyped part of NodeList: a ring through a sentinel, the count, and
// the walks in progress. Each walk holds the node it visits next: an unlink
// of that node moves it on, and a node linked just before it becomes it, so
// a walk visits everything after its current place and nothing twice.
class NodeListBase {
public:
    NodeListBase() { head_.prev_ = head_.next_ = &head_; }
    ~NodeListBase() { UnlinkAll(); }
    NodeListBase(const NodeListBase&) = delete;
    NodeListBase& operator=(const NodeListBase&) = delete;

    size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Every element leaves the list (none is destroyed).
    void UnlinkAll();

protected:
    // A walk's next node; unlinking that node moves the walk on past it.
    struct Walk {
        NodeListHook* next;
        Walk* outer;
    };

    void LinkBefore(NodeListHook* at, NodeListHook* node);
    void Unlink(NodeListHook* node);
    void BeginWalk(Walk* walk, NodeListHook* first) {
        walk->next = first;
        walk->outer = walks_;
        walks_ = walk;
    }
    void EndWalk(Walk* walk) { walks_ = walk->outer; }

    NodeListHook head_;
    size_t count_ = 0;
    Walk* walks_ = nullptr;

    friend class NodeListHook;
};

inline void NodeListHook::Unlink() {
    if (list_) list_->Unlink(this);
}

inline void NodeListBase::LinkBefore(NodeListHook* at, NodeListHook* node) {
    if (node == at) return;
    node->Unlink();
    for (Walk* w = walks_; w; w = w->outer)
        if (w->next == at) w->next = node;
    node->prev_ = at->prev_;
    node->next_ = at;
    at->prev_->next_ = node;
    at->prev_ = node;
    node->list_ = this;
    ++count_;
}

inline void NodeListBase::Unlink(NodeListHook* node) {
    for (Walk* w = walks_; w; w = w->outer)
        if (w->next == node) w->next = node->next_;
    node->prev_->next_ = node->next_;
    node->next_->prev_ = node->prev_;
    node->prev_ = node->next_ = nullptr;
    node->list_ = nullptr;
    --count_;
}

inline void NodeListBase::UnlinkAll() {
    while (head_.next_ != &head_) Unlink(head_.next_);
}

// A counted, intrusive, doubly linked list of T, where T derives from
// NodeListHook. The list does not own its elements; DisposeAll and the
// walk's callbacks decide what becomes of them. Any element may leave the
// list (or be destroyed) during ForEach, including the one being visited.
template <class T>
class NodeList : public NodeListBase {
public:
    template <class Node, class Hook>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Node*;
        using reference = Node&;

        Iterator() = default;
        explicit Iterator(Hook* at) : at_(at) {}
        reference operator*() const { return *static_cast<Node*>(at_); }
        pointer operator->() const { return static_cast<Node*>(at_); }
        Iterator& operator++() {
            at_ = at_->next_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--() {
            at_ = at_->prev_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        friend class NodeList;
        Hook* at_ = nullptr;
    };
    using iterator = Iterator<T, NodeListHook>;
    using const_iterator = Iterator<const T, const NodeListHook>;

    iterator begin() { return iterator(head_.next_); }
    iterator end() { return iterator(&head_); }
    const_iterator begin() const { return const_iterator(head_.next_); }
    const_iterator end() const { return const_iterator(&head_); }

    T& Front() { return *static_cast<T*>(head_.next_); }
    T& Back() { return *static_cast<T*>(head_.prev_); }

    // Linking an element moves it out of any list it was in.
    void PushBack(T& node) { LinkBefore(&head_, &node); }
    void PushFront(T& node) { LinkBefore(head_.next_, &node); }
    void InsertBefore(iterator at, T& node) { LinkBefore(at.at_, &node); }
    // Unlinks the element at `at`; the iterator after it.
    iterator Erase(iterator at) {
        NodeListHook* next = at.at_->next_;
        Unlink(at.at_);
        return iterator(next);
    }
    void Remove(T& node) {
        if (Contains(node)) Unlink(&node);
    }
    bool Contains(const T& node) const { return static_cast<const NodeListHook&>(node).list_ == this; }

    // Calls f(T&) for each element in order. f may unlink or destroy any
    // element, and elements it links after the one being visited are
    // visited too.
    template <class F>
    void ForEach(F&& f) {
        Walk walk;
        BeginWalk(&walk, head_.next_);
        while (walk.next != &head_) {
            NodeListHook* at = walk.next;
            walk.next = at->next_;
            f(*static_cast<T*>(at));
        }
        EndWalk(&walk);
    }

    // Unlinks every element and hands it to dispose (for an owning list:
    // delete), front to back.
    template <class D>
    void DisposeAll(D&& dispose) {
        while (!Empty()) {
            T* node = static_cast<T*>(head_.next_);
            Unlink(head_.next_);
            dispose(node);
        }
    }
};

}  // namespace game
