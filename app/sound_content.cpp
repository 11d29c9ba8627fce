#include "app/sound_content.h"

#include <cstring>

#include "app/sound_manager.h"
#include "engine/audio/sound_data.h"
#include "engine/audio/static_buffer.h"
#include "engine/audio/stream_buffer.h"

namespace {
// The naming rules look at the entry's file name, not its folder.
const char* BaseName(const char* name) {
    if (!name) return "";
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}
}  // namespace

// Only what this entry registered is unregistered: an id refused because
// another entry holds it stays with that entry.
SEData::~SEData() {
    if (manager_ && registered_) manager_->UnregisterById(number_, registered_);
}

BGMData::~BGMData() {
    if (manager_ && registered_) manager_->UnregisterByName(name_.c_str(), registered_);
}

std::shared_ptr<void> ContentReaderSEData::Read(const char* name, std::shared_ptr<qor::BinData> bytes) {
    return ReadEffect(name, std::move(bytes));
}

std::shared_ptr<SEData> ContentReaderSEData::ReadEffect(const char* name, std::shared_ptr<qor::BinData> bytes) {
    const char* base = BaseName(name);
    auto result = std::make_shared<SEData>(manager_, qor::audio::ParseSEName(base));
    if (result->GetNumber() < 0 || !bytes) return result;
    const bool loop = qor::audio::HasLoopMark(base);
    auto data = std::make_shared<qor::audio::WaveData>();
    if (data->Load(std::move(bytes))) {
        auto buffer = std::make_shared<qor::audio::StaticBuffer>(loop, category_, data);
        if (manager_ && manager_->RegisterById(result->GetNumber(), buffer)) result->registered_ = buffer.get();
    }
    return result;
}

std::shared_ptr<void> ContentReaderBGMData::Read(const char* name, std::shared_ptr<qor::BinData> bytes) {
    return ReadMusic(name, std::move(bytes));
}

std::shared_ptr<BGMData> ContentReaderBGMData::ReadMusic(const char* name, std::shared_ptr<qor::BinData> bytes) {
    const char* base = BaseName(name);
    auto result = std::make_shared<BGMData>(manager_, base);
    if (!bytes) return result;
    const bool loop = qor::audio::HasLoopMark(base);
    auto data = std::make_shared<qor::audio::OggData>();
    if (data->Load(std::move(bytes))) {
        auto buffer = std::make_shared<qor::audio::StreamBuffer>(loop, category_, data);
        if (manager_ && manager_->RegisterByName(base, buffer)) result->registered_ = buffer.get();
    }
    return result;
}
