/*
 * Converts a sprite model between a line-based text and the structures it is built from.
 * ParseModelText first reads the lines in order, creating nodes, atlases, cells, motions, tracks
 * and keys and noting references with their line numbers. Once all names are known it resolves
 * those references, derives the tree links and checks the result; the caller's model is assigned
 * only after that. DumpModelText goes the other way, walking a loaded image and writing the same
 * syntax, with node attributes left out where they equal the defaults. Both directions share the
 * channel name table, and Quote and Tokenize mirror each other.
 */
#include "tools/models/model_text.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/models/sa_model_data.h"

namespace tools::models {

using namespace qor::sa;

namespace {

// Indexed by channel number, so its order must match the kChannel constants and kChannelKinds.
// Both the parser and the dump read it, so a misplaced name would attach keys to the wrong
// channel.
const char* const kChannelNames[kChannelCount] = {
    "visible", "x",      "y",       "angle",   "scalex",  "scaley", "pivotx", "pivoty", "colour", "atlas",
    "cell",    "width",  "height",  "uoffset", "voffset", "user1",  "user2",  "value1", "value2",
};

int ChannelByName(const std::string& name) {
    for (int c = 0; c < kChannelCount; ++c)
        if (name == kChannelNames[c]) return c;
    return -1;
}

// Splits a line into words; "quoted" parts may hold spaces, \" and \\.
bool Tokenize(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A hash starts a comment only where a word would begin; inside a word, as in "a#b", it is
        // an ordinary character.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            // Quotes may open in the middle of a word and are removed: user1="a b" becomes the
            // single word user1=a b. A pair of quotes with nothing inside still yields a word, an
            // empty one.
            if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    // The character after a backslash is taken literally, whatever it is, so \n
                    // gives the letter n and not a line break.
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
                if (!closed) return false;
            } else {
                word += line[i++];
            }
        }
        words->push_back(word);
    }
    return true;
}

// The whole string has to be a number. The output is written even when trailing characters make
// the result false, so callers must not use it after a failure.
bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return *end == 0;
}

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    // Base 0 reads the prefix: 0x10 is 16 and 010 is octal 8.
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end != 0 || errno != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseU32(const std::string& s, uint32_t* out) {
    int64_t v;
    // The range spans both the signed and the unsigned spelling of 32 bits, so -1 and 0xFFFFFFFF
    // store the same value.
    if (!ParseInt(s, INT32_MIN, UINT32_MAX, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Besides the words, a number is accepted and kept as it is, not reduced to 0 or 1.
bool ParseBool(const std::string& s, uint32_t* out) {
    if (s == "true" || s == "yes") return *out = 1, true;
    if (s == "false" || s == "no") return *out = 0, true;
    return ParseU32(s, out);
}

// Takes a number or flag names joined by bars: "position|angle" sets those two bits. "none" adds
// nothing and "all" sets the low five bits; an unknown name fails and leaves the output alone.
bool ParseInherit(const std::string& s, uint16_t* out) {
    int64_t v;
    if (ParseInt(s, 0, 0xFFFF, &v)) return *out = static_cast<uint16_t>(v), true;
    uint16_t flags = 0;
    std::string part;
    std::stringstream in(s);
    while (std::getline(in, part, '|')) {
        if (part == "visible") flags |= kInheritVisible;
        else if (part == "position") flags |= kInheritPosition;
        else if (part == "scale") flags |= kInheritScale;
        else if (part == "angle") flags |= kInheritAngle;
        else if (part == "colour") flags |= kInheritColour;
        else if (part == "all") flags |= 0x1F;
        else if (part != "none") return false;
    }
    *out = flags;
    return true;
}

// Writes a string so that Tokenize reads it back as one word. An empty string needs the quotes
// too, or the word would vanish from the line and shift those after it.
std::string Quote(const std::string& s) {
    bool plain = !s.empty();
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || c == '=' || c == '@' || c == '\r' || c == '\n')
            plain = false;
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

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

// A reference by name, or by index as @N.
struct Ref {
    std::string text;
    // Kept because references are resolved after the text has been read, when the current line
    // number no longer tells where the mistake is.
    int line = 0;
};

// A leading @ selects by index, which must lie in 0 to count - 1; with a count of 0 even @0 fails.
// Anything else is looked up by name. The output stays unset on failure.
bool Resolve(const Ref& ref, const std::map<std::string, int>& names, int count, int* out) {
    if (!ref.text.empty() && ref.text[0] == '@') {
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

// Locates a key whose value is still text. It holds indices and not pointers, because the vectors
// of motions, tracks and keys may move their elements as they grow.
struct PendingKey {
    size_t motion, track, index;
    int channel;
    Ref value;
};

}  // namespace

// Without a reader, a "cells" line in the text is an error; all else parses the same.
bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error) {
    return ParseModelText(text, model, error, nullptr);
}

bool ParseModelText(const std::string& text, ModelDesc* model, std::string* error, const CellFileReader& readCells) {
    ModelDesc out;
    out.atlases.emplace_back();  // the dummy
    std::map<std::string, int> nodeNames, atlasNames;
    // Runs parallel to out.atlases, so it starts with one entry for the dummy; cellNames[i] maps
    // the cell names of atlas i.
    std::vector<std::map<std::string, int>> cellNames(1);
    // One entry per node in node order, filled together with out.nodes.
    std::vector<Ref> nodeAtlas, nodeCell;
    std::vector<Ref> drawRefs;
    std::vector<std::pair<size_t, Ref>> trackRefs;  // motion, node
    std::vector<PendingKey> keys;
    // The mode of each motion, parallel to out.motions, kept here until its tracks are read.
    std::vector<uint32_t> motionModes;
    // Line numbers start at 1, so 0 means that no draw line has been seen.
    int drawLine = 0;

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
            for (size_t i = from; i < w.size(); ++i) {
                // Splits at the first equals sign, so the value may contain more of them. When a
                // key is repeated, the last value wins.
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
            // Node indices are stored as int16_t in the parent field, so 32767 is the highest
            // index that fits.
            if (out.nodes.size() >= 32768) return fail(line, "more than 32768 nodes");
            if (nodeNames.count(node.name)) return fail(line, "node " + node.name + " is named twice");
            // Omitted references fall back to index 0: the dummy atlas and the first cell.
            Ref atlas{"@0", line}, cell{"@0", line};
            // The map yields keys in alphabetical order, not as written. No attribute may
            // therefore depend on another being handled first, and of several bad ones the
            // alphabetically first is reported.
            for (const auto& [key, value] : attrs) {
                bool ok = true;
                int64_t v = 0;
                if (key == "parent") {
                    int p;
                    // Only nodes already read can match, so a parent always has a lower index than
                    // its child and the tree cannot contain a loop.
                    ok = Resolve(Ref{value, line}, nodeNames, static_cast<int>(out.nodes.size()), &p);
                    if (!ok) return fail(line, "parent " + value + " is not a node named before");
                    node.parent = static_cast<int16_t>(p);
                } else if (key == "kind") ok = ParseU32(value, &node.kind);
                else if (key == "filter") {
                    if (value == "point") node.filter = 0;
                    else if (value == "linear") node.filter = 1;
                    else ok = ParseU32(value, &node.filter);
                } else if (key == "blend") {
                    if (value == "alpha") node.blend = 0;
                    else if (value == "add") node.blend = 1;
                    else ok = ParseU32(value, &node.blend);
                } else if (key == "layer") {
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
                if (!ok) return fail(line, "bad value for " + key + ": " + value);
            }
            if (out.nodes.empty() && node.parent != -1) return fail(line, "the first node is the root");
            // With this test there is exactly one root, the first node; -1 marks a node without a
            // parent.
            if (!out.nodes.empty() && node.parent == -1) return fail(line, "node " + node.name + " needs a parent");
            // The size before the push is the index the new node will get.
            nodeNames[node.name] = static_cast<int>(out.nodes.size());
            out.nodes.push_back(node);
            nodeAtlas.push_back(atlas);
            nodeCell.push_back(cell);
        } else if (what == "draw") {
            if (drawLine) return fail(line, "a second draw order");
            // The names are only collected here, since the draw line may stand above the nodes it
            // mentions.
            drawLine = line;
            for (size_t i = 1; i < w.size(); ++i) drawRefs.push_back(Ref{w[i], line});
        } else if (what == "atlas") {
            if (w.size() < 2) return fail(line, "atlas needs a name");
            std::map<std::string, std::string> attrs;
            if (!attributes(2, &attrs)) return fail(line, "expected key=value");
            AtlasDesc atlas;
            atlas.name = w[1];
            for (const auto& [key, value] : attrs) {
                if (key == "texture") atlas.texture = value;
                else return fail(line, "unknown atlas attribute " + key);
            }
            if (atlas.texture.empty()) return fail(line, "atlas " + atlas.name + " needs texture=ENTRY");
            if (atlasNames.count(atlas.name)) return fail(line, "atlas " + atlas.name + " is named twice");
            // The dummy holds index 0, so the first named atlas becomes 1.
            atlasNames[atlas.name] = static_cast<int>(out.atlases.size());
            out.atlases.push_back(atlas);
            cellNames.emplace_back();
        } else if (what == "cell" || what == "cells") {
            // A size of 1 means that only the dummy exists. Cells go to the atlas read last.
            if (out.atlases.size() < 2) return fail(line, what + " outside an atlas");
            // One cell line; "where" names a line of a cells file.
            auto addCell = [&](const std::vector<std::string>& cw, const std::string& where) {
                CellDesc cell;
                // The word count is tested first, which makes the reads of cw[0] to cw[5] valid.
                // The prefix in "where" is empty for a line of the model text itself.
                if (cw.size() != 6 || cw[0] != "cell" || !ParseFloat(cw[2], &cell.u0) || !ParseFloat(cw[3], &cell.v0) ||
                    !ParseFloat(cw[4], &cell.u1) || !ParseFloat(cw[5], &cell.v1))
                    return fail(line, where + "cell NAME U0 V0 U1 V1");
                cell.name = cw[1];
                auto& names = cellNames.back();
                if (names.count(cell.name))
                    return fail(line, where + "cell " + cell.name + " is named twice in its atlas");
                names[cell.name] = static_cast<int>(out.atlases.back().cells.size());
                // Nodes store the cell index as int16_t, so the count is capped to keep each index
                // in range.
                if (out.atlases.back().cells.size() >= INT16_MAX) return fail(line, "too many cells");
                out.atlases.back().cells.push_back(cell);
                return true;
            };
            if (what == "cell") {
                // The lambda has already filled in the error, so it is only passed on.
                if (!addCell(w, "")) return false;
                continue;
            }
            // The cell lines of a file made from the atlas's picture.
            if (w.size() != 2) return fail(line, "cells FILE");
            std::string cellText;
            if (!readCells || !readCells(w[1], &cellText)) return fail(line, "cannot read the cells file " + w[1]);
            std::istringstream cellLines(cellText);
            std::string cellRaw;
            std::vector<std::string> cw;
            // An error carries two positions: the line of the model text that asked for the file,
            // and the line within that file. Blank and comment lines are skipped, and any other
            // line has to be a cell.
            for (int n = 1; std::getline(cellLines, cellRaw); ++n) {
                const std::string where = w[1] + " line " + std::to_string(n) + ": ";
                if (!Tokenize(cellRaw, &cw)) return fail(line, where + "unclosed quote");
                if (!cw.empty() && !addCell(cw, where)) return false;
            }
        } else if (what == "motion") {
            if (w.size() < 2) return fail(line, "motion needs a name");
            std::map<std::string, std::string> attrs;
            if (!attributes(2, &attrs)) return fail(line, "expected key=value");
            MotionDesc motion;
            motion.name = w[1];
            uint32_t mode = kPlayLoop;
            bool hasLength = false;
            for (const auto& [key, value] : attrs) {
                if (key == "length") {
                    if (!ParseU32(value, &motion.length)) return fail(line, "bad length");
                    hasLength = true;
                } else if (key == "mode") {
                    if (value == "loop") mode = kPlayLoop;
                    else if (value == "once") mode = kPlayOnce;
                    else if (!ParseU32(value, &mode)) return fail(line, "mode is loop, once or a number");
                } else {
                    return fail(line, "unknown motion attribute " + key);
                }
            }
            // Tested by flag and not by value, so an explicit length of 0 gets past this point.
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
            // Stores just the motion's index. Which of its tracks is meant follows later from the
            // order of this list.
            trackRefs.emplace_back(out.motions.size() - 1, Ref{w[1], line});
        } else if (what == "key") {
            if (out.motions.empty() || out.motions.back().tracks.empty()) return fail(line, "key outside a track");
            if (w.size() != 5) return fail(line, "key CHANNEL FRAME step|linear|catmull VALUE");
            const int channel = ChannelByName(w[1]);
            if (channel < 0) return fail(line, "unknown channel " + w[1]);
            KeyDesc key;
            int64_t frame;
            // The frame is stored in 16 bits, hence the upper limit.
            if (!ParseInt(w[2], 0, 0xFFFF, &frame)) return fail(line, "frame is 0 to 65535");
            key.frame = static_cast<uint16_t>(frame);
            if (w[3] == "step") key.interpolation = kInterpStep;
            else if (w[3] == "linear") key.interpolation = kInterpLinear;
            else if (w[3] == "catmull") key.interpolation = kInterpCatmullRom;
            else return fail(line, "interpolation is step, linear or catmull");
            auto& track = out.motions.back().tracks.back();
            track.channels[channel].push_back(key);
            // The value stays text for now: its type depends on the channel, and an atlas or cell
            // name may be defined further down.
            keys.push_back(PendingKey{out.motions.size() - 1, out.motions.back().tracks.size() - 1,
                                      track.channels[channel].size() - 1, channel, Ref{w[4], line}});
        } else {
            return fail(line, "unknown line " + what);
        }
    }
    if (out.nodes.empty()) return fail(line, "a model needs at least one node");

    // References that may point forward: atlases, cells, track nodes, draw order, key values.
    const int n = static_cast<int>(out.nodes.size());
    for (int i = 0; i < n; ++i) {
        int atlas, cell = 0;
        if (!Resolve(nodeAtlas[i], atlasNames, static_cast<int>(out.atlases.size()), &atlas))
            return fail(nodeAtlas[i].line, "unknown atlas " + nodeAtlas[i].text);
        out.nodes[i].atlas = static_cast<int16_t>(atlas);
        const int cells = static_cast<int>(out.atlases[atlas].cells.size());
        // The dummy atlas has no cells, so @0 could not be resolved in it. A node without atlas
        // and cell attributes is let through here with cell 0, while a node on a named atlas needs
        // that cell to exist.
        if (!(nodeCell[i].text == "@0" && atlas == 0) && !Resolve(nodeCell[i], cellNames[atlas], cells, &cell))
            return fail(nodeCell[i].line, "unknown cell " + nodeCell[i].text);
        out.nodes[i].cell = static_cast<int16_t>(cell);
    }
    // The references were noted in reading order, so a counter per motion finds the track of each:
    // motions 0, 0, 1 lead to track 0 and 1 of motion 0, then track 0 of motion 1.
    std::vector<size_t> trackCount(out.motions.size(), 0);
    for (const auto& [motion, ref] : trackRefs) {
        int node;
        if (!Resolve(ref, nodeNames, n, &node)) return fail(ref.line, "unknown node " + ref.text);
        out.motions[motion].tracks[trackCount[motion]++].node = static_cast<uint32_t>(node);
    }
    // Without a draw line the order stays empty in the description.
    if (drawLine) {
        for (const Ref& r : drawRefs) {
            int node;
            if (!Resolve(r, nodeNames, n, &node)) return fail(r.line, "unknown node " + r.text);
            out.drawOrder.push_back(node);
        }
        if (out.drawOrder.size() != out.nodes.size()) return fail(drawLine, "the draw order must name every node once");
    }
    // Has to come after the tracks and the node atlases are resolved, since a cell name is looked
    // up through track.node.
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
                // Key values share one 32-bit field, so a float is stored by its bits: 1.0 becomes
                // 0x3F800000.
                std::memcpy(&key.value, &f, 4);
                break;
            }
            case ChannelKind::Angle:
            case ChannelKind::Colour: ok = ParseU32(v, &key.value); break;
            case ChannelKind::Int: {
                int index;
                // A plain number is taken first, so an atlas or cell whose name reads as a number
                // must be given by index. This break leaves the switch with ok still true.
                if (ParseU32(v, &key.value)) break;
                // Cell names are looked up in the atlas set on the node itself, not in one that an
                // atlas key of the motion may switch to.
                const int atlas = out.nodes[track.node].atlas;
                if (k.channel == kChannelAtlas && Resolve(k.value, atlasNames, static_cast<int>(out.atlases.size()), &index))
                    key.value = static_cast<uint32_t>(index);
                else if (k.channel == kChannelCell &&
                         Resolve(k.value, cellNames[atlas], static_cast<int>(out.atlases[atlas].cells.size()), &index))
                    key.value = static_cast<uint32_t>(index);
                else
                    ok = false;
                break;
            }
            case ChannelKind::String: key.text = v; break;
        }
        if (!ok) return fail(k.value.line, "bad value " + v + " for channel " + kChannelNames[k.channel]);
    }

    // The text gives only parents; the firstChild and nextSibling links are derived from them
    // here.
    LinkTree(out);
    std::string why;
    // This check concerns the model as a whole, so the error carries the number of the last line
    // read.
    if (!CheckModel(out, &why)) return fail(line, why);
    *model = std::move(out);
    return true;
}

std::string DumpModelText(const SAModelImage& image) {
    std::ostringstream out;
    const int n = static_cast<int>(image.GetNodeCount());
    const int m = static_cast<int>(image.GetAtlasCount());

    // Names where they identify, @N where they do not.
    auto unique = [](int count, auto name, int first = 0) {
        std::set<std::string> seen;
        for (int i = first; i < count; ++i) {
            const std::string s = name(i);
            // One empty, repeated or @-leading name switches the whole list to indices, so a
            // written name can be traced to a single entry.
            if (s.empty() || s[0] == '@' || !seen.insert(s).second) return false;
        }
        return true;
    };
    const bool nodeByName = unique(n, [&](int i) { return image.GetNodeName(i); });
    // Starts at 1 because the dummy's name does not matter; atlasRef writes it as @0 in any case.
    const bool atlasByName = unique(m, [&](int i) { return image.GetAtlasName(i); }, 1);
    auto nodeRef = [&](int i) { return nodeByName ? Quote(image.GetNodeName(i)) : "@" + std::to_string(i); };
    auto atlasRef = [&](int i) { return atlasByName && i > 0 ? Quote(image.GetAtlasName(i)) : "@" + std::to_string(i); };
    auto cellRef = [&](int atlas, int cell) {
        const SabAtlas* a = image.GetAtlas(atlas);
        const int count = a ? a->cellCount : 0;
        // Uniqueness is judged within one atlas, as the parser keeps a separate name map for each.
        if (cell >= 0 && cell < count &&
            unique(count, [&](int c) { return image.GetCellName(atlas, c); }))
            return Quote(image.GetCellName(atlas, cell));
        return "@" + std::to_string(cell);
    };

    out << "# " << n << " nodes, " << m - 1 << " atlases, " << image.GetMotionCount() << " motions\n";
    const SabAtlas* dummy = image.GetAtlas(0);
    if (dummy && (dummy->cellCount != 0 || *image.GetTextureFileName(0)))
        out << "# atlas 0 is not an empty dummy; a rebuild replaces it\n";

    // A default node to compare against. An attribute equal to it is left out, and the parser
    // starts from the same defaults, so the value returns on reading.
    const NodeDesc def;
    bool linksDiffer = false;
    // A bare copy holding only the parents. Linking it shows which child and sibling links a
    // rebuild would produce.
    ModelDesc shape;
    for (int i = 0; i < n; ++i) {
        const SabNode* r = image.GetNode(i);
        NodeDesc d;
        d.parent = r->parent;
        shape.nodes.push_back(d);
        // When names are not unique the node is named @N after its own index, so a later @N
        // reference means the same node.
        out << "node " << nodeRef(i);
        if (r->parent >= 0 && r->parent < n) out << " parent=" << nodeRef(r->parent);
        if (r->kind != def.kind) out << " kind=" << r->kind;
        if (r->filter != def.filter) out << " filter=" << (r->filter == 1 ? std::string("linear") : std::to_string(r->filter));
        if (r->blend != def.blend) out << " blend=" << (r->blend == 1 ? std::string("add") : std::to_string(r->blend));
        if (r->layer != def.layer) out << " layer=" << r->layer;
        // std::hex stays in force on the stream, so without std::dec the numbers after it, such as
        // the angle, would come out in hexadecimal.
        if (r->inherit != def.inherit) out << " inherit=0x" << std::hex << r->inherit << std::dec;
        if (r->visible != def.visible) out << " visible=" << r->visible;
        if (r->angle != def.angle) out << " angle=" << r->angle;
        // Compares bits, not values: -0.0 differs from 0.0 and is written, while a NaN with the
        // same bits counts as equal and is not.
        auto f = [&](const char* name, float v, float dv) {
            if (std::memcmp(&v, &dv, 4) != 0) out << " " << name << "=" << Float(v);
        };
        f("x", r->x, def.x);
        f("y", r->y, def.y);
        f("scalex", r->scaleX, def.scaleX);
        f("scaley", r->scaleY, def.scaleY);
        f("pivotx", r->pivotX, def.pivotX);
        f("pivoty", r->pivotY, def.pivotY);
        if (r->colour != def.colour) out << " colour=" << Hex(r->colour);
        // An index outside the atlas table has no name to fetch and is written as a bare @N.
        if (r->atlas != 0) out << " atlas=" << (r->atlas > 0 && r->atlas < m ? atlasRef(r->atlas) : "@" + std::to_string(r->atlas));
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
    // Must follow the loop above, which fills in the parents of all nodes.
    LinkTree(shape);
    for (int i = 0; i < n; ++i)
        if (shape.nodes[i].firstChild != image.GetNode(i)->firstChild ||
            shape.nodes[i].nextSibling != image.GetNode(i)->nextSibling)
            linksDiffer = true;
    if (linksDiffer) out << "# child and sibling links differ from the parents; a rebuild links by parent\n";

    // The draw line is written only when some node is not drawn at its own index; a model of three
    // nodes drawn 0, 1, 2 needs none.
    bool identity = true;
    for (int i = 0; i < n; ++i) identity = identity && image.GetDrawOrder()[i] == i;
    if (!identity) {
        out << "draw";
        for (int i = 0; i < n; ++i) {
            const int d = image.GetDrawOrder()[i];
            out << " " << (d >= 0 && d < n ? nodeRef(d) : "@" + std::to_string(d));
        }
        out << "\n";
    }

    // The dummy gets no atlas line, because the parser creates it by itself.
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
        // The track records follow directly after the motion record.
        const auto* at = reinterpret_cast<const uint8_t*>(r + 1);
        for (int32_t t = 0; t < r->trackCount; ++t) {
            const auto* track = reinterpret_cast<const SabTrack*>(at);
            tracks.push_back(track);
            // Records vary in length, as each track is followed by its own keys: a track with
            // three keys is one SabTrack plus three SabKey long. They can therefore only be walked
            // from the front.
            at += sizeof(SabTrack) + sizeof(SabKey) * track->keyCount;
        }
        // The text has one mode per motion, taken from the first track; a motion without tracks is
        // written as a loop.
        const uint32_t mode = tracks.empty() ? kPlayLoop : tracks[0]->playMode;
        out << "\nmotion " << Quote(motion.GetName()) << " length=" << r->length << " mode="
            << (mode == kPlayLoop ? std::string("loop") : mode == kPlayOnce ? std::string("once") : std::to_string(mode))
            << "\n";
        for (const SabTrack* track : tracks) {
            // Only a comment, since the syntax cannot express a mode per track; parsing the text
            // gives this track the motion's mode.
            if (track->playMode != mode) out << "# this track's play mode is " << track->playMode << "\n";
            out << "track " << nodeRef(static_cast<int>(track->node)) << "\n";
            // The raw record supplies the file order and the play mode, while the keys sorted by
            // channel come from the parsed track of the same node.
            const SATrack* parsed = motion.GetTrack(static_cast<int32_t>(track->node));
            // Keys are written grouped by channel number and in stored order within each channel.
            // Channels without keys are skipped.
            for (int c = 0; c < kChannelCount; ++c) {
                const SAChannelKeys* keys = parsed ? parsed->GetChannel(c) : nullptr;
                if (!keys) continue;
                for (size_t q = 0; q < keys->GetKeys().size(); ++q) {
                    const SabKey& key = keys->GetKeys()[q];
                    out << "key " << kChannelNames[c] << " " << key.frame << " "
                        << (key.interpolation == kInterpLinear       ? "linear"
                            : key.interpolation == kInterpCatmullRom ? "catmull"
                                                                     : "step")
                        << " ";
                    switch (kChannelKinds[c]) {
                        case ChannelKind::Float: {
                            float v;
                            // Reverses the parser's storage: the 32 bits are read back as a float,
                            // so 0x3F800000 prints as 1.
                            std::memcpy(&v, &key.value, 4);
                            out << Float(v);
                            break;
                        }
                        case ChannelKind::Colour: out << Hex(key.value); break;
                        // The text of a string key is fetched through its position in the channel,
                        // not from the 32-bit value.
                        case ChannelKind::String: out << Quote(keys->GetString(q)); break;
                        // Bool, angle and integer values are written as plain numbers, which the
                        // parser accepts for each of these kinds; an atlas or cell key therefore
                        // appears as an index.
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
