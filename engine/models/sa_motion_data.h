#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/models/sab_format.h"

namespace qor::sa {

// The keys of one channel of one track, copied out of the image so playback
// finds a key by frame with a binary search.
class SAChannelKeys {
public:
    // Copies `count` keys. `strings` (may be null) holds the resolved text of
    // each key of a string channel, parallel to the keys.
    SAChannelKeys(const SabKey* keys, uint32_t count, std::vector<const char*> strings);

    const std::vector<SabKey>& GetKeys() const { return keys_; }
    // Text of key i of a string channel, "" otherwise.
    const char* GetString(size_t i) const { return i < strings_.size() ? strings_[i] : ""; }
    // Position (file order) of the first key whose frame is greater than
    // `frame`, or -1 when there is none. When frames repeat the later key
    // stands for them.
    int32_t UpperBound(int32_t frame) const {
        int64_t from, to;
        return UpperBound(frame, &from, &to);
    }
    // UpperBound, also giving the frames [*from, *to) over which the answer
    // stays the same, so a caller can keep it until the frame leaves them.
    int32_t UpperBound(int32_t frame, int64_t* from, int64_t* to) const {
        // Binary search over the ascending frames.
        const size_t size = frames_.size();
        size_t lo = 0, count = size;
        while (count > 0) {
            const size_t half = count / 2;
            if (frames_[lo + half] <= frame) {
                lo += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        *from = lo > 0 ? frames_[lo - 1] : INT64_MIN;
        *to = lo < size ? frames_[lo] : INT64_MAX;
        return lo < size ? indices_[lo] : -1;
    }

private:
    std::vector<int32_t> frames_;   // distinct frames, ascending
    std::vector<int32_t> indices_;  // key standing for each frame
    std::vector<SabKey> keys_;
    std::vector<const char*> strings_;
};

// The keys of one node in one motion.
class SATrack {
public:
    explicit SATrack(const SabTrack* record) : record_(record) {}
    const SabTrack* GetRecord() const { return record_; }
    uint32_t GetPlayMode() const { return record_->playMode; }
    const SAChannelKeys* GetChannel(int channel) const {
        return channel >= 0 && channel < kChannelCount ? channels_[channel].get() : nullptr;
    }
    // Channels are set once each, in ascending order, while the image is parsed.
    void SetChannel(int channel, std::unique_ptr<SAChannelKeys> keys) {
        keyed_[keyedCount_++] = static_cast<uint8_t>(channel);
        channels_[channel] = std::move(keys);
    }
    // The channels that have keys, ascending.
    int GetKeyedCount() const { return keyedCount_; }
    int GetKeyed(int i) const { return keyed_[i]; }

private:
    const SabTrack* record_;
    std::unique_ptr<SAChannelKeys> channels_[kChannelCount];
    uint8_t keyed_[kChannelCount] = {};
    int keyedCount_ = 0;
};

// One motion of the image with its tracks indexed by node.
class SAMotionData {
public:
    SAMotionData() = default;
    SAMotionData(SAMotionData&&) = default;
    SAMotionData& operator=(SAMotionData&&) = default;

    const SabMotion* GetRecord() const { return record_; }
    const char* GetName() const { return name_; }
    uint32_t GetLength() const { return record_ ? record_->length : 0; }
    // True when the first track in file order loops.
    bool IsLoop() const { return loop_; }
    // Play mode of the first track in node order (0 when there is none).
    uint32_t GetPlayMode() const { return playMode_; }
    bool HasTracks() const { return !tracks_.empty(); }
    // The track of `node`, null when this motion does not animate it.
    const SATrack* GetTrack(int32_t node) const;
    size_t GetTrackCount() const { return tracks_.size(); }
    // The tracks with their nodes, ascending by node.
    const std::vector<std::pair<int32_t, std::unique_ptr<SATrack>>>& GetTracks() const { return tracks_; }

    void Reset(const SabMotion* record, const char* name);
    void AddTrack(uint32_t node, std::unique_ptr<SATrack> track);
    // Orders the tracks by node once all are in; false when a node has two.
    bool Finish();

private:
    const SabMotion* record_ = nullptr;
    const char* name_ = "";
    bool loop_ = false;
    uint32_t playMode_ = kPlayLoop;
    // Sorted by node. Tracks are few and a file can name any node, so a
    // table of every node per motion could be made huge by a small file.
    std::vector<std::pair<int32_t, std::unique_ptr<SATrack>>> tracks_;
};

}  // namespace qor::sa
