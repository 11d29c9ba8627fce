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
    int32_t UpperBound(int32_t frame) const;

private:
    std::vector<std::pair<int32_t, int32_t>> byFrame_;  // (frame, key index), ascending frames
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
    void SetChannel(int channel, std::unique_ptr<SAChannelKeys> keys) { channels_[channel] = std::move(keys); }

private:
    const SabTrack* record_;
    std::unique_ptr<SAChannelKeys> channels_[kChannelCount];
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

// A sampled channel value: the 32 bits as the channel's kind reads them
// (float bits for float channels) and the text of string channels.
struct SAChannelValue {
    uint32_t bits = 0;
    const char* text = "";
};

// Samples one channel at `time` frames of a motion of `length` frames.
SAChannelValue SampleChannel(const SAChannelKeys& keys, int channel, float time, uint32_t length, bool loop);

// Advances a looping time back into 0 .. length; times below 0 stay. A motion
// of length 0 holds frame 0.
float WrapLoopTime(float time, uint32_t length);

}  // namespace qor::sa
