#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/models/sa_draw.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sampling.h"

namespace qor::sa {

// A whole-model placement applied after inheritance, once per node.
struct SATransform {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint32_t angle = 0;
    uint32_t colour = 0xFFFFFFFFu;
};

// Sets a node's angle once its tracks are sampled, before the callback's
// OnNode: what a callback that only turns nodes would do, without a call per
// node. Of several naming one node, the last wins.
struct SANodeAngle {
    int32_t node = 0;
    uint32_t angle = 0;
};

struct SATexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// The part of a node's state that evaluation resets from its record every
// frame (the user strings aside), kept apart so the reset is one copy.
struct SANodeValues {
    bool visible = false;
    uint32_t angle = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t atlas = 0;
    int32_t cell = 0;
    float width = 0.0f;
    float height = 0.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float userValue1 = 0.0f;
    float userValue2 = 0.0f;

    static SANodeValues FromNode(const SabNode& record);
};

// The evaluated state of one node for this frame.
struct SANodeState : SANodeValues {
    const SabNode* node = nullptr;
    int32_t filter = 0;
    int32_t blend = 0;
    int16_t layer = 0;
    uint16_t inherit = 0;
    std::string userString1;
    std::string userString2;
    // Top-left, top-right, bottom-left, bottom-right.
    SATexCoord corners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

    void InitFromNode(const SabNode* record, const char* user1, const char* user2);
};

// Sets `s`, node `node`'s state, to the angle `angles` give it, if any.
inline void SetNodeAngle(std::span<const SANodeAngle> angles, int32_t node, SANodeState& s) {
    for (const SANodeAngle& a : angles)
        if (a.node == node) s.angle = a.angle;
}

struct SAMotionState {
    const SAMotionData* motion = nullptr;
    bool active = false;
    float speed = 1.0f;
    float time = 0.0f;

    void Advance(float dt);
    bool IsFinished() const;
};

// The per-model state: node states and motion clocks.
class SAModelInstance {
public:
    SAModelInstance() = default;
    SAModelInstance(const SAModelInstance&) = delete;
    SAModelInstance& operator=(const SAModelInstance&) = delete;

    void Build(const SAModelImage* image);
    const SAModelImage* GetImage() const { return image_; }
    // Inline: hit shapes and muzzles read their nodes every frame.
    SANodeState* GetNodeState(int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < nodes_.size() ? &nodes_[index] : nullptr;
    }
    SAMotionState* GetMotionState(int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < motions_.size() ? &motions_[index] : nullptr;
    }
    int32_t GetNodeCount() const { return nodeCount_; }
    const std::vector<int32_t>& GetDrawOrder() const { return drawOrder_; }
    const std::vector<std::string>& GetAtlasNames() const { return atlasNames_; }
    const std::vector<std::string>& GetTextureFileNames() const { return textureNames_; }

    // Advances every active motion; dt 0 leaves them all where they are.
    void Update(float dt);
    // Evaluates `node` and its subtree for this frame.
    void EvaluateNode(const SabNode* node, const SATransform* transform, libsa::Callback* callback,
                      std::span<const SANodeAngle> angles = {});
    // The same from node 0, the whole model.
    void EvaluateRoot(const SATransform* transform, libsa::Callback* callback, std::span<const SANodeAngle> angles);
    // Adds `angle` to every node the whole-model walk reaches, as a
    // transform's angle would have. No node reads another's angle once it is
    // transformed, so after an evaluation without a callback this gives the
    // bits the angle in the transform would have given.
    void TurnEvaluated(uint32_t angle);

private:
    struct NodeInfo;

    // Build's steps: the image's nodes, atlases, motions and walk; the
    // tracks indexed by node (returns where each node's tracks start, one
    // past the last node too); what a frame reads of each node.
    void Clear();
    void CopyImage(const SAModelImage& image);
    std::vector<uint32_t> IndexTracks(const SAModelImage& image);
    void GatherNodeInfo(const SAModelImage& image, const std::vector<uint32_t>& trackStart);

    // A node's evaluation: its record's values, its tracks, the callback,
    // its cell's corners, then what it inherits.
    template <bool kCallback>
    void EvaluateSelf(int32_t i, libsa::Callback* callback, std::span<const SANodeAngle> angles);
    static void ResetNode(SANodeState& s, const NodeInfo& info);
    void SampleTracks(SANodeState& s, const NodeInfo& info);
    // Motion `motion`'s clock for its state `m`'s time.
    const SAMotionClock& ClockOf(int32_t motion, const SAMotionState& m);
    template <bool kCallback>
    void PlaceCell(SANodeState& s, const NodeInfo& info) const;
    void CornersOf(int32_t atlas, int32_t cell, float uOffset, float vOffset, SATexCoord* corners) const;
    template <bool kCallback>
    void Finish(int32_t i, const SATransform* transform, libsa::Callback* callback);
    // The walk from node 0; kCallback false when there is no callback.
    template <bool kCallback>
    void WalkFromRoot(const SATransform* transform, libsa::Callback* callback, std::span<const SANodeAngle> angles);
    // Depth first from `root`: visit(i) as node i is reached, leave(i) once
    // its subtree is done.
    template <class Visit, class Leave>
    void Walk(int32_t root, Visit visit, Leave leave);

    const SAModelImage* image_ = nullptr;
    int32_t nodeCount_ = 0;
    std::vector<const SabNode*> records_;  // node records by index
    // What a frame's evaluation reads of node i, side by side: the values
    // its record resets it to, its parent (-1 for none or one out of
    // range), its tracks and its user strings.
    struct NodeInfo {
        SANodeValues values;
        // The corners of the record's own cell and offsets.
        SATexCoord corners[4];
        int32_t parent;
        uint32_t tracksBegin;
        uint32_t tracksEnd;
        const char* userString1;
        const char* userString2;
        bool emptyStrings;  // both user strings ""
        bool keepsCell;     // no track moves its atlas, cell or offsets
    };
    std::vector<NodeInfo> info_;
    // Each atlas's cells, so a node finds its cell without the image's checks.
    struct AtlasCells {
        const SabCell* first;
        int32_t count;
    };
    std::vector<AtlasCells> atlasCells_;
    std::vector<int32_t> drawOrder_;
    std::vector<SANodeState> nodes_;
    std::vector<std::string> atlasNames_;
    std::vector<std::string> textureNames_;
    std::vector<SAMotionState> motions_;
    // One keyed channel of a track, laid out flat so evaluation walks one
    // array instead of chasing each track's channel pointers.
    struct ChannelSample {
        const SAChannelKeys* keys;
        uint8_t channel;
        ChannelKind kind;
        SAChannelSegment segment;  // kept from frame to frame
    };
    // Every node's tracks across the motions, in motion order: node i owns
    // entries info_[i].tracksBegin .. tracksEnd - 1, and a track owns
    // samples_[first] .. samples_[end - 1].
    struct NodeTrack {
        int32_t motion;
        uint32_t first;
        uint32_t end;
    };
    std::vector<NodeTrack> nodeTracks_;
    std::vector<ChannelSample> samples_;
    // Each motion's clock, kept for the time it was worked out from.
    struct ClockEntry {
        const SAMotionData* motion = nullptr;
        uint32_t timeBits = 0;
        SAMotionClock clock;
    };
    std::vector<ClockEntry> clocks_;
    // The walk's pending nodes: (node, next child to visit). Kept so a frame
    // allocates nothing and a deep tree cannot exhaust the call stack.
    std::vector<std::pair<int32_t, int32_t>> walk_;
    // The walk from node 0, which every frame takes, worked out once: i to
    // evaluate node i, ~i to finish it.
    std::vector<int32_t> rootWalk_;
};

// Looks textures up by content name for a model's atlases.
class ITextureAccessor {
public:
    virtual ~ITextureAccessor() = default;
    virtual std::shared_ptr<graphics::Texture2D> GetTexture(const char* name) = 0;
};

class SAMotionHandle {
public:
    SAMotionHandle(SAModel* model, int32_t index) : model_(model), index_(index) {}
    void SetFrame(float time);
    void SetActive(bool active);
    void SetSpeed(float speed);
    int32_t GetLength() const;
    const char* GetName() const;

    SAModel* GetModel() const { return model_; }
    int32_t GetIndex() const { return index_; }
    SAMotionState* GetState() const;

private:
    SAModel* model_;
    int32_t index_;
};

bool IsMotionFinished(const SAMotionHandle* handle);

// One animated instance of a model. Handles point back at it, so it is
// neither copied nor moved.
class SAModel {
public:
    SAModel() = default;
    virtual ~SAModel();
    SAModel(const SAModel&) = delete;
    SAModel& operator=(const SAModel&) = delete;

    void ReleaseInstance();
    bool SetData(ITextureAccessor* accessor, std::shared_ptr<SAModelData> data);
    SAMotionHandle* GetMotion(int32_t index);
    void UpdateAnimation(float dt, const SATransform* transform, libsa::Callback* callback,
                         std::span<const SANodeAngle> angles = {});
    void Draw(ISASpriteSink* batch, ISADrawCallback* callback);
    void DrawIfVisible(ISASpriteSink* batch);

    SAModelInstance* GetInstance() const { return instance_.get(); }
    const std::shared_ptr<SAModelData>& GetData() const { return data_; }
    graphics::Texture2D* GetTexture(int32_t atlas) const;
    int32_t GetTextureSlotCount() const { return static_cast<int32_t>(textures_.size()); }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    std::shared_ptr<SAModelData> data_;
    std::unique_ptr<SAModelInstance> instance_;
    std::vector<SAMotionHandle> handles_;
    std::vector<std::shared_ptr<graphics::Texture2D>> textures_;
    bool visible_ = true;
};

}  // namespace qor::sa
