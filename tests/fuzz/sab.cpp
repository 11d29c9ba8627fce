// Fuzzes the .sab reader and everything that runs on a model that loads:
// animation, evaluation, drawing and the dump.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/content/bin_data.h"
#include "engine/models/sa_model.h"
#include "tools/models/model_text.h"
#include "tools/models/sab_writer.h"

namespace {

using namespace qor::sa;

// Gives the pointer below a non-null address. No Texture2D is ever constructed here, so the
// pointer can be handed around and compared but must not be dereferenced.
char textureBytes[1];
qor::graphics::Texture2D* const kTexture = reinterpret_cast<qor::graphics::Texture2D*>(textureBytes);

// Answers every texture name with the same fake pointer, so a damaged name in a model still gets a
// non-null texture.
class AnyTexture : public ITextureAccessor {
public:
    std::shared_ptr<qor::graphics::Texture2D> GetTexture(const char*) override {
        // The empty deleter is needed because the pointer refers to static storage; the default
        // one would call delete on it.
        return std::shared_ptr<qor::graphics::Texture2D>(kTexture, [](qor::graphics::Texture2D*) {});
    }
};

class NullSink : public ISASpriteSink {
public:
    bool GetTextureSize(const qor::graphics::Texture2D*, float* w, float* h) override {
        *w = 64.0f;
        *h = 32.0f;
        return true;
    }
    void Draw(qor::graphics::Texture2D*, SAVector2, const SARect*, uint32_t, float, SAVector2, SAVector2, float,
              int32_t, int32_t) override {
        ++count;
    }
    size_t count = 0;
};

// A valid model using every kind of record, for mutations to start from.
const std::vector<uint8_t>& Seed() {
    // Built once, on the first call. If the text doesn't parse, the vector stays empty, which the
    // caller checks before using it.
    static const std::vector<uint8_t> bytes = [] {
        const char* text =
            "node root\n"
            "node a parent=root atlas=s cell=c width=8 height=8 user1=u\n"
            "node b parent=a atlas=s cell=d width=4 height=4 x=3 angle=1000\n"
            "node c parent=root\n"
            "draw c b a root\n"
            "atlas s texture=s.png\n"
            "cell c 0 0 0.5 0.5\n"
            "cell d 0.5 0.5 1 1\n"
            "motion m length=20 mode=loop\n"
            "track a\n"
            "key x 0 linear 0\nkey x 10 catmull 5\nkey x 15 linear 2\n"
            "key angle 0 linear 65000\nkey angle 10 step 500\n"
            "key colour 0 linear 0\nkey colour 5 step 0xFFFFFFFF\n"
            "key user1 0 step v\nkey cell 0 step 1\n"
            "track b\nkey visible 0 step 1\nkey y 0 catmull 1\nkey y 19 catmull 2\n"
            "motion n length=7 mode=once\n"
            "track root\nkey scalex 0 linear 1\nkey scalex 6 linear 2\n";
        tools::models::ModelDesc model;
        std::vector<uint8_t> out;
        if (tools::models::ParseModelText(text, &model, nullptr))
            tools::models::WriteSab(model, &out, nullptr, nullptr);
        return out;
    }();
    return bytes;
}

// Loads one image and, if the reader accepts it, dumps, animates and draws it. The control bytes
// choose the start frames.
void Exercise(const std::vector<uint8_t>& bytes, const uint8_t* control, size_t controlSize) {
    auto buffer = std::make_shared<qor::BinData>(static_cast<uint32_t>(bytes.size()), nullptr);
    if (!bytes.empty()) std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    auto data = std::make_shared<SAModelData>();
    if (!data->Load(buffer)) return;
    tools::models::DumpModelText(*data->GetImage());

    AnyTexture textures;
    SAModel model;
    model.SetData(&textures, data);
    SATransform transform;
    transform.scaleX = 2.0f;
    transform.angle = 123;
    // At most 64 motions are started, however many the image claims.
    for (int32_t k = 0; k < static_cast<int32_t>(data->GetImage()->GetMotionCount()) && k < 64; ++k) {
        SAMotionHandle* h = model.GetMotion(k);
        h->SetActive(true);
        float frame = 0.0f;
        // The modulus keeps all four bytes inside the control data: with controlSize 10 and k 2, 8
        // % 7 gives offset 1, and the highest possible offset is 6. The bits are taken as they
        // come, so the frame may be negative, infinite or NaN.
        if (controlSize >= 4) std::memcpy(&frame, control + (k * 4) % (controlSize - 3), 4);
        h->SetFrame(frame);
        h->SetSpeed(k % 2 ? 0.5f : 1.0f);
    }
    NullSink sink;
    for (int step = 0; step < 3; ++step) {
        // Only the middle step passes the transform, so updates run with and without one on the
        // same model.
        model.UpdateAnimation(1.0f, step == 1 ? &transform : nullptr, nullptr);
        model.Draw(&sink, nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input as an image of its own.
    Exercise(std::vector<uint8_t>(data, data + size), data, size);

    // The input as edits of a valid image: (offset, value) pairs.
    std::vector<uint8_t> image = Seed();
    // An empty image would make the modulus below divide by zero.
    if (image.empty()) return 0;
    for (size_t i = 0; i + 2 < size; i += 3) {
        // The offset is little-endian and wraps at the image's size: bytes 0x34 0x12 give 4660,
        // which lands at 660 in an image of 1000 bytes. One or two bytes left over at the end make
        // no edit.
        const size_t at = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8) % image.size();
        image[at] = data[i + 2];
    }
    Exercise(image, data, size);
    return 0;
}
