/*
 * Turns the bytes of a .sab image into range-checked tables of pointers into that same buffer.
 * ParseImage resolves strings through a temporary StringTable and moves one running offset through
 * nodes, atlases and motions, where each block starts where the last one ended. The first count,
 * index or link that does not fit ends the parse and empties the view. SAModelData pairs the
 * buffer with the parsed view, because the view's pointers are valid only while the buffer lives.
 */
#include "engine/models/sa_model_data.h"

#include <cstring>

#include "engine/content/bin_data.h"
#include "engine/system/file.h"

namespace qor::sa {

namespace {

// Node indices are signed 16-bit and each node's own index must equal its
// position, so no image can hold more nodes than this.
constexpr uint32_t kMaxNodes = 32768;

// The string table of an image: every index a record names is checked to lie
// in the table and to end inside the buffer before it is handed out.
class StringTable {
public:
    bool Init(const uint8_t* start, size_t size, uint32_t offset) {
        start_ = start;
        size_ = size;
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (offset > size || size - offset < sizeof(SabStringTable)) return false;
        SabStringTable head;
        std::memcpy(&head, start + offset, sizeof head);
        offsets_ = static_cast<uint64_t>(offset) + sizeof(SabStringTable);
        // Dividing the room left avoids a product that could overflow: 7 bytes left hold 3
        // two-byte offsets, so a count of 4 is refused.
        if ((size - offsets_) / 2 < head.count) return false;
        count_ = head.count;
        // String offsets count from the end of the offset table. With offsets_ at 104 and 10
        // strings, strings_ is 124, and a stored offset of 6 means byte 130.
        strings_ = offsets_ + 2ull * count_;
        // A string is terminated inside the buffer when some NUL lies at or
        // after its start; knowing the last NUL answers that for every string.
        lastNul_ = -1;
        // The index runs one above the byte tested, so the unsigned counter stops at strings_
        // without wrapping. If no NUL is found, lastNul_ stays -1 and Get refuses every index.
        for (size_t i = size; i > strings_; --i) {
            if (start[i - 1] == 0) {
                lastNul_ = static_cast<int64_t>(i - 1);
                break;
            }
        }
        return true;
    }

    // The string `index`, or null when the index or the string is bad.
    const char* Get(uint32_t index) const {
        if (index >= count_) return nullptr;
        uint16_t rel;
        // Copied rather than read through a cast, since the table's offset is not checked for
        // alignment.
        std::memcpy(&rel, start_ + offsets_ + 2ull * index, 2);
        const uint64_t at = strings_ + rel;
        // One comparison refuses both a start past the buffer and a string with no end. With the
        // last NUL at 200, a start at 200 is the empty string and 201 gives null.
        if (static_cast<int64_t>(at) > lastNul_) return nullptr;
        return reinterpret_cast<const char*>(start_ + at);
    }

private:
    const uint8_t* start_ = nullptr;
    size_t size_ = 0;
    uint64_t offsets_ = 0;
    uint64_t strings_ = 0;
    int64_t lastNul_ = -1;
    uint32_t count_ = 0;
};

// Child and sibling links must form a forest: no node is linked to twice and
// no walk comes back to where it started, so evaluation always ends.
bool LinksFormForest(const std::vector<const SabNode*>& nodes) {
    const size_t n = nodes.size();
    std::vector<uint8_t> linked(n, 0);
    // Returns false on the second link to a node, which also catches a node naming the same index
    // as child and sibling.
    auto link = [&](int32_t to) {
        if (to < 0 || static_cast<size_t>(to) >= n) return true;  // ends the walk
        return linked[to]++ == 0;
    };
    for (const SabNode* node : nodes)
        if (!link(node->firstChild) || !link(node->nextSibling)) return false;
    // With at most one link into every node, a node left unreached from the
    // unlinked ones sits on a cycle.
    std::vector<uint8_t> seen(n, 0);
    // An explicit stack, so a chain of thousands of siblings or children does not deepen the call
    // stack.
    std::vector<int32_t> stack;
    size_t reached = 0;
    for (size_t root = 0; root < n; ++root) {
        // Walks start only at nodes nothing links to; the others must be reached through their one
        // link.
        if (linked[root]) continue;
        stack.push_back(static_cast<int32_t>(root));
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            if (seen[i]) return false;
            seen[i] = 1;
            ++reached;
            for (int32_t next :
                 {static_cast<int32_t>(nodes[i]->firstChild), static_cast<int32_t>(nodes[i]->nextSibling)})
                if (next >= 0 && static_cast<size_t>(next) < n) stack.push_back(next);
        }
    }
    // Example: nodes 0, 1 and 2 where 1 and 2 link to each other. Each has at most one link into
    // it, but only node 0 is a start, so 1 of 3 is reached and the image is refused.
    return reached == n;
}

}  // namespace

// Forgets the view without freeing any records, since they belong to the buffer. Afterwards the
// indexed getters find empty tables and give null or "".
void SAModelImage::Reset() {
    start_ = nullptr;
    header_ = nullptr;
    drawOrder_ = nullptr;
    drawOrderEntries_ = nullptr;
    nodeTable_ = nullptr;
    nodes_.clear();
    motions_.clear();
    atlases_.clear();
    firstCell_.clear();
    nodeStrings_.clear();
    atlasStrings_.clear();
    cellNames_.clear();
}

const SabCell* SAModelImage::GetCell(int32_t atlas, int32_t cell) const {
    const SabAtlas* a = GetAtlas(atlas);
    if (!a || cell < 0 || cell >= a->cellCount) return nullptr;
    // An atlas's cells follow its head directly, so a + 1 is the first cell. ParseImage has
    // already checked that cellCount of them fit.
    return reinterpret_cast<const SabCell*>(a + 1) + cell;
}

const char* SAModelImage::GetCellName(int32_t atlas, int32_t cell) const {
    const SabAtlas* a = GetAtlas(atlas);
    if (!a || cell < 0 || cell >= a->cellCount) return "";
    // Names of all atlases share one flat table. With atlases of 3 and 5 cells, firstCell_ holds 0
    // and 3, so cell 2 of atlas 1 is entry 5.
    return cellNames_[firstCell_[atlas] + cell];
}

bool SAModelImage::ParseImage(const uint8_t* start, size_t size, std::string* why) {
    Reset();
    // Where the walk is, for the reason of a refusal.
    uint64_t at = 0;
    // Captures `at` by reference, so the message gives its value at the moment of refusal. It
    // returns false so that callers can return it directly.
    auto fail = [&](const std::string& what) {
        if (why) *why = "sab: " + what + " (offset " + std::to_string(at) + ")";
        return false;
    };
    auto item = [](const char* kind, uint64_t index) { return std::string(kind) + " " + std::to_string(index); };
    // The checks run in a lambda so that each can return early while one Reset below clears
    // whatever tables were partly filled.
    const bool ok = [&] {
        // Records are read in place through casts, so the buffer itself has to be aligned for
        // them.
        if (!start || reinterpret_cast<uintptr_t>(start) % 4 != 0) return fail("the image is not 4-byte aligned");
        if (size < sizeof(SabHeader) + sizeof(SabDrawOrder))
            return fail(std::to_string(size) + " bytes, shorter than the header and draw order");
        const auto* header = reinterpret_cast<const SabHeader*>(start);
        const uint32_t n = header->nodeCount;
        at = 20;
        if (n > kMaxNodes) return fail("node count " + std::to_string(n) + " is above " + std::to_string(kMaxNodes));
        at = 24;
        if (header->atlasCount == 0) return fail("atlas count is 0");

        StringTable strings;
        at = header->stringTableOffset;
        // Set up before the records because nodes, atlases, cells, motions and string keys all
        // resolve names through it.
        if (!strings.Init(start, size, header->stringTableOffset))
            return fail("the string table (offset in the header at 8) does not lie inside the file");

        // Draw order, then the node table.
        const auto* order = reinterpret_cast<const SabDrawOrder*>(start + sizeof(SabHeader));
        at = sizeof(SabHeader) + 4;
        // The node table's position is worked out from n, so the draw order has to hold exactly
        // that many entries.
        if (order->count != n)
            return fail("draw order count " + std::to_string(order->count) + " is not the node count " +
                        std::to_string(n));
        at = sizeof(SabHeader) + static_cast<uint64_t>(SabDrawOrderSize(n));
        // The 64-bit product cannot overflow, as n is at most 32768. The table + i below steps by
        // sizeof(SabNode), which has to stay equal to this 112.
        if (at + 112ull * n > size) return fail("the table of " + std::to_string(n) + " nodes runs past the end");
        const auto* table = reinterpret_cast<const SabNode*>(start + at);
        nodes_.reserve(n);
        nodeStrings_.reserve(3ull * n);
        const uint64_t tableAt = at;
        for (uint32_t i = 0; i < n; ++i) {
            const SabNode* node = table + i;
            at = tableAt + 112ull * i;
            // The node's state is found by its own index: it must be its position.
            if (node->index != static_cast<int32_t>(i))
                return fail(item("node", i) + " has index " + std::to_string(node->index) + ", not its position");
            // The order matters: Pick reads these with a stride of 3, so node 2's first user
            // string is entry 2 * 3 + 1 = 7.
            for (uint32_t s : {node->name, node->userString1, node->userString2}) {
                const char* text = strings.Get(s);
                if (!text) return fail(item("node", i) + " names string " + std::to_string(s) + ", not in the table");
                nodeStrings_.push_back(text);
            }
            nodes_.push_back(node);
        }
        at = tableAt;
        // Waits until every node is gathered, since a link may point forward in the table.
        if (!LinksFormForest(nodes_)) return fail("the nodes' child and sibling links do not form a forest");
        at += 112ull * n;

        // Atlases, each a head and its cells.
        const uint32_t m = header->atlasCount;
        // A first bound that counts heads alone, so a damaged count is refused before memory is
        // reserved for it.
        if (m > (size - at) / sizeof(SabAtlas)) return fail(std::to_string(m) + " atlases run past the end");
        atlases_.reserve(m);
        atlasStrings_.reserve(2ull * m);
        firstCell_.reserve(m);
        for (uint32_t j = 0; j < m; ++j) {
            // Needed again for each atlas, because the cells of earlier ones use up room the first
            // bound did not count.
            if (at + sizeof(SabAtlas) > size) return fail(item("atlas", j) + " runs past the end");
            const auto* atlas = reinterpret_cast<const SabAtlas*>(start + at);
            if (atlas->cellCount < 0) return fail(item("atlas", j) + " has a negative cell count");
            const uint64_t cells = static_cast<uint64_t>(atlas->cellCount);
            const char* name = strings.Get(atlas->name);
            const char* texture = strings.Get(atlas->textureName);
            if (!name || !texture) return fail(item("atlas", j) + " names a string not in the table");
            at += sizeof(SabAtlas);
            if (cells > (size - at) / sizeof(SabCell))
                return fail(item("atlas", j) + "'s " + std::to_string(cells) + " cells run past the end");
            atlasStrings_.push_back(name);
            atlasStrings_.push_back(texture);
            // Taken before this atlas's names are added, so it equals the number of cells in the
            // atlases before it.
            firstCell_.push_back(static_cast<uint32_t>(cellNames_.size()));
            const auto* cell = reinterpret_cast<const SabCell*>(start + at);
            for (uint64_t c = 0; c < cells; ++c) {
                const char* cellName = strings.Get(cell[c].name);
                if (!cellName) {
                    at += c * sizeof(SabCell);
                    return fail(item("atlas", j) + ", " + item("cell", c) + " names a string not in the table");
                }
                cellNames_.push_back(cellName);
            }
            atlases_.push_back(atlas);
            at += cells * sizeof(SabCell);
        }

        // Motions, each a head and its tracks; only the keys are copied.
        const uint32_t k = header->motionCount;
        if (k > (size - at) / sizeof(SabMotion)) return fail(std::to_string(k) + " motions run past the end");
        // Sized once up front, so the reference taken in the loop is not invalidated by growth.
        motions_.resize(k);
        for (uint32_t j = 0; j < k; ++j) {
            if (at + sizeof(SabMotion) > size) return fail(item("motion", j) + " runs past the end");
            const auto* motion = reinterpret_cast<const SabMotion*>(start + at);
            const char* name = strings.Get(motion->name);
            if (!name) return fail(item("motion", j) + " names a string not in the table");
            if (motion->trackCount < 0) return fail(item("motion", j) + " has a negative track count");
            SAMotionData& data = motions_[j];
            data.Reset(motion, name);
            at += sizeof(SabMotion);
            for (int32_t t = 0; t < motion->trackCount; ++t) {
                const std::string where = item("motion", j) + ", " + item("track", uint64_t(t));
                if (at + sizeof(SabTrack) > size) return fail(where + " runs past the end");
                const auto* record = reinterpret_cast<const SabTrack*>(start + at);
                if (record->node >= n)
                    return fail(where + " animates node " + std::to_string(record->node) + " of " + std::to_string(n));
                // The keys are cut up by the channel counts below, so their sum has to match the
                // track's own count: channels of 3, 0 and 2 keys need a keyCount of 5.
                uint64_t total = 0;
                for (uint16_t c : record->channelKeyCounts) total += c;
                if (total != record->keyCount)
                    return fail(where + " has " + std::to_string(record->keyCount) + " keys, its channels " +
                                std::to_string(total));
                at += sizeof(SabTrack);
                if (total > (size - at) / sizeof(SabKey)) return fail(where + "'s keys run past the end");
                const auto* keys = reinterpret_cast<const SabKey*>(start + at);
                auto track = std::make_unique<SATrack>(record);
                // Start of the current channel's keys within the track. Counts of 3, 0 and 2 put
                // the first channel at 0 and the third at 3; the empty one gets no channel object.
                uint32_t first = 0;
                for (int c = 0; c < kChannelCount; ++c) {
                    const uint32_t count = record->channelKeyCounts[c];
                    if (count == 0) continue;
                    std::vector<const char*> texts;
                    // Only in string channels is a key's value a string index. It is resolved now
                    // because the StringTable is a local that ends with this parse.
                    if (kChannelKinds[c] == ChannelKind::String) {
                        texts.reserve(count);
                        for (uint32_t q = 0; q < count; ++q) {
                            const char* text = strings.Get(keys[first + q].value);
                            if (!text) return fail(where + ", a string key names a string not in the table");
                            texts.push_back(text);
                        }
                    }
                    track->SetChannel(c, std::make_unique<SAChannelKeys>(keys + first, count, std::move(texts)));
                    first += count;
                }
                data.AddTrack(record->node, std::move(track));
                at += total * sizeof(SabKey);
            }
            // A node has at most one track per motion.
            if (!data.Finish()) return fail(item("motion", j) + " has two tracks for one node");
        }

        // Set last, once every check has passed.
        start_ = start;
        header_ = header;
        drawOrder_ = order;
        drawOrderEntries_ = reinterpret_cast<const int32_t*>(order + 1);
        nodeTable_ = table;
        return true;
    }();
    if (!ok) Reset();
    return ok;
}

// A linear, case-sensitive scan, so its cost grows with the node count. Null gives -1.
int32_t SAModelImage::FindNode(const char* name) const {
    if (!name) return -1;
    for (uint32_t i = 0; i < GetNodeCount(); ++i)
        if (std::strcmp(GetNodeName(static_cast<int32_t>(i)), name) == 0) return static_cast<int32_t>(i);
    return -1;
}

SAModelData::SAModelData() = default;
// Members are destroyed in reverse order of declaration, so the image goes before the buffer it
// points into.
SAModelData::~SAModelData() = default;

bool SAModelData::Load(std::shared_ptr<BinData> data, std::string* why) {
    // What was loaded before is dropped even if the new image is then refused. `data` is held by
    // value, so passing the buffer this object already holds still works.
    Clear();
    if (!data || data->GetOffset() < 0 || data->GetRemaining() == 0) {
        if (why) *why = "sab: no bytes";
        return false;
    }
    auto image = std::make_unique<SAModelImage>();
    if (!image->ParseImage(data->GetCurrentPointer(), data->GetRemaining(), why)) return false;
    image_ = std::move(image);
    // Kept only after a successful parse. Moving the shared_ptr does not move the bytes, so the
    // image's pointers stay valid.
    data_ = std::move(data);
    return true;
}

// Failures to open, size or read the file return before Load is called, so they leave the earlier
// model in place.
bool SAModelData::LoadFile(const char* path) {
    system::File file;
    if (!path || !file.Open(path)) return false;
    const int64_t size = file.GetSize();
    // The buffer's size is 32-bit: without this bound, 4294967296 bytes would be cast to 0.
    if (size < 0 || size > 0xFFFF'FFFFll) return false;
    auto data = std::make_shared<BinData>(static_cast<uint32_t>(size), nullptr);
    // A short read counts as failure. An empty file skips the read and goes on to Load's own check
    // for remaining bytes.
    if (size > 0 && file.Read(data->GetData(), static_cast<size_t>(size)) != static_cast<size_t>(size)) return false;
    return Load(std::move(data));
}

void SAModelData::Clear() {
    // The view goes first, as it points into the buffer. The bytes themselves live on if another
    // holder shares them, but pointers to the image do not.
    image_.reset();
    data_.reset();
}

}  // namespace qor::sa
