// The model description to a checked ModelDesc.
#include "tools/models/model_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "tools/models/model_text_syntax.h"

namespace tools::models {

using namespace qor::sa;
using namespace syntax;

namespace {

// Gives the position of a name in one of the word tables, or -1 when it is absent. The position
// doubles as the stored number, so "catmull" in kInterpolationNames gives 2, and reordering a
// table changes what the parser stores. N is deduced from the array, so a longer table needs no
// change here.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

int ChannelByName(const std::string& name) { return IndexOf(kChannelNames, name); }

// Splits a line into words; "quoted" parts may hold spaces, \" and \\.
bool Tokenize(const std::string& line, std::vector<std::string>* words) {
    // The vector is reused from line to line, so the words of the previous line have to go first.
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a word would start. In "a#b" it is an ordinary character
        // of the word, and inside quotes it is one too.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        // A word runs on through quoted parts and joins them to what stands beside them: user1="a
        // b" becomes the single word user1=a b, which the attribute splitter can then cut at the
        // equals sign.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    // Inside quotes a backslash yields the next character as it stands, whichever
                    // it is, so \n gives the letter n. Outside quotes a backslash has no special
                    // meaning.
                    if (line[i] == '\\' && i + 1 < line.size()) {
                        word += line[i + 1];
                        i += 2;
                    } else if (line[i] == '"') {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        word += line[i++];
                    }
                }
                // The line ended inside the quotes. The words gathered so far stay in the vector,
                // but the callers stop at false.
                if (!closed) return false;
            } else {
                word += line[i++];
            }
        }
        // An empty pair of quotes reaches this point with an empty word and is still pushed, so ""
        // counts as a word.
        words->push_back(word);
    }
    return true;
}

// Takes the text only if strtof consumed it to the end: "1.5" passes, "1.5x" does not. The empty
// string needs its own test, because there strtof stops at once on the terminator and would look
// successful.
bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return *end == 0;
}

// Parses a whole number within lo to hi, both included, and leaves *out alone on failure. Base 0
// lets the prefix choose the base: "0x10" is 16 and "010" is 8.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end != 0 || errno != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Accepts signed and unsigned spellings of the same 32 bits: "-1" and "0xFFFFFFFF" both store
// 0xFFFFFFFF. The 64-bit value in between holds both ranges without loss.
bool ParseU32(const std::string& s, uint32_t* out) {
    int64_t v;
    if (!ParseInt(s, INT32_MIN, UINT32_MAX, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// The words become 1 or 0, but a number keeps its value, so "2" is stored as 2 and not turned into
// 1.
bool ParseBool(const std::string& s, uint32_t* out) {
    if (s == "true" || s == "yes") return *out = 1, true;
    if (s == "false" || s == "no") return *out = 0, true;
    return ParseU32(s, out);
}

// Tries the word table first and falls back to a number, so values without a word can still be
// written. With kBlendNames, "add" gives 1 and "3" gives 3. The upper limits of blend and filter
// are left to CheckModel.
template <size_t N>
bool ParseNamedU32(const char* const (&names)[N], const std::string& s, uint32_t* out) {
    const int named = IndexOf(names, s);
    if (named >= 0) return *out = static_cast<uint32_t>(named), true;
    return ParseU32(s, out);
}

// Reads either a 16-bit number or flag words joined by |, such as "position|scale". The number is
// tried first. "none" adds no flag, one unknown word rejects the whole value, and *out is written
// only on success.
bool ParseInherit(const std::string& s, uint16_t* out) {
    int64_t v;
    if (ParseInt(s, 0, 0xFFFF, &v)) return *out = static_cast<uint16_t>(v), true;
    uint16_t flags = 0;
    std::string part;
    std::stringstream in(s);
    while (std::getline(in, part, '|')) {
        // clang-format off
        if (part == "visible") flags |= kInheritVisible;
        else if (part == "position") flags |= kInheritPosition;
        else if (part == "scale") flags |= kInheritScale;
        else if (part == "angle") flags |= kInheritAngle;
        else if (part == "colour") flags |= kInheritColour;
        else if (part == "all") flags |= 0x1F;
        else if (part != "none") return false;
        // clang-format on
    }
    *out = flags;
    return true;
}

// A reference by name, or by index as @N.
struct Ref {
    // The text is kept unresolved together with its line, so that an error found after the whole
    // description has been read can still point at the line that wrote it.
    std::string text;
    int line = 0;
};

// Looks a reference up among count items and leaves *out alone on failure. With count 5, "@4"
// gives 4 and "@5" fails; with count 0 every index fails. A text that starts with the mark is read
// as an index only, so an item whose name starts with @ cannot be reached by that name.
bool Resolve(const Ref& ref, const std::map<std::string, int>& names, int count, int* out) {
    if (!ref.text.empty() && ref.text[0] == kIndexMark) {
        int64_t v;
        if (!ParseInt(ref.text.substr(1), 0, count - 1, &v)) return false;
        *out = static_cast<int>(v);
        return true;
    }
    auto it = names.find(ref.text);
    if (it == names.end()) return false;
    *out = it->second;
    return true;
}

// A key whose value waits for the second pass. It locates the key by indexes and not by a pointer,
// since the vectors of motions, tracks and keys still grow while lines are read and may move their
// elements.
struct PendingKey {
    size_t motion, track, index;
    int channel;
    Ref value;
};

}  // namespace

bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error) {
    // Without a reader, a description with a "cells" line is refused; individual "cell" lines work
    // as usual.
    return ParseModelText(text, model, error, nullptr);
}

// Works in two passes: the first reads the lines in order and stores references as text, the
// second resolves them once all names are known. Everything is built in a local ModelDesc, and
// *model is assigned only after CheckModel has accepted it, so a failed parse leaves the caller's
// model as it was. error may be null.
bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error, const CellFileReader& readCells) {
    ModelDesc out;
    // Takes index 0, so the first atlas of the text gets index 1. It is not entered in atlasNames
    // and can therefore be referred to only as @0. cellNames starts with one map to stay in step
    // with it.
    out.atlases.emplace_back();  // the dummy
    std::map<std::string, int> nodeNames, atlasNames;
    std::vector<std::map<std::string, int>> cellNames(1);
    std::vector<Ref> nodeAtlas, nodeCell;
    std::vector<Ref> drawRefs;
    std::vector<std::pair<size_t, Ref>> trackRefs;  // motion, node
    std::vector<PendingKey> keys;
    std::vector<uint32_t> motionModes;
    // Lines count from 1, so 0 means that no draw line has been seen.
    int drawLine = 0;

    // Returns false in every case, which lets a caller report and leave in one statement.
    auto fail = [&](int line, const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };

    std::istringstream in(text);
    std::string raw;
    std::vector<std::string> w;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!Tokenize(raw, &w)) return fail(line, "unclosed quote");
        if (w.empty()) continue;
        const std::string& what = w[0];

        // key=value attributes after the fixed words.
        auto attributes = [&](size_t from, std::map<std::string, std::string>* attrs) {
            // Cuts at the first equals sign, so a value may contain more of them. A word without
            // one, or with nothing before it, is refused. A repeated key keeps its last value, and
            // since the map is sorted, the attributes are handled in order of key and not as
            // written.
            for (size_t i = from; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos || eq == 0) return false;
                (*attrs)[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
            return true;
        };

        if (what == "node") {
            if (w.size() < 2) return fail(line, "node needs a name");
            std::map<std::string, std::string> attrs;
            if (!attributes(2, &attrs)) return fail(line, "expected key=value");
            NodeDesc node;
            node.name = w[1];
            // Node links are 16-bit signed numbers, which reach 32767, the index of node 32768.
            if (out.nodes.size() >= 32768) return fail(line, "more than 32768 nodes");
            if (nodeNames.count(node.name)) return fail(line, "node " + node.name + " is named twice");
            // A node that names no atlas or cell points at index 0 of both, which the second pass
            // accepts for the dummy atlas.
            Ref atlas{"@0", line}, cell{"@0", line};
            for (const auto& [key, value] : attrs) {
                bool ok = true;
                int64_t v = 0;
                // One attribute a row.
                // clang-format off
                if (key == "parent") {
                    int p;
                    // Parents are resolved at once, and only among the nodes read so far. A parent
                    // therefore has a lower index than its child, which rules out cycles here. On
                    // the first node the count is 0, so even "@0" fails.
                    ok = Resolve(Ref{value, line}, nodeNames, static_cast<int>(out.nodes.size()), &p);
                    if (!ok) return fail(line, "parent " + value + " is not a node named before");
                    node.parent = static_cast<int16_t>(p);
                } else if (key == "kind") ok = ParseU32(value, &node.kind);
                else if (key == "filter") ok = ParseNamedU32(kFilterNames, value, &node.filter);
                else if (key == "blend") ok = ParseNamedU32(kBlendNames, value, &node.blend);
                else if (key == "layer") {
                    ok = ParseInt(value, INT16_MIN, INT16_MAX, &v);
                    node.layer = static_cast<int16_t>(v);
                } else if (key == "inherit") ok = ParseInherit(value, &node.inherit);
                else if (key == "visible") ok = ParseBool(value, &node.visible);
                else if (key == "angle") ok = ParseU32(value, &node.angle);
                else if (key == "x") ok = ParseFloat(value, &node.x);
                else if (key == "y") ok = ParseFloat(value, &node.y);
                else if (key == "scalex") ok = ParseFloat(value, &node.scaleX);
                else if (key == "scaley") ok = ParseFloat(value, &node.scaleY);
                else if (key == "pivotx") ok = ParseFloat(value, &node.pivotX);
                else if (key == "pivoty") ok = ParseFloat(value, &node.pivotY);
                else if (key == "colour") ok = ParseU32(value, &node.colour);
                else if (key == "atlas") atlas = Ref{value, line};
                else if (key == "cell") cell = Ref{value, line};
                else if (key == "width") ok = ParseFloat(value, &node.width);
                else if (key == "height") ok = ParseFloat(value, &node.height);
                else if (key == "uoffset") ok = ParseFloat(value, &node.uOffset);
                else if (key == "voffset") ok = ParseFloat(value, &node.vOffset);
                else if (key == "user1") node.userString1 = value;
                else if (key == "user2") node.userString2 = value;
                else if (key == "value1") ok = ParseFloat(value, &node.userValue1);
                else if (key == "value2") ok = ParseFloat(value, &node.userValue2);
                else return fail(line, "unknown node attribute " + key);
                // clang-format on
                if (!ok) return fail(line, "bad value for " + key + ": " + value);
            }
            if (out.nodes.empty() && node.parent != -1) return fail(line, "the first node is the root");
            // Together with the parent lookup this gives a single tree: every node after the first
            // hangs below an earlier one.
            if (!out.nodes.empty() && node.parent == -1) return fail(line, "node " + node.name + " needs a parent");
            // The size before the push is the index the node is about to get. nodeAtlas and
            // nodeCell grow along with out.nodes, so one index serves all three.
            nodeNames[node.name] = static_cast<int>(out.nodes.size());
            out.nodes.push_back(node);
            nodeAtlas.push_back(atlas);
            nodeCell.push_back(cell);
        } else if (what == "draw") {
            if (drawLine) return fail(line, "a second draw order");
            drawLine = line;
            // Only collected here, since the draw line may stand before the nodes it names.
            for (size_t i = 1; i < w.size(); ++i) drawRefs.push_back(Ref{w[i], line});
        } else if (what == "atlas") {
            if (w.size() < 2) return fail(line, "atlas needs a name");
            std::map<std::string, std::string> attrs;
            if (!attributes(2, &attrs)) return fail(line, "expected key=value");
            AtlasDesc atlas;
            atlas.name = w[1];
            for (const auto& [key, value] : attrs) {
                if (key == "texture")
                    atlas.texture = value;
                else
                    return fail(line, "unknown atlas attribute " + key);
            }
            if (atlas.texture.empty()) return fail(line, "atlas " + atlas.name + " needs texture=ENTRY");
            if (atlasNames.count(atlas.name)) return fail(line, "atlas " + atlas.name + " is named twice");
            // Must come before the push, while the size still equals the new atlas's index.
            atlasNames[atlas.name] = static_cast<int>(out.atlases.size());
            out.atlases.push_back(atlas);
            // One map of cell names per atlas, under the same index as out.atlases, so two atlases
            // may each have a cell of the same name.
            cellNames.emplace_back();
        } else if (what == "cell" || what == "cells") {
            // One atlas means that only the dummy exists. Cells go to the atlas line read last, so
            // the order of lines decides where they belong.
            if (out.atlases.size() < 2) return fail(line, what + " outside an atlas");
            // One cell line; "where" names a line of a cells file.
            auto addCell = [&](const std::vector<std::string>& cw, const std::string& where) {
                CellDesc cell;
                // Six words: "cell", the name and four numbers. The test of the first word matters
                // for cells files, whose lines come here without passing the dispatch on line
                // kinds.
                if (cw.size() != 6 || cw[0] != "cell" || !ParseFloat(cw[2], &cell.u0) || !ParseFloat(cw[3], &cell.v0) ||
                    !ParseFloat(cw[4], &cell.u1) || !ParseFloat(cw[5], &cell.v1))
                    return fail(line, where + "cell NAME U0 V0 U1 V1");
                cell.name = cw[1];
                auto& names = cellNames.back();
                if (names.count(cell.name))
                    return fail(line, where + "cell " + cell.name + " is named twice in its atlas");
                names[cell.name] = static_cast<int>(out.atlases.back().cells.size());
                // Stops at 32767 cells, so the highest index, 32766, fits the signed 16-bit cell
                // field of a node.
                if (out.atlases.back().cells.size() >= INT16_MAX) return fail(line, "too many cells");
                out.atlases.back().cells.push_back(cell);
                return true;
            };
            if (what == "cell") {
                // addCell has already filled in the error, so false is passed on without a second
                // message.
                if (!addCell(w, "")) return false;
                continue;
            }
            // The cell lines of a file made from the atlas's picture.
            if (w.size() != 2) return fail(line, "cells FILE");
            std::string cellText;
            // The reader is tested before it is called, because the overload without one passes
            // null.
            if (!readCells || !readCells(w[1], &cellText)) return fail(line, "cannot read the cells file " + w[1]);
            std::istringstream cellLines(cellText);
            std::string cellRaw;
            std::vector<std::string> cw;
            for (int n = 1; std::getline(cellLines, cellRaw); ++n) {
                const std::string where = w[1] + " line " + std::to_string(n) + ": ";
                if (!Tokenize(cellRaw, &cw)) return fail(line, where + "unclosed quote");
                // Blank and comment lines leave no words and are skipped, but still count towards
                // n.
                if (!cw.empty() && !addCell(cw, where)) return false;
            }
        } else if (what == "motion") {
            if (w.size() < 2) return fail(line, "motion needs a name");
            std::map<std::string, std::string> attrs;
            if (!attributes(2, &attrs)) return fail(line, "expected key=value");
            MotionDesc motion;
            motion.name = w[1];
            // Motions without a mode loop. The mode is kept in motionModes beside the motion,
            // because it is stored on the tracks, which follow on later lines.
            uint32_t mode = kPlayLoop;
            bool hasLength = false;
            for (const auto& [key, value] : attrs) {
                if (key == "length") {
                    if (!ParseU32(value, &motion.length)) return fail(line, "bad length");
                    hasLength = true;
                } else if (key == "mode") {
                    const int named = IndexOf(kPlayModeNames, value);
                    if (named >= 0)
                        mode = static_cast<uint32_t>(named);
                    else if (!ParseU32(value, &mode))
                        return fail(line, "mode is loop, once or a number");
                } else {
                    return fail(line, "unknown motion attribute " + key);
                }
            }
            // Tells a length that was left out from one given as 0. The latter passes here and is
            // refused by CheckModel.
            if (!hasLength) return fail(line, "motion " + motion.name + " needs length=FRAMES");
            out.motions.push_back(motion);
            motionModes.push_back(mode);
        } else if (what == "track") {
            if (out.motions.empty()) return fail(line, "track outside a motion");
            if (w.size() != 2) return fail(line, "track NODE");
            TrackDesc track;
            // One play mode for the whole motion: every track gets it.
            track.playMode = motionModes.back();
            out.motions.back().tracks.push_back(track);
            // The node name is resolved later, so a track may stand before its node. The motion's
            // index is stored with it to find the track again.
            trackRefs.emplace_back(out.motions.size() - 1, Ref{w[1], line});
        } else if (what == "key") {
            // Both tests guard the calls of back() below. A fresh motion has no tracks, so a key
            // straight after a motion line is refused and does not fall to the motion before.
            if (out.motions.empty() || out.motions.back().tracks.empty()) return fail(line, "key outside a track");
            if (w.size() != 5) return fail(line, "key CHANNEL FRAME step|linear|catmull VALUE");
            const int channel = ChannelByName(w[1]);
            if (channel < 0) return fail(line, "unknown channel " + w[1]);
            KeyDesc key;
            int64_t frame;
            if (!ParseInt(w[2], 0, 0xFFFF, &frame)) return fail(line, "frame is 0 to 65535");
            key.frame = static_cast<uint16_t>(frame);
            const int interpolation = IndexOf(kInterpolationNames, w[3]);
            if (interpolation < 0) return fail(line, "interpolation is step, linear or catmull");
            key.interpolation = static_cast<uint16_t>(interpolation);
            auto& track = out.motions.back().tracks.back();
            // Keys keep the order in which they were written; nothing sorts them. CheckModel later
            // demands frame 0 first and rising frames after it.
            track.channels[channel].push_back(key);
            // The key has just been pushed, so size() - 1 is its own index. Its value waits, as
            // the name of a cell has no meaning until the track's node and that node's atlas are
            // known.
            keys.push_back(PendingKey{out.motions.size() - 1, out.motions.back().tracks.size() - 1,
                                      track.channels[channel].size() - 1, channel, Ref{w[4], line}});
        } else {
            return fail(line, "unknown line " + what);
        }
    }
    // line now holds the number of the last line, which errors about the model as a whole report.
    if (out.nodes.empty()) return fail(line, "a model needs at least one node");

    // References that may point forward: atlases, cells, track nodes, draw order, key values.
    const int n = static_cast<int>(out.nodes.size());
    // The atlas comes before the cell, since it decides which map of cell names and which count
    // apply.
    for (int i = 0; i < n; ++i) {
        int atlas, cell = 0;
        if (!Resolve(nodeAtlas[i], atlasNames, static_cast<int>(out.atlases.size()), &atlas))
            return fail(nodeAtlas[i].line, "unknown atlas " + nodeAtlas[i].text);
        out.nodes[i].atlas = static_cast<int16_t>(atlas);
        const int cells = static_cast<int>(out.atlases[atlas].cells.size());
        // The default @0 has to bypass Resolve for the dummy: it has no cells, so with a count of
        // 0 even index 0 would fail. The cell then stays 0. A cell given by name on a node without
        // an atlas is still an error.
        if (!(nodeCell[i].text == "@0" && atlas == 0) && !Resolve(nodeCell[i], cellNames[atlas], cells, &cell))
            return fail(nodeCell[i].line, "unknown cell " + nodeCell[i].text);
        out.nodes[i].cell = static_cast<int16_t>(cell);
    }
    // Counts the tracks already matched in each motion. trackRefs holds them in reading order, so
    // for two tracks in motion 0 and one in motion 1 the targets are 0/0, 0/1 and 1/0.
    std::vector<size_t> trackCount(out.motions.size(), 0);
    for (const auto& [motion, ref] : trackRefs) {
        int node;
        if (!Resolve(ref, nodeNames, n, &node)) return fail(ref.line, "unknown node " + ref.text);
        out.motions[motion].tracks[trackCount[motion]++].node = static_cast<uint32_t>(node);
    }
    if (drawLine) {
        for (const Ref& r : drawRefs) {
            int node;
            if (!Resolve(r, nodeNames, n, &node)) return fail(r.line, "unknown node " + r.text);
            out.drawOrder.push_back(node);
        }
        // Compares only the count; a node named twice in a list of the right length is caught by
        // CheckModel. A draw line without names fails here too, while a text with no draw line
        // leaves drawOrder empty.
        if (out.drawOrder.size() != out.nodes.size()) return fail(drawLine, "the draw order must name every node once");
    }
    // Has to follow the loops over nodes and tracks, because a cell name is looked up through
    // track.node and that node's atlas.
    for (const PendingKey& k : keys) {
        TrackDesc& track = out.motions[k.motion].tracks[k.track];
        KeyDesc& key = track.channels[k.channel][k.index];
        const std::string& v = k.value.text;
        bool ok = true;
        switch (kChannelKinds[k.channel]) {
            case ChannelKind::Bool: ok = ParseBool(v, &key.value); break;
            case ChannelKind::Float: {
                float f;
                ok = ParseFloat(v, &f);
                // Key values are 32-bit fields, so a float is stored by its bits and not
                // converted: 1.0 becomes 0x3F800000.
                std::memcpy(&key.value, &f, 4);
                break;
            }
            case ChannelKind::Angle:
            case ChannelKind::Colour: ok = ParseU32(v, &key.value); break;
            case ChannelKind::Int: {
                int index;
                // A plain number is stored as it stands and wins over a name, so an atlas called
                // "2" has to be written as @N. Names and @N work only on the atlas and cell
                // channels.
                if (ParseU32(v, &key.value)) break;
                // Cell names are looked up in the atlas set on the node itself, even when the
                // motion also has keys on the atlas channel.
                const int atlas = out.nodes[track.node].atlas;
                if (k.channel == kChannelAtlas &&
                    Resolve(k.value, atlasNames, static_cast<int>(out.atlases.size()), &index))
                    key.value = static_cast<uint32_t>(index);
                else if (k.channel == kChannelCell &&
                         Resolve(k.value, cellNames[atlas], static_cast<int>(out.atlases[atlas].cells.size()), &index))
                    key.value = static_cast<uint32_t>(index);
                else
                    ok = false;
                break;
            }
            // The text stays with the key; WriteSab replaces it by an index into the string table.
            case ChannelKind::String: key.text = v; break;
        }
        if (!ok) return fail(k.value.line, "bad value " + v + " for channel " + kChannelNames[k.channel]);
    }

    // Has to run before CheckModel, which compares the child and sibling links with the parents.
    LinkTree(out);
    std::string why;
    if (!CheckModel(out, &why)) return fail(line, why);
    *model = std::move(out);
    return true;
}

}  // namespace tools::models
