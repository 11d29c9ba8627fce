/*
 * Exercises an intrusive list whose links sit inside the elements, so linking copies nothing and
 * an element takes itself out when it is destroyed. The tests link small numbered items, change
 * the list by hand or from inside a ForEach callback, and compare the values left with the values
 * visited. Size is checked alongside the contents, because the count has to follow when an element
 * leaves by itself or moves to another list. The last tests cover handing elements over for
 * deletion and a list that is destroyed before its elements.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/node_list.h"

namespace {

// The base class carries the links, so an Item can be on one list at a time and must stay at its
// address while it is linked.
struct Item : game::NodeListHook {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const game::NodeList<Item>& list) {
    std::vector<int> out;
    for (const Item& i : list) out.push_back(i.value);
    return out;
}

TEST(NodeList, CountsWhatItLinksAndElementsLeaveWhenDestroyed) {
    game::NodeList<Item> list;
    Item a(1), b(2);
    auto c = std::make_unique<Item>(3);
    list.PushBack(a);
    list.PushBack(*c);
    list.PushFront(b);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.Size(), 3u);
    // No call on the list happens here: the element's destructor has to unlink it and lower the
    // count of the list it was on.
    c.reset();  // destroyed while linked
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.Size(), 2u);

    // Linking into another list moves it; both counts follow.
    game::NodeList<Item> other;
    other.PushBack(a);
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    EXPECT_EQ(Values(other), (std::vector<int>{1}));
    EXPECT_EQ(list.Size() + other.Size(), 2u);

    // Removing from a list the element is not in changes nothing.
    list.Remove(a);
    // `a` now belongs to `other`, so a Remove through the wrong list must not pull it out of there
    // or lower either count.
    EXPECT_EQ(other.Size(), 1u);
    // Linking an element where it already is keeps it there.
    list.PushFront(b);
    EXPECT_EQ(Values(list), (std::vector<int>{2}));
    EXPECT_EQ(list.Size(), 1u);

    // Erase gives back the position after the erased element. `b` was the last one left, so that
    // position is the end.
    auto it = list.Erase(list.begin());
    EXPECT_TRUE(it == list.end());
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(b.IsLinked());
}

TEST(NodeList, AWalkSurvivesWhateverItsCallbackUnlinksOrLinks) {
    // Five elements 0..4; when the walk reaches element `at`, it does `action`.
    enum Action {
        kUnlinkSelf,
        kDestroySelf,
        kUnlinkNext,
        kDestroyNext,
        kUnlinkPrevious,
        kPushBack,
        kPushFrontNew,
        kUnlinkAll
    };
    struct Case {
        const char* name;
        Action action;
        int at;
        std::vector<int> visited;
        std::vector<int> after;
    } cases[] = {
        {"unlink the visited element", kUnlinkSelf, 2, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {"destroy the visited element", kDestroySelf, 2, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {"unlink the next one", kUnlinkNext, 1, {0, 1, 3, 4}, {0, 1, 3, 4}},
        {"destroy the next one", kDestroyNext, 1, {0, 1, 3, 4}, {0, 1, 3, 4}},
        {"unlink the last from the one before", kUnlinkNext, 3, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"unlink one already visited", kUnlinkPrevious, 3, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {"link a new one at the end", kPushBack, 4, {0, 1, 2, 3, 4, 9}, {0, 1, 2, 3, 4, 9}},
        {"link a new one before the walk", kPushFrontNew, 2, {0, 1, 2, 3, 4}, {9, 0, 1, 2, 3, 4}},
        {"empty the list", kUnlinkAll, 1, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::NodeList<Item> list;
        // The items are owned here and not by the list, which lets a callback destroy one by
        // resetting its pointer. They are declared after the list and so destroyed first, each
        // unlinking itself from a list that still exists.
        std::vector<std::unique_ptr<Item>> items;
        for (int i = 0; i < 5; ++i) {
            items.push_back(std::make_unique<Item>(i));
            list.PushBack(*items.back());
        }
        Item extra(9);
        std::vector<int> visited;
        // The walk has to keep its next position valid through the callback. With "unlink the next
        // one" at 1, element 2 goes and the walk continues with 3. An element added at the end is
        // still reached, even from the last one, while one added in front is behind the walk and
        // is not visited.
        list.ForEach([&](Item& item) {
            // Recorded before the action, since kDestroySelf frees the very element `item` refers
            // to and nothing may read it afterwards.
            visited.push_back(item.value);
            if (item.value != c.at) return;
            switch (c.action) {
                case kUnlinkSelf: item.Unlink(); break;
                case kDestroySelf: items[item.value].reset(); break;
                case kUnlinkNext: items[item.value + 1]->Unlink(); break;
                case kDestroyNext: items[item.value + 1].reset(); break;
                // The fixed index 2 is the one before the visited element, because the case that
                // uses this action acts at 3.
                case kUnlinkPrevious: items[2]->Unlink(); break;
                case kPushBack: list.PushBack(extra); break;
                case kPushFrontNew: list.PushFront(extra); break;
                case kUnlinkAll: list.UnlinkAll(); break;
            }
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(Values(list), c.after);
        EXPECT_EQ(list.Size(), c.after.size());
    }
}

TEST(NodeList, NestedWalksEachKeepTheirPlace) {
    game::NodeList<Item> list;
    Item a(0), b(1), c(2);
    list.PushBack(a);
    list.PushBack(b);
    list.PushBack(c);
    std::string seen;
    list.ForEach([&](Item& outer) {
        list.ForEach([&](Item& inner) {
            seen += std::to_string(outer.value) + std::to_string(inner.value) + " ";
            // The inner walk takes out the element the outer one visits next.
            if (outer.value == 0 && inner.value == 1) b.Unlink();
        });
    });
    // Outer 0 sees 0, 1 and 2, although 1 is unlinked during its own visit. The outer walk was
    // about to go to 1, so it has to move on to 2, whose inner walk then finds 0 and 2.
    EXPECT_EQ(seen, "00 01 02 20 22 ");
}

TEST(NodeList, DisposeAllHandsOverFrontToBackAndLeavesItEmpty) {
    game::NodeList<Item> owned;
    // Linking takes no ownership, so these raw allocations are freed by the DisposeAll callback
    // below.
    for (int i = 0; i < 3; ++i) owned.PushBack(*new Item(i));
    std::vector<int> order;
    owned.DisposeAll([&](Item* item) {
        order.push_back(item->value);
        // Each element is unlinked before it is handed over, so the callback may delete it without
        // touching the list.
        EXPECT_FALSE(item->IsLinked());
        delete item;
    });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(owned.Empty());
}

TEST(NodeList, AListThatGoesFirstLeavesItsElementsUnlinked) {
    Item a(1);
    {
        // The list dies at the end of this block while `a` lives on, so its destructor has to
        // clear the links; otherwise `a` would later unlink itself from freed memory.
        game::NodeList<Item> list;
        list.PushBack(a);
    }
    EXPECT_FALSE(a.IsLinked());
    // A copy of a linked element is not linked.
    game::NodeList<Item> list;
    list.PushBack(a);
    // The copy takes the value but not the links. Copied links would point at neighbours that know
    // nothing of the copy, and its destructor would then damage the list.
    Item copy = a;
    EXPECT_FALSE(copy.IsLinked());
    EXPECT_EQ(list.Size(), 1u);
}

}  // namespace
