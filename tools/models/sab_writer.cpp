/*
 * Turns a model description into one block of SAB bytes and holds the helpers that prepare and
 * check such a description. The intended path is to fill a ModelDesc, derive its child and sibling
 * links from the parents with LinkTree, test it with CheckModel and pass it to WriteSab. WriteSab
 * neither links nor checks the tree, so the order of these calls matters. It appends the sections
 * one after another to a growing buffer while collecting the strings they use, and writes the
 * string table last.
 */
#include "tools/models/sab_writer.h"

#include <cstring>
#include <map>

namespace tools::models {

using namespace qor::sa;

KeyDesc FloatKey(uint16_t frame, uint16_t interpolation, float value) {
    KeyDesc k;
    k.frame = frame;
    k.interpolation = interpolation;
    std::memcpy(&k.value, &value, 4);
    return k;
}

// For channels whose value is a plain 32-bit number; it is stored unchanged.
KeyDesc IntKey(uint16_t frame, uint16_t interpolation, uint32_t value) {
    KeyDesc k;
    k.frame = frame;
    k.interpolation = interpolation;
    k.value = value;
    return k;
}

// Leaves value and interpolation at their defaults. On a string channel WriteSab takes the value
// from text.
KeyDesc StringKey(uint16_t frame, const std::string& text) {
    KeyDesc k;
    k.frame = frame;
    k.text = text;
    return k;
}

// Rebuilds the child and sibling links from the parents alone, with siblings in order of index.
// With parents -1, 0, 0, 1, node 0 gets first child 1, node 1 gets next sibling 2 and first child
// 3, and the other links stay -1.
void LinkTree(ModelDesc& model) {
    const int n = static_cast<int>(model.nodes.size());
    // The child most recently linked under each node, or -1 for none yet. It lets a new sibling be
    // appended without walking the chain.
    std::vector<int> last(n, -1);
    // Old links are cleared first, so the function can be run again after parents have changed.
    for (auto& node : model.nodes) node.firstChild = node.nextSibling = -1;
    for (int i = 0; i < n; ++i) {
        const int p = model.nodes[i].parent;
        // Skips the root and parents out of range, so it can run on a model that has not been
        // checked; reporting such parents is left to CheckModel.
        if (p < 0 || p >= n || p == i) continue;
        if (last[p] < 0)
            model.nodes[p].firstChild = static_cast<int16_t>(i);
        else
            model.nodes[last[p]].nextSibling = static_cast<int16_t>(i);
        last[p] = i;
    }
}

namespace {

bool Fail(std::string* error, const std::string& text) {
    // The error pointer is optional. Returning false lets the checks below report and leave in one
    // statement.
    if (error) *error = text;
    return false;
}

}  // namespace

// Stops at the first rule that is broken and reports that one. Later checks index with values that
// earlier ones have tested, such as a track's node, so their order matters.
bool CheckModel(const ModelDesc& model, std::string* error) {
    const size_t n = model.nodes.size();
    if (n == 0) return Fail(error, "a model needs at least one node");
    if (n > 32768) return Fail(error, "more than 32768 nodes");
    if (model.nodes[0].parent != -1) return Fail(error, "node 0 must be the root (no parent)");
    for (size_t i = 1; i < n; ++i) {
        const int p = model.nodes[i].parent;
        if (p < 0 || static_cast<size_t>(p) >= n || static_cast<size_t>(p) == i)
            return Fail(error, "node " + std::to_string(i) + " (" + model.nodes[i].name + ") has no valid parent");
        // Walking up must reach the root: no cycles, one tree.
        size_t steps = 0;
        for (int q = static_cast<int>(i); q != 0; q = model.nodes[q].parent)
            if (++steps > n) return Fail(error, "node " + model.nodes[i].name + " is on a cycle of parents");
    }
    // The model is const, so the expected links are built on a copy. Comparing them also fixes the
    // order of siblings: a chain that runs against the node indexes is refused even if it reaches
    // every child.
    ModelDesc linked = model;
    LinkTree(linked);
    for (size_t i = 0; i < n; ++i) {
        if (linked.nodes[i].firstChild != model.nodes[i].firstChild ||
            linked.nodes[i].nextSibling != model.nodes[i].nextSibling)
            return Fail(error, "child and sibling links of node " + model.nodes[i].name + " do not match the parents");
    }

    // An empty order is allowed, and WriteSab then uses the order of the nodes.
    if (!model.drawOrder.empty()) {
        if (model.drawOrder.size() != n) return Fail(error, "the draw order must name every node once");
        // With exactly n entries, all in range and none repeated, every node must occur once. For
        // three nodes, 0 0 2 fails at the second 0.
        std::vector<bool> seen(n, false);
        for (int32_t d : model.drawOrder) {
            if (d < 0 || static_cast<size_t>(d) >= n || seen[d])
                return Fail(error, "the draw order must name every node once");
            seen[d] = true;
        }
    }

    if (model.atlases.empty()) return Fail(error, "atlas 0 is missing");
    const AtlasDesc& dummy = model.atlases[0];
    if (!dummy.name.empty() || !dummy.texture.empty() || !dummy.cells.empty())
        return Fail(error, "atlas 0 must be the dummy without texture or cells");
    for (const auto& node : model.nodes) {
        if (node.atlas < 0 || static_cast<size_t>(node.atlas) >= model.atlases.size())
            return Fail(error, "node " + node.name + " names an atlas that does not exist");
        // Atlas 0 has no cells, so the cell of a node that uses it is not tested.
        if (node.atlas > 0 &&
            (node.cell < 0 || static_cast<size_t>(node.cell) >= model.atlases[node.atlas].cells.size()))
            return Fail(error, "node " + node.name + " names a cell that does not exist");
        if (node.blend > 5) return Fail(error, "node " + node.name + " has a blend above 5");
        if (node.filter > 1) return Fail(error, "node " + node.name + " has a filter above 1");
    }

    for (const auto& motion : model.motions) {
        const std::string where = "motion " + motion.name;
        if (motion.length == 0) return Fail(error, where + " must be at least one frame long");
        // Marks the nodes that already have a track in this motion, as a node may have one track
        // at most.
        std::vector<bool> has(n, false);
        for (const auto& track : motion.tracks) {
            if (track.node >= n) return Fail(error, where + " has a track for a node that does not exist");
            if (has[track.node]) return Fail(error, where + " has two tracks for node " + model.nodes[track.node].name);
            has[track.node] = true;
            // The mode is stored on every track but has to agree across the motion, so comparing
            // with the first track is enough.
            if (track.playMode != motion.tracks[0].playMode) return Fail(error, where + " mixes play modes");
            for (int c = 0; c < kChannelCount; ++c) {
                const auto& keys = track.channels[c];
                // A channel without keys is valid, and the rules below apply only to channels that
                // have some.
                if (keys.empty()) continue;
                // The count of keys per channel is written as a 16-bit number.
                if (keys.size() > 0xFFFF) return Fail(error, where + " has too many keys on one channel");
                if (keys[0].frame != 0)
                    return Fail(error, where + ": channel " + std::to_string(c) + " of node " +
                                           model.nodes[track.node].name + " needs a key at frame 0");
                // Frames must rise strictly, so two keys on one frame are refused as well: 0, 10,
                // 10 fails at the third key.
                for (size_t k = 1; k < keys.size(); ++k)
                    if (keys[k].frame <= keys[k - 1].frame)
                        return Fail(error, where + ": keys of channel " + std::to_string(c) + " of node " +
                                               model.nodes[track.node].name + " must be in ascending frame order");
                for (const auto& key : keys)
                    if (key.interpolation > kInterpCatmullRom)
                        return Fail(error, where + " has an unknown interpolation");
            }
        }
    }
    return true;
}

namespace {

// Collects the strings of a file and numbers them in order of first use. Equal strings share one
// number, which the records store in place of the text.
class Strings {
public:
    // Makes the empty string number 0 before any other is added, so empty names and texts are
    // stored as 0.
    Strings() { Index(""); }
    uint32_t Index(const std::string& s) {
        auto it = index_.find(s);
        if (it != index_.end()) return it->second;
        // The number is the position in list_, so it must be taken before the push; Write relies
        // on this order.
        const uint32_t i = static_cast<uint32_t>(list_.size());
        index_.emplace(s, i);
        list_.push_back(s);
        return i;
    }
    // Appends the count, one 16-bit offset per string, the bytes with a zero after each string,
    // and padding to a multiple of four. Offsets count from the first string byte: "" and "ab"
    // give offsets 0 and 1 and the bytes 0, a, b, 0. On false, out already holds the count.
    bool Write(std::vector<uint8_t>& out) const {
        SabStringTable head{};
        head.count = static_cast<uint32_t>(list_.size());
        Append(out, &head, sizeof head);
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> offsets;
        for (const auto& s : list_) {
            // Tests where the string starts, which is what the offset must hold. The last string
            // may therefore run past 0xFFFF as long as it begins at or below it.
            if (bytes.size() > 0xFFFF) return false;
            offsets.push_back(static_cast<uint16_t>(bytes.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
            bytes.push_back(0);
        }
        Append(out, offsets.data(), offsets.size() * 2);
        Append(out, bytes.data(), bytes.size());
        while (out.size() % 4) out.push_back(0);
        return true;
    }
    // Copies an object's memory as it lies, so the records get the layout and byte order of the
    // machine that runs this.
    static void Append(std::vector<uint8_t>& out, const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }

private:
    std::map<std::string, uint32_t> index_;
    std::vector<std::string> list_;
};

}  // namespace

// Expects a model that CheckModel accepts, since links and indexes are copied as they are. out,
// layout and error may each be null, and out and layout are written only on success.
bool WriteSab(const ModelDesc& model, std::vector<uint8_t>* out, SabLayout* layout, std::string* error) {
    std::vector<uint8_t> bytes;
    SabLayout where;
    Strings strings;
    const uint32_t n = static_cast<uint32_t>(model.nodes.size());

    SabHeader header{};
    header.nodeCount = n;
    header.atlasCount = static_cast<uint32_t>(model.atlases.size());
    header.motionCount = static_cast<uint32_t>(model.motions.size());
    // Written with a string table offset of zero just to reserve the space; the real offset is
    // patched in once it is known.
    Strings::Append(bytes, &header, sizeof header);

    where.drawOrder = static_cast<uint32_t>(bytes.size());
    SabDrawOrder order{};
    order.count = n;
    Strings::Append(bytes, &order, sizeof order);
    for (uint32_t i = 0; i < n; ++i) {
        // Falls back to the order of the nodes when the model has no complete draw order.
        const int32_t d = model.drawOrder.size() == n ? model.drawOrder[i] : static_cast<int32_t>(i);
        Strings::Append(bytes, &d, 4);
    }
    // Brings the section to the size SabDrawOrderSize gives for n nodes, filling added bytes with
    // zeros, so the nodes start where that size says.
    bytes.resize(where.drawOrder + SabDrawOrderSize(n), 0);

    where.nodes = static_cast<uint32_t>(bytes.size());
    for (uint32_t i = 0; i < n; ++i) {
        const NodeDesc& d = model.nodes[i];
        SabNode r{};
        // Asking for the index also adds the string, which is why the table can be written only
        // after all records.
        r.name = strings.Index(d.name);
        r.index = static_cast<int16_t>(i);
        r.parent = d.parent;
        r.firstChild = d.firstChild;
        r.nextSibling = d.nextSibling;
        r.kind = d.kind;
        r.filter = d.filter;
        r.blend = d.blend;
        r.layer = d.layer;
        r.inherit = d.inherit;
        r.visible = d.visible;
        r.angle = d.angle;
        r.x = d.x;
        r.y = d.y;
        r.scaleX = d.scaleX;
        r.scaleY = d.scaleY;
        r.pivotX = d.pivotX;
        r.pivotY = d.pivotY;
        r.colour = d.colour;
        r.atlas = d.atlas;
        r.cell = d.cell;
        r.width = d.width;
        r.height = d.height;
        r.uOffset = d.uOffset;
        r.vOffset = d.vOffset;
        r.userString1 = strings.Index(d.userString1);
        r.userString2 = strings.Index(d.userString2);
        r.userValue1 = d.userValue1;
        r.userValue2 = d.userValue2;
        Strings::Append(bytes, &r, sizeof r);
    }

    for (const AtlasDesc& a : model.atlases) {
        where.atlases.push_back(static_cast<uint32_t>(bytes.size()));
        SabAtlas r{};
        r.cellCount = static_cast<int32_t>(a.cells.size());
        r.name = strings.Index(a.name);
        r.textureName = strings.Index(a.texture);
        Strings::Append(bytes, &r, sizeof r);
        // The cells follow their atlas record directly, and cellCount tells how many there are.
        for (const CellDesc& c : a.cells) {
            SabCell cell{};
            cell.name = strings.Index(c.name);
            cell.u0 = c.u0;
            cell.v0 = c.v0;
            cell.u1 = c.u1;
            cell.v1 = c.v1;
            Strings::Append(bytes, &cell, sizeof cell);
        }
    }

    for (const MotionDesc& m : model.motions) {
        where.motions.push_back(static_cast<uint32_t>(bytes.size()));
        where.tracks.emplace_back();
        SabMotion r{};
        r.name = strings.Index(m.name);
        r.trackCount = static_cast<int32_t>(m.tracks.size());
        r.length = m.length;
        Strings::Append(bytes, &r, sizeof r);
        for (const TrackDesc& t : m.tracks) {
            where.tracks.back().push_back(static_cast<uint32_t>(bytes.size()));
            SabTrack tr{};
            tr.node = t.node;
            tr.playMode = t.playMode;
            // The counts go into the track record, which stands before its keys, so they are
            // gathered in a pass of their own. Channels with 2 and 3 keys give a keyCount of 5.
            for (int c = 0; c < kChannelCount; ++c) {
                if (t.channels[c].size() > 0xFFFF) {
                    if (error) *error = "too many keys on one channel";
                    return false;
                }
                tr.channelKeyCounts[c] = static_cast<uint16_t>(t.channels[c].size());
                tr.keyCount += tr.channelKeyCounts[c];
            }
            Strings::Append(bytes, &tr, sizeof tr);
            // Keys are written channel by channel without a mark between them, so channelKeyCounts
            // is what tells where one channel ends. This loop has to use the same channel order as
            // the counts.
            for (int c = 0; c < kChannelCount; ++c) {
                for (const KeyDesc& k : t.channels[c]) {
                    SabKey key{};
                    key.frame = k.frame;
                    key.interpolation = k.interpolation;
                    // On string channels the number in k.value is ignored and the index of the
                    // text is stored.
                    key.value = kChannelKinds[c] == ChannelKind::String ? strings.Index(k.text) : k.value;
                    Strings::Append(bytes, &key, sizeof key);
                }
            }
        }
    }

    where.stringTable = static_cast<uint32_t>(bytes.size());
    if (!strings.Write(bytes)) {
        if (error) *error = "the strings do not fit the string table";
        return false;
    }
    // Patches the header through the start of the buffer, as bytes has grown and moved since the
    // header was appended.
    std::memcpy(bytes.data() + offsetof(SabHeader, stringTableOffset), &where.stringTable, 4);
    where.size = static_cast<uint32_t>(bytes.size());
    // Moving empties the buffer, so its size has to be recorded before this.
    if (out) *out = std::move(bytes);
    if (layout) *layout = std::move(where);
    return true;
}

}  // namespace tools::models
