#pragma once
#include <cstdint>

namespace qor::graphics {
class Texture2D;
}

namespace qor::sa {

class SAModel;
class SAModelInstance;
struct SANodeState;

struct SAVector2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Source rectangle in texture pixels.
struct SARect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Where model sprites go: the sprite batch in the game, a recorder in tests.
// Arguments are those of the batch's Draw.
class ISASpriteSink {
public:
    virtual ~ISASpriteSink() = default;
    // Size in pixels of a texture the model holds; false when it has none.
    virtual bool GetTextureSize(const graphics::Texture2D* texture, float* width, float* height) = 0;
    virtual void Draw(graphics::Texture2D* texture, SAVector2 position, const SARect* source, uint32_t colour,
                      float rotation, SAVector2 origin, SAVector2 scale, float depth, int32_t blend,
                      int32_t filter) = 0;
};

// Decides which nodes of a model are drawn and how.
class ISADrawCallback {
public:
    virtual ~ISADrawCallback() = default;
    virtual bool Begin() = 0;
    virtual void End() = 0;
    virtual bool Filter(SANodeState* state) = 0;
    virtual void DrawNode(ISASpriteSink* batch, SAModel* model, SANodeState* state) = 0;
    virtual void DrawSprite(ISASpriteSink* batch, graphics::Texture2D* texture, SAVector2 position,
                            const SARect& source, uint32_t colour, float rotation, SAVector2 origin, SAVector2 scale,
                            int32_t blend, int32_t filter) = 0;
};

// The default drawing: every visible sprite node with a texture becomes one
// sprite covering its width x height.
class SADrawCallback : public ISADrawCallback {
public:
    bool Begin() override { return true; }
    void End() override {}
    bool Filter(SANodeState*) override { return true; }
    void DrawNode(ISASpriteSink* batch, SAModel* model, SANodeState* state) override;
    void DrawSprite(ISASpriteSink* batch, graphics::Texture2D* texture, SAVector2 position, const SARect& source,
                    uint32_t colour, float rotation, SAVector2 origin, SAVector2 scale, int32_t blend,
                    int32_t filter) override;

    // The instance that serves every Draw given no callback.
    static SADrawCallback* GetDefault();
};

}  // namespace qor::sa

namespace libsa {

// Per-node hooks of evaluation. OnNode runs once the node's channels are
// sampled, so what it changes is inherited by the children; OnNodeDone runs
// after the whole subtree, so its changes stay with the node.
class Callback {
public:
    virtual ~Callback() = default;
    virtual void OnNode(qor::sa::SAModelInstance*, int32_t, qor::sa::SANodeState*) {}
    virtual void OnNodeDone(qor::sa::SAModelInstance*, int32_t, qor::sa::SANodeState*) {}
};

}  // namespace libsa
