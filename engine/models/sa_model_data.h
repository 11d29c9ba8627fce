#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/models/sa_motion_data.h"
#include "engine/models/sab_format.h"

namespace qor {
class BinData;
}

namespace qor::sa {

// The parsed view of a .sab image. Records are read in place from the buffer;
// string indices are resolved into tables held here, so the buffer itself is
// never written and can be parsed any number of times.
class SAModelImage {
public:
    SAModelImage() = default;
    SAModelImage(const SAModelImage&) = delete;
    SAModelImage& operator=(const SAModelImage&) = delete;

    // Parses the `size` bytes at `start`. Every count, offset and index is
    // checked against them; false for an image that is damaged or misaligned,
    // with what is wrong and where in `why`.
    bool ParseImage(const uint8_t* start, size_t size, std::string* why = nullptr);

    const uint8_t* GetStart() const { return start_; }
    const SabHeader* GetHeader() const { return header_; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(nodes_.size()); }
    uint32_t GetAtlasCount() const { return static_cast<uint32_t>(atlases_.size()); }
    uint32_t GetMotionCount() const { return static_cast<uint32_t>(motions_.size()); }

    const SabDrawOrder* GetDrawOrderBlock() const { return drawOrder_; }
    const int32_t* GetDrawOrder() const { return drawOrderEntries_; }
    const SabNode* GetNodeTable() const { return nodeTable_; }
    const SabNode* GetNode(int32_t i) const { return InRange(i, nodes_.size()) ? nodes_[i] : nullptr; }
    const SabAtlas* GetAtlas(int32_t i) const { return InRange(i, atlases_.size()) ? atlases_[i] : nullptr; }
    const SabCell* GetCell(int32_t atlas, int32_t cell) const;
    const std::vector<SAMotionData>& GetMotions() const { return motions_; }
    const SAMotionData* GetMotion(int32_t i) const { return InRange(i, motions_.size()) ? &motions_[i] : nullptr; }

    // Resolved strings ("" outside the ranges).
    const char* GetNodeName(int32_t i) const { return Pick(nodeStrings_, i, 3, 0); }
    const char* GetNodeUserString1(int32_t i) const { return Pick(nodeStrings_, i, 3, 1); }
    const char* GetNodeUserString2(int32_t i) const { return Pick(nodeStrings_, i, 3, 2); }
    const char* GetAtlasName(int32_t i) const { return Pick(atlasStrings_, i, 2, 0); }
    const char* GetTextureFileName(int32_t i) const { return Pick(atlasStrings_, i, 2, 1); }
    const char* GetCellName(int32_t atlas, int32_t cell) const;
    const char* GetMotionName(int32_t i) const { return InRange(i, motions_.size()) ? motions_[i].GetName() : ""; }
    // The first node of that name, or -1.
    int32_t FindNode(const char* name) const;

private:
    static bool InRange(int64_t i, size_t n) { return i >= 0 && static_cast<uint64_t>(i) < n; }
    static const char* Pick(const std::vector<const char*>& v, int64_t i, int stride, int field) {
        return i >= 0 && InRange(i * stride + field, v.size()) ? v[i * stride + field] : "";
    }
    void Reset();

    const uint8_t* start_ = nullptr;
    const SabHeader* header_ = nullptr;
    const SabDrawOrder* drawOrder_ = nullptr;
    const int32_t* drawOrderEntries_ = nullptr;
    const SabNode* nodeTable_ = nullptr;
    std::vector<const SabNode*> nodes_;
    std::vector<SAMotionData> motions_;
    std::vector<const SabAtlas*> atlases_;
    std::vector<uint32_t> firstCell_;        // index into cellNames_ of each atlas's first cell
    std::vector<const char*> nodeStrings_;   // name, user 1, user 2 per node
    std::vector<const char*> atlasStrings_;  // name, texture file name per atlas
    std::vector<const char*> cellNames_;
};

// A loaded model: the buffer holding the image, kept alive as long as the
// data, and the parsed view of it. Shared among content groups and models.
class SAModelData {
public:
    SAModelData();
    virtual ~SAModelData();
    SAModelData(const SAModelData&) = delete;
    SAModelData& operator=(const SAModelData&) = delete;

    virtual bool LoadFile(const char* path);
    // Parses the image at the buffer's read position.
    virtual bool Load(std::shared_ptr<BinData> data) { return Load(std::move(data), nullptr); }
    // The same, with why it refused the image.
    bool Load(std::shared_ptr<BinData> data, std::string* why);
    virtual void Clear();

    const SAModelImage* GetImage() const { return image_.get(); }
    const std::shared_ptr<BinData>& GetBinData() const { return data_; }
    // The first node of that name, or -1 (also while nothing is loaded).
    int32_t FindNode(const char* name) const { return image_ ? image_->FindNode(name) : -1; }

private:
    std::shared_ptr<BinData> data_;
    std::unique_ptr<SAModelImage> image_;
};

}  // namespace qor::sa
