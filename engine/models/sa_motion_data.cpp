/*
 * Builds the sorted tables playback searches: key frames within a channel, tracks within a motion.
 * A motion is filled by Reset, then AddTrack per track, then Finish. GetTrack's binary search
 * relies on the order Finish sets up.
 */
#include "engine/models/sa_motion_data.h"

#include <algorithm>

namespace qor::sa {

SAChannelKeys::SAChannelKeys(const SabKey* keys, uint32_t count, std::vector<const char*> strings)
    : keys_(keys, keys + count), strings_(std::move(strings)) {
    std::vector<std::pair<int32_t, int32_t>> byFrame;
    byFrame.reserve(count);
    for (uint32_t i = 0; i < count; ++i) byFrame.emplace_back(keys[i].frame, static_cast<int32_t>(i));
    // Keys are stored ascending, but a damaged file may not be: order by
    // frame, and of equal frames keep the last one in file order.
    std::stable_sort(byFrame.begin(), byFrame.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Frames 0, 10, 10, 5 give frames_ 0, 5, 10 and indices_ 0, 3, 2: key 2 follows key 1 and
    // replaces it.
    for (const auto& [frame, index] : byFrame) {
        if (!frames_.empty() && frames_.back() == frame) {
            indices_.back() = index;
        } else {
            frames_.push_back(frame);
            indices_.push_back(index);
        }
    }
}

void SAMotionData::Reset(const SabMotion* record, const char* name) {
    record_ = record;
    name_ = name ? name : "";
    loop_ = false;
    playMode_ = kPlayLoop;
    tracks_.clear();
}

void SAMotionData::AddTrack(uint32_t node, std::unique_ptr<SATrack> track) {
    // Must be read before Finish sorts: playMode_ comes from the lowest node instead, so the two
    // can disagree.
    if (tracks_.empty()) loop_ = track->GetPlayMode() == kPlayLoop;
    tracks_.emplace_back(static_cast<int32_t>(node), std::move(track));
}

bool SAMotionData::Finish() {
    std::stable_sort(tracks_.begin(), tracks_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorting has put equal nodes side by side, so comparing neighbours finds every duplicate.
    for (size_t i = 1; i < tracks_.size(); ++i)
        if (tracks_[i - 1].first == tracks_[i].first) return false;
    playMode_ = tracks_.empty() ? kPlayLoop : tracks_.front().second->GetPlayMode();
    return true;
}

const SATrack* SAMotionData::GetTrack(int32_t node) const {
    auto it =
        std::lower_bound(tracks_.begin(), tracks_.end(), node, [](const auto& e, int32_t n) { return e.first < n; });
    return it != tracks_.end() && it->first == node ? it->second.get() : nullptr;
}

}  // namespace qor::sa
