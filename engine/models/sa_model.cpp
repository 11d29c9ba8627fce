/*
 * Builds a playable instance from a parsed model image, moves its motions forward, works out the
 * state of the nodes for a frame and hands the visible sprites to a sink. SAModel::SetData must
 * come first; the instance keeps pointers into the image, so the model data has to outlive it.
 * UpdateAnimation advances the motion times and then walks the node tree: going down, a node is
 * reset, sampled from its active tracks and combined with its parent; coming back up, it receives
 * the whole-model transform. Draw reads the states the last walk left, in the image's draw order,
 * and motion handles change the same motion states the walk samples.
 */
#include "engine/models/sa_model.h"

#include <algorithm>
#include <cstring>

#include "engine/math/deterministic.h"
#include "engine/models/sa_colour.h"
#include "engine/models/sa_rotation.h"
#include "engine/models/sa_sampling.h"

namespace qor::sa {

namespace {

// Sampled channels carry their value as 32 raw bits whatever the type, so float channels are
// reinterpreted and not converted: 0x3F800000 becomes 1.0f. Copying the bytes is the defined way
// to do this; a pointer cast would break the aliasing rules.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Drops the upper half and reads the rest as signed, so 0x0001FFFF gives -1, an index that
// CornersOf and GetTexture treat as no atlas.
int32_t Low16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFFu)); }

// Most user strings are empty and stay so; clearing costs less than
// copying "".
[[gnu::always_inline]] inline void AssignText(std::string& to, const char* from) {
    if (*from != 0)
        to.assign(from);
    else if (!to.empty())
        to.clear();
}

// Play-once motions stop on their last frame; a motion of length 0 on frame 0.
float LastFrame(uint32_t length) { return length == 0 ? 0.0f : static_cast<float>(static_cast<int64_t>(length) - 1); }

[[gnu::always_inline]] inline void StoreChannel(SANodeState& s, int channel, const SAChannelValue& v) {
    switch (channel) {
        // Only the low byte decides: 0x01 shows the node, 0x100 hides it.
        case kChannelVisible: s.visible = (v.bits & 0xFF) != 0; break;
        case kChannelX: s.x = AsFloat(v.bits); break;
        case kChannelY: s.y = AsFloat(v.bits); break;
        // Angles stay integers. Sums may wrap around 32 bits without harm, because drawing uses
        // only the low 16 bits.
        case kChannelAngle: s.angle = v.bits; break;
        case kChannelScaleX: s.scaleX = AsFloat(v.bits); break;
        case kChannelScaleY: s.scaleY = AsFloat(v.bits); break;
        case kChannelPivotX: s.pivotX = AsFloat(v.bits); break;
        case kChannelPivotY: s.pivotY = AsFloat(v.bits); break;
        case kChannelColour: s.colour = v.bits; break;
        case kChannelAtlas: s.atlas = Low16(v.bits); break;
        case kChannelCell: s.cell = Low16(v.bits); break;
        case kChannelWidth: s.width = AsFloat(v.bits); break;
        case kChannelHeight: s.height = AsFloat(v.bits); break;
        case kChannelUOffset: s.uOffset = AsFloat(v.bits); break;
        case kChannelVOffset: s.vOffset = AsFloat(v.bits); break;
        case kChannelUserString1: AssignText(s.userString1, v.text); break;
        case kChannelUserString2: AssignText(s.userString2, v.text); break;
        case kChannelUserValue1: s.userValue1 = AsFloat(v.bits); break;
        case kChannelUserValue2: s.userValue2 = AsFloat(v.bits); break;
        default: break;
    }
}

// What a node takes from its parent, as its inherit flags say.
[[gnu::always_inline]] inline void InheritFrom(SANodeState& s, const SANodeState& p) {
    // The parent must already hold its final untransformed state, which the parent-first walk
    // provides. The child's offset is turned before the parent's position is added, since the
    // offset is relative to the parent; the other order would swing the child around the model's
    // origin. The parent's scale multiplies the child's scale but not its offset.
    const uint16_t flags = s.inherit;
    if (flags & kInheritVisible) s.visible = s.visible && p.visible;
    if (flags & kInheritAngle) {
        if (p.angle != 0) {
            const SASinCos rot = AngleSinCos(p.angle);
            const float c = rot.cos, sn = rot.sin;
            // Both results need the old x and y, hence the locals. With cos 0 and sin 1, (1, 0)
            // becomes (0, -1): clockwise, as y points up here.
            const float x = s.x * c + s.y * sn;
            const float y = s.y * c - s.x * sn;
            s.x = x;
            s.y = y;
        }
        s.angle += p.angle;
    }
    if (flags & kInheritPosition) {
        s.x += p.x;
        s.y += p.y;
    }
    if (flags & kInheritScale) {
        s.scaleX *= p.scaleX;
        s.scaleY *= p.scaleY;
    }
    // The product truncates per channel: 128 under 128 gives 255 x 0.50196 x 0.50196 = 64.25,
    // stored as 64.
    if (flags & kInheritColour) s.colour = MultiplyColour(s.colour, p.colour);
}

}  // namespace

// The record's values before any motion. InitFromNode uses them for the first state, and
// GatherNodeInfo keeps a copy that ResetNode puts back at the start of a node's evaluation.
SANodeValues SANodeValues::FromNode(const SabNode& r) {
    SANodeValues v;
    v.visible = r.visible != 0;
    v.angle = r.angle;
    v.x = r.x;
    v.y = r.y;
    v.scaleX = r.scaleX;
    v.scaleY = r.scaleY;
    v.pivotX = r.pivotX;
    v.pivotY = r.pivotY;
    v.colour = r.colour;
    v.atlas = r.atlas;
    v.cell = r.cell;
    v.width = r.width;
    v.height = r.height;
    v.uOffset = r.uOffset;
    v.vOffset = r.vOffset;
    v.userValue1 = r.userValue1;
    v.userValue2 = r.userValue2;
    return v;
}

// ResetNode later restores only the SANodeValues part and the strings. Filter, blend, layer and
// inherit are set here and by no evaluation step, so a callback that changes them changes them
// until the next Build.
void SANodeState::InitFromNode(const SabNode* record, const char* user1, const char* user2) {
    static_cast<SANodeValues&>(*this) = FromNode(*record);
    node = record;
    filter = static_cast<int32_t>(record->filter);
    blend = static_cast<int32_t>(record->blend);
    layer = record->layer;
    inherit = record->inherit;
    userString1.assign(user1);
    userString2.assign(user2);
    // Corner order is top left, top right, bottom left, bottom right in texture space. CornersOf
    // keeps the same order, and DrawNode relies on 0 and 3 being opposite corners.
    corners[0] = {0.0f, 0.0f};
    corners[1] = {1.0f, 0.0f};
    corners[2] = {0.0f, 1.0f};
    corners[3] = {1.0f, 1.0f};
}

void SAMotionState::Advance(float dt) {
    if (!active || !motion) return;
    time = time + speed * dt;
    const uint32_t length = motion->GetLength();
    switch (motion->GetPlayMode()) {
        case kPlayOnce:
            // With length 30, a step from 28.5 to 29.5 is cut back to 29. The motion stays active
            // there, so it goes on holding its last pose, and IsFinished finds the time it tests
            // for.
            if (time >= LastFrame(length)) time = LastFrame(length);
            break;
        case kPlayLoop: time = WrapLoopTime(time, length); break;
        default: break;  // plays on without bound
    }
}

// Looping motions never count as finished, nor do motions without tracks. The active flag plays no
// part, so a motion switched off on its last frame still reports true.
bool SAMotionState::IsFinished() const {
    return motion && motion->HasTracks() && motion->GetPlayMode() == kPlayOnce &&
           time >= LastFrame(motion->GetLength());
}

// The order is fixed: CopyImage fills the records, motions and atlas cells, IndexTracks the tracks
// and samples, and GatherNodeInfo reads all of these. The image is borrowed and must outlive the
// instance or the next Build. A null image leaves an empty instance.
void SAModelInstance::Build(const SAModelImage* image) {
    Clear();
    image_ = image;
    if (!image) return;
    CopyImage(*image);
    const std::vector<uint32_t> trackStart = IndexTracks(*image);
    // ClockOf looks clocks up by motion number, so there must be one for each motion.
    clocks_.assign(motions_.size(), ClockEntry{});
    GatherNodeInfo(*image, trackStart);
}

void SAModelInstance::Clear() {
    drawOrder_.clear();
    nodes_.clear();
    atlasNames_.clear();
    textureNames_.clear();
    motions_.clear();
    walk_.clear();
    rootWalk_.clear();
    nodeTracks_.clear();
    samples_.clear();
    clocks_.clear();
    records_.clear();
    info_.clear();
    atlasCells_.clear();
    nodeCount_ = 0;
}

void SAModelInstance::CopyImage(const SAModelImage& image) {
    const uint32_t n = image.GetNodeCount();
    nodeCount_ = static_cast<int32_t>(n);
    // These are pointers into the image, not copies.
    for (uint32_t i = 0; i < n; ++i) records_.push_back(image.GetNode(static_cast<int32_t>(i)));
    for (uint32_t j = 0; j < image.GetAtlasCount(); ++j) {
        const int32_t atlas = static_cast<int32_t>(j);
        const SabAtlas* a = image.GetAtlas(atlas);
        const SabCell* first = image.GetCell(atlas, 0);
        // An atlas whose first cell cannot be had counts as having none, so CornersOf never steps
        // from a null pointer.
        atlasCells_.push_back(AtlasCells{first, first && a ? a->cellCount : 0});
    }
    drawOrder_.assign(image.GetDrawOrder(), image.GetDrawOrder() + n);
    nodes_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        nodes_[i].InitFromNode(image.GetNode(index), image.GetNodeUserString1(index), image.GetNodeUserString2(index));
    }
    motions_.resize(image.GetMotionCount());
    for (uint32_t k = 0; k < motions_.size(); ++k) motions_[k].motion = image.GetMotion(static_cast<int32_t>(k));
    for (uint32_t j = 0; j < image.GetAtlasCount(); ++j) {
        atlasNames_.emplace_back(image.GetAtlasName(static_cast<int32_t>(j)));
        textureNames_.emplace_back(image.GetTextureFileName(static_cast<int32_t>(j)));
    }
    // A chain of n nodes is the deepest stack one walk can need.
    walk_.reserve(n);
    // Records the walk from node 0 once, as i on entering a node and ~i on leaving it; the
    // complement keeps the leaving of node 0 (-1) apart from its entering (0). A root with
    // children 1 and 2 gives 0, 1, -2, 2, -3, -1. Nodes that cannot be reached from node 0 are not
    // in it. Walk needs the records and the node count, so this comes after both are set.
    if (n > 0)
        Walk(
            0, [this](int32_t i) { rootWalk_.push_back(i); }, [this](int32_t i) { rootWalk_.push_back(~i); });
}

std::vector<uint32_t> SAModelInstance::IndexTracks(const SAModelImage& image) {
    // Index the tracks by node so evaluation finds a node's tracks directly.
    const uint32_t n = image.GetNodeCount();
    // A counting sort. Track counts of 2, 0 and 1 give starts of 0, 2, 2, 3: node i owns the
    // entries from start i up to start i + 1, and node 1's range is empty. The extra last element
    // holds the total and spares the last node a special case. Track node numbers index counts
    // directly, so they must be below n.
    std::vector<uint32_t> counts(n + 1, 0);
    for (const auto& motion : image.GetMotions())
        for (const auto& [node, track] : motion.GetTracks()) ++counts[node];
    std::vector<uint32_t> trackStart(n + 1, 0);
    for (uint32_t i = 0; i < n; ++i) trackStart[i + 1] = trackStart[i] + counts[i];
    nodeTracks_.assign(trackStart[n], NodeTrack{0, 0, 0});
    std::vector<uint32_t> fill(trackStart.begin(), trackStart.end() - 1);
    // Going through the motions in ascending order leaves a node's entries in motion order, which
    // is what lets later motions overwrite earlier ones in SampleTracks.
    for (uint32_t k = 0; k < image.GetMotionCount(); ++k) {
        for (const auto& [node, track] : image.GetMotions()[k].GetTracks())
            nodeTracks_[fill[node]++] = NodeTrack{static_cast<int32_t>(k), 0, 0};
    }
    // The channels of each track, in node order so a frame reads them front
    // to back.
    std::vector<const SATrack*> byEntry(nodeTracks_.size(), nullptr);
    // The cursors go back to the starts. The second pass visits the tracks in the same order as
    // the first, so entry e here is the track behind nodeTracks_[e].
    std::copy(trackStart.begin(), trackStart.end() - 1, fill.begin());
    for (uint32_t k = 0; k < image.GetMotionCount(); ++k)
        for (const auto& [node, track] : image.GetMotions()[k].GetTracks()) byEntry[fill[node]++] = track.get();
    for (size_t e = 0; e < nodeTracks_.size(); ++e) {
        const SATrack* track = byEntry[e];
        nodeTracks_[e].first = static_cast<uint32_t>(samples_.size());
        // Only keyed channels get a sample, so a channel without keys keeps the record's value
        // during evaluation.
        for (int q = 0; q < track->GetKeyedCount(); ++q) {
            const int c = track->GetKeyed(q);
            if (const SAChannelKeys* keys = track->GetChannel(c))
                samples_.push_back(ChannelSample{keys, static_cast<uint8_t>(c), kChannelKinds[c], SAChannelSegment{}});
        }
        nodeTracks_[e].end = static_cast<uint32_t>(samples_.size());
    }
    return trackStart;
}

void SAModelInstance::GatherNodeInfo(const SAModelImage& image, const std::vector<uint32_t>& trackStart) {
    const uint32_t n = image.GetNodeCount();
    info_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        NodeInfo& info = info_[i];
        info.values = SANodeValues::FromNode(*records_[i]);
        const int32_t parent = records_[i]->parent;
        // A parent index outside the model becomes -1, and the node then inherits nothing.
        info.parent = parent >= 0 && parent < nodeCount_ ? parent : -1;
        info.tracksBegin = trackStart[i];
        info.tracksEnd = trackStart[i + 1];
        // Borrowed from the image, like the records.
        info.userString1 = image.GetNodeUserString1(index);
        info.userString2 = image.GetNodeUserString2(index);
        info.emptyStrings = *info.userString1 == 0 && *info.userString2 == 0;
        // Looks at all of the node's tracks, active or not, so the answer still holds when a
        // motion is switched on later.
        info.keepsCell = true;
        for (uint32_t e = info.tracksBegin; e < info.tracksEnd; ++e)
            for (uint32_t q = nodeTracks_[e].first; q < nodeTracks_[e].end; ++q) {
                const int c = samples_[q].channel;
                if (c == kChannelAtlas || c == kChannelCell || c == kChannelUOffset || c == kChannelVOffset)
                    info.keepsCell = false;
            }
        // Worked out once from the unanimated cell, for PlaceCell to copy. It needs the atlas
        // cells CopyImage gathered.
        CornersOf(info.values.atlas, info.values.cell, info.values.uOffset, info.values.vOffset, info.corners);
    }
}

void SAModelInstance::Update(float dt) {
    // A zero step skips Advance altogether, so a time set by hand, even one past the end, is
    // neither clamped nor wrapped while the model is paused.
    if (dt == 0.0f) return;
    for (auto& m : motions_)
        if (m.active) m.Advance(dt);
}

// Inline into the walk, as are its steps: a frame evaluates every node of
// every model.
template <bool kCallback>
[[gnu::always_inline]] inline void SAModelInstance::EvaluateSelf(int32_t i, libsa::Callback* callback,
                                                                 std::span<const SANodeAngle> angles) {
    // The order of steps counts. Given angles come after the tracks and the callback after both,
    // so the callback has the last word. Corners follow the callback, which may have changed the
    // cell or offsets. Inheriting is last, so the callback sees and edits values relative to the
    // parent.
    SANodeState& s = nodes_[i];
    const NodeInfo& info = info_[i];
    ResetNode(s, info);
    SampleTracks(s, info);
    SetNodeAngle(angles, i, s);
    if (kCallback && callback) callback->OnNode(this, i, &s);
    PlaceCell<kCallback>(s, info);
    if (info.parent >= 0) InheritFrom(s, nodes_[info.parent]);
}

[[gnu::always_inline]] inline void SAModelInstance::ResetNode(SANodeState& s, const NodeInfo& info) {
    // Starting from the record each time keeps last frame's inherited and transformed values from
    // piling up.
    static_cast<SANodeValues&>(s) = info.values;
    // Most records' strings are empty and so are the node's: one test for all.
    if (info.emptyStrings && (s.userString1.size() | s.userString2.size()) == 0) return;
    AssignText(s.userString1, info.userString1);
    AssignText(s.userString2, info.userString2);
}

[[gnu::always_inline]] inline void SAModelInstance::SampleTracks(SANodeState& s, const NodeInfo& info) {
    // Later motions overwrite what earlier ones stored.
    for (uint32_t e = info.tracksBegin; e < info.tracksEnd; ++e) {
        const NodeTrack& nt = nodeTracks_[e];
        const SAMotionState& m = motions_[nt.motion];
        // A stopped motion contributes nothing: its channels fall back to an earlier active motion
        // or to the record.
        if (!m.active) continue;
        const SAMotionClock& clock = ClockOf(nt.motion, m);
        for (uint32_t q = nt.first; q < nt.end; ++q) {
            ChannelSample& sample = samples_[q];
            // The segment is kept between frames and rebuilt only once the clock has left the
            // stretch it covers, so most frames need no search through the keys.
            if (!sample.segment.Holds(clock)) sample.segment = MakeSegment(*sample.keys, sample.kind, clock);
            SAChannelValue v;
            v.bits = SampleSegment(sample.segment, sample.kind, clock.t);
            // Only string channels need the text of the picked key.
            if (sample.kind == ChannelKind::String && sample.segment.picked >= 0)
                v.text = sample.keys->GetString(static_cast<size_t>(sample.segment.picked));
            StoreChannel(s, sample.channel, v);
        }
    }
}

[[gnu::always_inline]] inline const SAMotionClock& SAModelInstance::ClockOf(int32_t motion, const SAMotionState& m) {
    // A callback may move a motion in the middle of the walk: the clock is
    // reworked whenever the time differs from the one it came from.
    ClockEntry& entry = clocks_[motion];
    uint32_t timeBits;
    std::memcpy(&timeBits, &m.time, 4);
    // Comparing bits and not floats means a NaN time matches itself and does not force a rework
    // for every track. The channels of one motion thus share one clock per time.
    if (entry.motion != m.motion || entry.timeBits != timeBits) {
        entry.motion = m.motion;
        entry.timeBits = timeBits;
        // Field by field: a copy of the whole clock would read back the
        // parts just stored at once, which the processor cannot forward.
        const SAMotionClock clock = MakeMotionClock(m.time, m.motion->GetLength(), m.motion->IsLoop());
        entry.clock.t = clock.t;
        entry.clock.frame = clock.frame;
        entry.clock.length = clock.length;
        entry.clock.loop = clock.loop;
    }
    return entry.clock;
}

void SAModelInstance::CornersOf(int32_t atlas, int32_t cellIndex, float uOffset, float vOffset,
                                SATexCoord* corners) const {
    // A negative or too large atlas or cell number leaves this null; the corners then span the
    // whole texture and the offsets are ignored.
    const SabCell* cell = nullptr;
    if (atlas >= 0 && static_cast<size_t>(atlas) < atlasCells_.size()) {
        const AtlasCells& cells = atlasCells_[atlas];
        if (cellIndex >= 0 && cellIndex < cells.count) cell = cells.first + cellIndex;
    }
    if (cell) {
        // The offset moves both edges, so the size stays: 0.25 to 0.5 with an offset of 0.25
        // becomes 0.5 to 0.75.
        const float u0 = cell->u0 + uOffset, u1 = cell->u1 + uOffset;
        const float v0 = cell->v0 + vOffset, v1 = cell->v1 + vOffset;
        corners[0] = {u0, v0};
        corners[1] = {u1, v0};
        corners[2] = {u0, v1};
        corners[3] = {u1, v1};
    } else {
        corners[0] = {0.0f, 0.0f};
        corners[1] = {1.0f, 0.0f};
        corners[2] = {0.0f, 1.0f};
        corners[3] = {1.0f, 1.0f};
    }
}

template <bool kCallback>
[[gnu::always_inline]] inline void SAModelInstance::PlaceCell(SANodeState& s, const NodeInfo& info) const {
    // Most nodes keep their record's cell and offsets: the corners worked
    // out when the instance was built are theirs. Without a callback, only
    // the node's tracks can move them.
    if ((!kCallback && info.keepsCell) || (s.atlas == info.values.atlas && s.cell == info.values.cell &&
                                           FloatBits(s.uOffset) == FloatBits(info.values.uOffset) &&
                                           FloatBits(s.vOffset) == FloatBits(info.values.vOffset))) {
        std::memcpy(s.corners, info.corners, sizeof s.corners);
        return;
    }
    CornersOf(s.atlas, s.cell, s.uOffset, s.vOffset, s.corners);
}

template <bool kCallback>
[[gnu::always_inline]] inline void SAModelInstance::Finish(int32_t i, const SATransform* transform,
                                                           libsa::Callback* callback) {
    SANodeState& s = nodes_[i];
    // After the children: they inherit untransformed values, and every node
    // is transformed exactly once.
    if (transform) {
        // The position is only shifted; the transform's scale and angle go to the node's own scale
        // and angle.
        s.x += transform->x;
        s.y += transform->y;
        s.scaleX *= transform->scaleX;
        s.scaleY *= transform->scaleY;
        s.angle += transform->angle;
        s.colour = MultiplyColour(s.colour, transform->colour);
    }
    // The callback sees the final, transformed state, and the node's children have finished by
    // now.
    if (kCallback && callback) callback->OnNodeDone(this, i, &s);
}

template <class Visit, class Leave>
void SAModelInstance::Walk(int32_t root, Visit visit, Leave leave) {
    const int32_t n = GetNodeCount();
    // Depth first without recursion; the links were checked to form a forest
    // when the image was parsed, so the walk ends.
    const size_t base = walk_.size();
    visit(root);
    walk_.emplace_back(root, records_[root]->firstChild);
    while (walk_.size() > base) {
        const int32_t child = walk_.back().second;
        if (child >= 0 && child < n) {
            const SabNode* record = records_[child];
            // A stack entry holds a node and the next child to enter. It must move on to the
            // sibling before the visit and the push, because the push makes the child the new top
            // and may move the whole vector.
            walk_.back().second = record->nextSibling;
            visit(child);
            walk_.emplace_back(child, record->firstChild);
        } else {
            const int32_t done = walk_.back().first;
            walk_.pop_back();
            leave(done);
        }
    }
}

// Only the record's index is used, so the record must belong to this instance's image. A start
// below the root still inherits from its parent, whose state is whatever the last evaluation left,
// including any transform applied then.
void SAModelInstance::EvaluateNode(const SabNode* node, const SATransform* transform, libsa::Callback* callback,
                                   std::span<const SANodeAngle> angles) {
    if (!node || !image_) return;
    const int32_t root = node->index;
    if (root < 0 || root >= GetNodeCount()) return;
    if (root == 0) {
        EvaluateRoot(transform, callback, angles);
        return;
    }
    Walk(
        root, [&](int32_t i) { EvaluateSelf<true>(i, callback, angles); },
        [&](int32_t i) { Finish<true>(i, transform, callback); });
}

void SAModelInstance::EvaluateRoot(const SATransform* transform, libsa::Callback* callback,
                                   std::span<const SANodeAngle> angles) {
    // An instance without nodes has an empty walk.
    // Most frames have no callback: that walk tests for none.
    if (callback)
        WalkFromRoot<true>(transform, callback, angles);
    else
        WalkFromRoot<false>(transform, nullptr, angles);
}

// Turns the nodes reached from node 0 without evaluating again, as a transform's angle would. Only
// entering steps count, so a node turns once per call. Repeated calls add up, and the next
// evaluation discards the turn.
void SAModelInstance::TurnEvaluated(uint32_t angle) {
    for (const int32_t step : rootWalk_)
        if (step >= 0) nodes_[static_cast<size_t>(step)].angle += angle;
}

template <bool kCallback>
void SAModelInstance::WalkFromRoot(const SATransform* transform, libsa::Callback* callback,
                                   std::span<const SANodeAngle> angles) {
    // The links never change, so neither does the order of the walk.
    for (const int32_t step : rootWalk_) {
        // Negative steps are leavings, and the complement gives the node back: -3 is node 2.
        if (step >= 0)
            EvaluateSelf<kCallback>(step, callback, angles);
        else
            Finish<kCallback>(~step, transform, callback);
    }
}

// Handles.

SAMotionState* SAMotionHandle::GetState() const {
    // The state is looked up afresh on each use. When there is no instance the setters do nothing
    // and the getters return 0 or null.
    SAModelInstance* instance = model_ ? model_->GetInstance() : nullptr;
    return instance ? instance->GetMotionState(index_) : nullptr;
}

// The time is stored as given; clamping or wrapping waits for the next Advance.
void SAMotionHandle::SetFrame(float time) {
    if (SAMotionState* s = GetState()) s->time = time;
}

void SAMotionHandle::SetActive(bool active) {
    if (SAMotionState* s = GetState()) s->active = active;
}

void SAMotionHandle::SetSpeed(float speed) {
    if (SAMotionState* s = GetState()) s->speed = speed;
}

int32_t SAMotionHandle::GetLength() const {
    const SAMotionState* s = GetState();
    return s && s->motion ? static_cast<int32_t>(s->motion->GetLength()) : 0;
}

const char* SAMotionHandle::GetName() const {
    const SAMotionState* s = GetState();
    return s && s->motion ? s->motion->GetName() : nullptr;
}

bool IsMotionFinished(const SAMotionHandle* handle) {
    const SAMotionState* s = handle ? handle->GetState() : nullptr;
    return s && s->IsFinished();
}

// Model.

SAModel::~SAModel() { ReleaseInstance(); }

void SAModel::ReleaseInstance() {
    // The instance points into the data's image: it goes first.
    instance_.reset();
    data_.reset();
    handles_.clear();
    textures_.clear();
    // A model that was hidden is therefore shown again after SetData.
    visible_ = true;
}

// The old model is released before the new data is checked, so a false result leaves the model
// empty, not unchanged. Releasing also destroys the old handles, and pointers from GetMotion end
// with them.
bool SAModel::SetData(ITextureAccessor* accessor, std::shared_ptr<SAModelData> data) {
    ReleaseInstance();
    if (!data || !data->GetImage()) return false;
    data_ = std::move(data);
    const SAModelImage* image = data_->GetImage();
    instance_ = std::make_unique<SAModelInstance>();
    instance_->Build(image);
    handles_.reserve(image->GetMotionCount());
    // Handles keep the model's address, so the model must not move while they are in use.
    for (uint32_t k = 0; k < image->GetMotionCount(); ++k) handles_.emplace_back(this, static_cast<int32_t>(k));
    // Without an accessor the entries stay null, and the default drawing skips nodes whose texture
    // is null.
    textures_.resize(image->GetAtlasCount());
    if (accessor) {
        // Atlas 0 never has a texture.
        for (size_t j = 1; j < textures_.size(); ++j)
            textures_[j] = accessor->GetTexture(instance_->GetTextureFileNames()[j].c_str());
    }
    return true;
}

SAMotionHandle* SAModel::GetMotion(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < handles_.size() ? &handles_[index] : nullptr;
}

graphics::Texture2D* SAModel::GetTexture(int32_t atlas) const {
    return atlas >= 0 && static_cast<size_t>(atlas) < textures_.size() ? textures_[atlas].get() : nullptr;
}

void SAModel::UpdateAnimation(float dt, const SATransform* transform, libsa::Callback* callback,
                              std::span<const SANodeAngle> angles) {
    if (!instance_ || !data_) return;
    // Time moves before evaluation, so the pose already includes this dt. A dt of 0 still
    // evaluates, which picks up changed angles, transforms and frames set by hand.
    instance_->Update(dt);
    instance_->EvaluateRoot(transform, callback, angles);
}

void SAModel::Draw(ISASpriteSink* batch, ISADrawCallback* callback) {
    if (!callback) callback = SADrawCallback::GetDefault();
    // Begin is asked only when there is something to draw, and a refusal also skips End.
    if (!visible_ || !instance_ || !callback->Begin()) return;
    const int32_t n = instance_->GetNodeCount();
    for (int32_t index : instance_->GetDrawOrder()) {
        if (index < 0 || index >= n) continue;
        SANodeState* s = instance_->GetNodeState(index);
        // Filter sees only visible nodes of kind 0. It gets the live state, so what it changes
        // reaches DrawNode and lasts until the node is evaluated again.
        if (!s->visible || s->node->kind != 0 || !callback->Filter(s)) continue;
        callback->DrawNode(batch, this, s);
    }
    callback->End();
}

void SAModel::DrawIfVisible(ISASpriteSink* batch) {
    if (visible_) Draw(batch, nullptr);
}

// Default drawing.

SADrawCallback* SADrawCallback::GetDefault() {
    // One object serves every model; it has no state of its own here, and the language makes its
    // first construction happen once even with several threads.
    static SADrawCallback instance;
    return &instance;
}

void SADrawCallback::DrawNode(ISASpriteSink* batch, SAModel* model, SANodeState* s) {
    if (!batch || !model || !s || !s->node) return;
    // Draw has made some of these tests already, but a callback may call this directly.
    if (s->node->kind == 1 || !s->visible || s->width == 0.0f || s->height == 0.0f) return;
    graphics::Texture2D* texture = model->GetTexture(s->atlas);
    if (!texture) return;
    float w = 0.0f, h = 0.0f;
    if (!batch->GetTextureSize(texture, &w, &h)) return;
    SARect source;
    source.x = w * s->corners[0].u;
    source.y = h * s->corners[0].v;
    // For a texture 256 wide and corners at u 0.25 and 0.5, the source starts at 64 and is 64
    // wide.
    source.width = w * (s->corners[3].u - s->corners[0].u);
    source.height = h * (s->corners[3].v - s->corners[0].v);
    // An empty cell has no size to scale to width x height.
    if (source.width == 0.0f || source.height == 0.0f) return;
    // Model y points up and the sink's points down, hence the sign.
    const SAVector2 position{s->x, -s->y};
    const float rotation = math::AngleToRadians(static_cast<int32_t>(s->angle & 0xFFFFu));
    // The pivot is a fraction of the cell, and the origin is in source pixels, before scaling: 0.5
    // of 64 is 32.
    const SAVector2 origin{s->pivotX * source.width, s->pivotY * source.height};
    // Stretches the source to the node's size: a width of 128 from 64 source pixels at scaleX 1
    // gives 2. The test for an empty source above keeps these divisions from dividing by zero.
    const SAVector2 scale{s->scaleX * s->width / source.width, s->scaleY * s->height / source.height};
    DrawSprite(batch, texture, position, source, s->colour, rotation, origin, scale, s->blend + 1, s->filter);
}

void SADrawCallback::DrawSprite(ISASpriteSink* batch, graphics::Texture2D* texture, SAVector2 position,
                                const SARect& source, uint32_t colour, float rotation, SAVector2 origin,
                                SAVector2 scale, int32_t blend, int32_t filter) {
    // Depth is 0 for every sprite, so only the order of the calls tells which one lies on top.
    batch->Draw(texture, position, &source, colour, rotation, origin, scale, 0.0f, blend, filter);
}

}  // namespace qor::sa
