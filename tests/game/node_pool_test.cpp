// The pool behind the bullet and gem managers: which node Acquire hands
// out, what a release is allowed to change, and how the draw splits into
// passes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "game/common/node_pool.h"

namespace {

struct Node : game::NodeListHook {
    int32_t id = -1;
};
using Pool = game::NodePool<Node, 3>;

// What the pool holds: its counts, then each type list's ids and the free
// list's, as "a/p 0:ids 1:ids 2:ids free:ids".
std::string Picture(const Pool& pool) {
    auto ids = [](const game::NodeList<Node>& list) {
        std::string s;
        for (const Node& n : list) s += (s.empty() ? "" : ",") + std::to_string(n.id);
        return s;
    };
    std::string s = std::to_string(pool.ActiveCount()) + "/" + std::to_string(pool.PeakCount());
    for (int32_t t = 0; t < Pool::kTypeCount; ++t) s += " " + std::to_string(t) + ":" + ids(pool.List(t));
    return s + " free:" + ids(pool.FreeList());
}

// Acquires a node of `type` and names it `id`; -1 when refused.
int32_t Take(Pool& pool, int32_t type, int32_t id) {
    Node* n = pool.Acquire(type);
    if (!n) return -1;
    n->id = id;
    return n->id;
}

TEST(NodePool, TheSizeIsClampedAndEveryNodeStartsFree) {
    struct Case {
        int32_t asked, size;
    } cases[] = {{INT32_MIN, 0}, {-1, 0}, {0, 0}, {5, 5}, {65536, 65536}, {65537, 65536}, {INT32_MAX, 65536}};
    for (const Case& c : cases) {
        const Pool pool(c.asked);
        EXPECT_EQ(Pool::SizeFor(c.asked), c.size) << c.asked;
        EXPECT_EQ(pool.Size(), c.size) << c.asked;
        EXPECT_EQ(pool.FreeList().Size(), static_cast<size_t>(c.size)) << c.asked;
        EXPECT_EQ(pool.ActiveCount(), 0) << c.asked;
    }
}

TEST(NodePool, AcquireTakesTheFreeFrontAndTheLastReleasedComesBackFirst) {
    Pool pool(3);
    EXPECT_EQ(Take(pool, 0, 10), 10);
    EXPECT_EQ(Take(pool, 2, 11), 11);
    EXPECT_EQ(Take(pool, 0, 12), 12);
    EXPECT_EQ(Picture(pool), "3/3 0:10,12 1: 2:11 free:");
    // Refusals change nothing: a full pool, and types outside 0..2.
    for (int32_t type : {0, -1, 3, INT32_MIN}) EXPECT_EQ(Take(pool, type, 99), -1) << type;
    EXPECT_EQ(Picture(pool), "3/3 0:10,12 1: 2:11 free:");

    Node& first = pool.List(0).Front();
    Node& other = pool.List(2).Front();
    EXPECT_TRUE(pool.Release(first));
    EXPECT_TRUE(pool.Release(other));
    EXPECT_EQ(Picture(pool), "1/3 0:12 1: 2: free:11,10") << "the peak stays";
    // The node released last is the next one handed out, at its list's end.
    EXPECT_EQ(Take(pool, 0, 13), 13);
    EXPECT_EQ(&pool.List(0).Back(), &other);
    EXPECT_EQ(Picture(pool), "2/3 0:12,13 1: 2: free:10");
}

TEST(NodePool, OnlyALiveNodeOfThisPoolIsReleased) {
    enum Which { kLive, kReleasedAlready, kNeverAcquired, kAnotherPools, kOnAListOfItsOwn };
    const struct {
        const char* what;
        Which which;
        bool released;
    } cases[] = {
        {"a live node", kLive, true},
        {"a node released already", kReleasedAlready, false},
        {"a node never acquired", kNeverAcquired, false},
        {"another pool's live node", kAnotherPools, false},
        {"a node on a list outside the pool", kOnAListOfItsOwn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pool pool(3), other(1);
        Take(pool, 1, 1);
        Take(pool, 1, 2);
        Take(other, 1, 7);
        Node stray;
        game::NodeList<Node> elsewhere;
        elsewhere.PushBack(stray);
        Node* node = nullptr;
        switch (c.which) {
            case kLive: node = &pool.List(1).Back(); break;
            case kReleasedAlready:
                node = &pool.List(1).Back();
                pool.Release(*node);
                break;
            case kNeverAcquired: node = &const_cast<Node&>(*pool.FreeList().begin()); break;
            case kAnotherPools: node = &other.List(1).Front(); break;
            case kOnAListOfItsOwn: node = &stray; break;
        }
        const std::string before = Picture(pool);
        const std::string otherBefore = Picture(other);
        EXPECT_EQ(pool.Release(*node), c.released);
        if (c.released) {
            EXPECT_EQ(Picture(pool), "1/2 0: 1:1 2: free:2,-1");
        } else {
            EXPECT_EQ(Picture(pool), before) << "a refused release changes nothing";
        }
        EXPECT_EQ(Picture(other), otherBefore);
        EXPECT_EQ(elsewhere.Size(), 1u);
    }
}

TEST(NodePool, ReleasesDuringAWalkOfTheListVisitEveryNodeOnce) {
    Pool pool(5);
    for (int32_t id = 0; id < 5; ++id) Take(pool, 2, id);
    std::vector<int32_t> seen;
    pool.List(2).ForEach([&](Node& n) {
        seen.push_back(n.id);
        // The even ones go, and the one after the first with them.
        if (n.id % 2 == 0) pool.Release(n);
        if (n.id == 0) pool.Release(pool.List(2).Front());
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_EQ(Picture(pool), "1/5 0: 1: 2:3 free:4,2,1,0");
}

// Records each pass of a batch that holds two sprites.
struct TwoSpriteBatch {
    static constexpr uint32_t kMaxSprites = 2;
    std::string log;
    void Begin() { log += "["; }
    void End() { log += "]"; }
};

TEST(NodePool, TheDrawGoesTypeByTypeInPassesOfWhatTheBatchHolds) {
    const struct {
        const char* what;
        std::vector<int32_t> types;  // node i acquired as types[i]
        const char* passes;
    } cases[] = {
        {"nothing: one empty pass", {}, "[]"},
        {"one", {1}, "[0]"},
        {"a full pass and no empty one after it", {0, 2}, "[01]"},
        {"one over", {0, 0, 0}, "[01][2]"},
        {"by type, not by age", {2, 0, 1, 0, 2}, "[13][20][4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pool pool(8);
        for (size_t i = 0; i < c.types.size(); ++i) Take(pool, c.types[i], static_cast<int32_t>(i));
        TwoSpriteBatch batch;
        pool.DrawInPasses(batch, [&](const Node& n) { batch.log += std::to_string(n.id); });
        EXPECT_EQ(batch.log, c.passes);
    }
}

}  // namespace
