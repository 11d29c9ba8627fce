// A parsed model image back to the description that builds it.
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/models/sa_model_data.h"
#include "tools/models/model_text.h"
#include "tools/models/model_text_syntax.h"

namespace tools::models {

using namespace qor::sa;
using namespace syntax;

namespace {

// Quotes only what might not read back as one plain word: an empty string would vanish, and a name
// with the index mark in it could pass for a reference. Quotes and backslashes inside gain a
// backslash, so a"b becomes "a\"b".
std::string Quote(const std::string& s) {
    bool plain = !s.empty();
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || c == '=' || c == kIndexMark || c == '\r' ||
            c == '\n')
            plain = false;
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// to_chars gives the shortest digits that read back as the same float, so 0.1f is written 0.1 and
// no precision is lost.
std::string Float(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// A value past the table is written as its number, so an unknown one is kept.
template <size_t N>
std::string NameOr(const char* const (&names)[N], uint32_t v) {
    return v < N ? names[v] : std::to_string(v);
}

std::string IndexRef(int i) { return kIndexMark + std::to_string(i); }

}  // namespace

// Writes nodes, draw order, atlases with their cells, then motions with their tracks and keys.
// Several things the form cannot express are noted in '#' lines, so the reader sees where a
// rebuild would differ.
std::string DumpModelText(const SAModelImage& image) {
    std::ostringstream out;
    const int n = static_cast<int>(image.GetNodeCount());
    const int m = static_cast<int>(image.GetAtlasCount());

    // Names where they identify, @N where they do not.
    auto unique = [](int count, auto name, int first = 0) {
        // One empty, marked or repeated name switches the whole set to indexes: nodes arm, arm,
        // leg become @0, @1, @2. A repeated name would otherwise be ambiguous as a reference.
        std::set<std::string> seen;
        for (int i = first; i < count; ++i) {
            const std::string s = name(i);
            if (s.empty() || s[0] == kIndexMark || !seen.insert(s).second) return false;
        }
        return true;
    };
    const bool nodeByName = unique(n, [&](int i) { return image.GetNodeName(i); });
    // Starts at 1, since atlasRef gives the dummy atlas 0 by index in any case.
    const bool atlasByName = unique(
        m, [&](int i) { return image.GetAtlasName(i); }, 1);
    auto nodeRef = [&](int i) { return nodeByName ? Quote(image.GetNodeName(i)) : IndexRef(i); };
    auto atlasRef = [&](int i) { return atlasByName && i > 0 ? Quote(image.GetAtlasName(i)) : IndexRef(i); };
    // Cell names need to be unique only within their atlas, so this is decided per atlas; a null
    // atlas or a cell outside its range falls back to the index.
    auto cellRef = [&](int atlas, int cell) {
        const SabAtlas* a = image.GetAtlas(atlas);
        const int count = a ? a->cellCount : 0;
        if (cell >= 0 && cell < count && unique(count, [&](int c) { return image.GetCellName(atlas, c); }))
            return Quote(image.GetCellName(atlas, cell));
        return IndexRef(cell);
    };

    out << "# " << n << " nodes, " << m - 1 << " atlases, " << image.GetMotionCount() << " motions\n";
    const SabAtlas* dummy = image.GetAtlas(0);
    if (dummy && (dummy->cellCount != 0 || *image.GetTextureFileName(0)))
        out << "# atlas 0 is not an empty dummy; a rebuild replaces it\n";

    // Most fields are written only when they differ from a fresh NodeDesc, so its defaults are
    // part of what a dumped line means.
    const NodeDesc def;
    bool linksDiffer = false;
    // Carries parents only; LinkTree derives child and sibling links from them below, for
    // comparison with the stored ones.
    ModelDesc shape;
    for (int i = 0; i < n; ++i) {
        const SabNode* r = image.GetNode(i);
        NodeDesc d;
        d.parent = r->parent;
        shape.nodes.push_back(d);
        out << "node " << nodeRef(i);
        if (r->parent >= 0 && r->parent < n) out << " parent=" << nodeRef(r->parent);
        if (r->kind != def.kind) out << " kind=" << r->kind;
        if (r->filter != def.filter) out << " filter=" << NameOr(kFilterNames, r->filter);
        if (r->blend != def.blend) out << " blend=" << NameOr(kBlendNames, r->blend);
        if (r->layer != def.layer) out << " layer=" << r->layer;
        // std::hex sticks to the stream, so it is undone at once or later numbers would come out
        // in hex.
        if (r->inherit != def.inherit) out << " inherit=0x" << std::hex << r->inherit << std::dec;
        if (r->visible != def.visible) out << " visible=" << r->visible;
        if (r->angle != def.angle) out << " angle=" << r->angle;
        // Compares bits, not values: -0.0 equals 0.0 but is still written, and a NaN with the
        // default's bits is not.
        auto f = [&](const char* name, float v, float dv) {
            if (std::bit_cast<uint32_t>(v) != std::bit_cast<uint32_t>(dv)) out << " " << name << "=" << Float(v);
        };
        f("x", r->x, def.x);
        f("y", r->y, def.y);
        f("scalex", r->scaleX, def.scaleX);
        f("scaley", r->scaleY, def.scaleY);
        f("pivotx", r->pivotX, def.pivotX);
        f("pivoty", r->pivotY, def.pivotY);
        if (r->colour != def.colour) out << " colour=" << Hex(r->colour);
        if (r->atlas != 0) out << " atlas=" << (r->atlas > 0 && r->atlas < m ? atlasRef(r->atlas) : IndexRef(r->atlas));
        if (r->cell != 0) out << " cell=" << cellRef(r->atlas, r->cell);
        f("width", r->width, def.width);
        f("height", r->height, def.height);
        f("uoffset", r->uOffset, def.uOffset);
        f("voffset", r->vOffset, def.vOffset);
        if (*image.GetNodeUserString1(i)) out << " user1=" << Quote(image.GetNodeUserString1(i));
        if (*image.GetNodeUserString2(i)) out << " user2=" << Quote(image.GetNodeUserString2(i));
        f("value1", r->userValue1, def.userValue1);
        f("value2", r->userValue2, def.userValue2);
        out << "\n";
    }
    LinkTree(shape);
    for (int i = 0; i < n; ++i)
        if (shape.nodes[i].firstChild != image.GetNode(i)->firstChild ||
            shape.nodes[i].nextSibling != image.GetNode(i)->nextSibling)
            linksDiffer = true;
    if (linksDiffer) out << "# child and sibling links differ from the parents; a rebuild links by parent\n";

    // Node order is the default, so a draw line appears only when some slot differs: order 0, 2, 1
    // needs one.
    bool identity = true;
    for (int i = 0; i < n; ++i) identity = identity && image.GetDrawOrder()[i] == i;
    if (!identity) {
        out << "draw";
        for (int i = 0; i < n; ++i) {
            const int d = image.GetDrawOrder()[i];
            out << " " << (d >= 0 && d < n ? nodeRef(d) : IndexRef(d));
        }
        out << "\n";
    }

    for (int j = 1; j < m; ++j) {
        out << "\natlas " << atlasRef(j) << " texture=" << Quote(image.GetTextureFileName(j)) << "\n";
        const SabAtlas* a = image.GetAtlas(j);
        for (int c = 0; c < a->cellCount; ++c) {
            const SabCell* cell = image.GetCell(j, c);
            out << "cell " << cellRef(j, c) << " " << Float(cell->u0) << " " << Float(cell->v0) << " "
                << Float(cell->u1) << " " << Float(cell->v1) << "\n";
        }
    }

    for (uint32_t k = 0; k < image.GetMotionCount(); ++k) {
        const SAMotionData& motion = image.GetMotions()[k];
        const SabMotion* r = motion.GetRecord();
        // Tracks in file order, as the file holds them.
        std::vector<const SabTrack*> tracks;
        // The record is followed directly by its tracks, each with its keys behind it, so a track
        // with 3 keys is passed by one SabTrack plus three SabKey. keyCount is used as it stands;
        // the walk relies on counts that fit the image.
        const auto* at = reinterpret_cast<const uint8_t*>(r + 1);
        for (int32_t t = 0; t < r->trackCount; ++t) {
            const auto* track = reinterpret_cast<const SabTrack*>(at);
            tracks.push_back(track);
            at += sizeof(SabTrack) + sizeof(SabKey) * track->keyCount;
        }
        // A motion line holds one mode, taken from the first track; tracks with another mode only
        // get a '#' note. Without tracks it is loop.
        const uint32_t mode = tracks.empty() ? kPlayLoop : tracks[0]->playMode;
        out << "\nmotion " << Quote(motion.GetName()) << " length=" << r->length
            << " mode=" << NameOr(kPlayModeNames, mode) << "\n";
        for (const SabTrack* track : tracks) {
            if (track->playMode != mode) out << "# this track's play mode is " << track->playMode << "\n";
            out << "track " << nodeRef(static_cast<int>(track->node)) << "\n";
            // The file record gives the order and node; the keys come from the parsed track,
            // channel by channel, and absent channels are skipped.
            const SATrack* parsed = motion.GetTrack(static_cast<int32_t>(track->node));
            for (int c = 0; c < kChannelCount; ++c) {
                const SAChannelKeys* keys = parsed ? parsed->GetChannel(c) : nullptr;
                if (!keys) continue;
                for (size_t q = 0; q < keys->GetKeys().size(); ++q) {
                    const SabKey& key = keys->GetKeys()[q];
                    // The description has no word for other values; they are written as step.
                    const uint16_t interpolation =
                        key.interpolation <= kInterpCatmullRom ? key.interpolation : uint16_t{kInterpStep};
                    out << "key " << kChannelNames[c] << " " << key.frame << " " << kInterpolationNames[interpolation]
                        << " ";
                    // The same 32 bits mean different things by channel kind. A float is copied
                    // out bit for bit, so 0x3F800000 is written as 1, while a string is fetched by
                    // the key's position.
                    switch (kChannelKinds[c]) {
                        case ChannelKind::Float: {
                            float v;
                            std::memcpy(&v, &key.value, 4);
                            out << Float(v);
                            break;
                        }
                        case ChannelKind::Colour: out << Hex(key.value); break;
                        case ChannelKind::String: out << Quote(keys->GetString(q)); break;
                        default: out << key.value; break;
                    }
                    out << "\n";
                }
            }
        }
    }
    return out.str();
}

}  // namespace tools::models
