/*
 * Turns .wav and .ogg entries into sound buffers and registers them with the SoundManager for as
 * long as the content object lives. Both readers take the same path: strip the folder, create the
 * content object, load the data, check its format, then build and register a buffer. Where a step
 * fails, the reason goes to Refuse and the object is returned unregistered, not as null. The
 * destructors hand the registered buffer's address back, so that only that registration is
 * removed.
 */
#include "app/sound_content.h"

#include <cstring>
#include <string>

#include "app/sound_manager.h"
#include "engine/audio/sound_data.h"
#include "engine/audio/static_buffer.h"
#include "engine/audio/stream_buffer.h"
#include "platform/sound/buffer.h"

namespace {
// The mixer's formats (platform::sound::WaveFormat): PCM the game cannot
// play is refused here, whether or not a sound device exists to try it.
std::string Unplayable(qor::audio::ISoundData& data, const char* format) {
    const uint32_t channels = data.GetChannels(), bits = data.GetBitsPerSample(), rate = data.GetSamplesPerSec();
    platform::sound::WaveFormat f;
    // Oversized values become 0 instead of being cut to 16 bits: 65537 channels would otherwise
    // turn into 1 and look like mono. The messages below use the full values.
    f.channels = uint16_t(channels > 0xFFFF ? 0 : channels);
    f.bitsPerSample = uint16_t(bits > 0xFFFF ? 0 : bits);
    f.samplesPerSec = rate;
    if (f.IsValid()) return {};
    // The tests run in this order so that the message names the first cause; with channels and
    // bits in order, the rate is what remains.
    if (channels != 1 && channels != 2)
        return std::string(format) + ": " + std::to_string(channels) + " channels: the game plays mono or stereo";
    if (bits != 8 && bits != 16)
        return std::string(format) + ": " + std::to_string(bits) + "-bit samples: the game plays 8- or 16-bit PCM";
    return std::string(format) + ": " + std::to_string(rate) +
           " samples per second: outside what the mixer steps through";
}

// The naming rules look at the entry's file name, not its folder.
const char* BaseName(const char* name) {
    // The result points into name and lives only as long as it does. Both separators count, so
    // "a/b\c.wav" gives "c.wav", and a name ending in a separator gives an empty string.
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
    // The name is resolved to its id again here, so it has to be the string that was used for
    // registering.
    if (manager_ && registered_) manager_->UnregisterByName(name_.c_str(), registered_);
}

std::shared_ptr<void> ContentReaderSEData::Read(const char* name, std::shared_ptr<qor::BinData> bytes) {
    return ReadEffect(name, std::move(bytes));
}

std::shared_ptr<SEData> ContentReaderSEData::ReadEffect(const char* name, std::shared_ptr<qor::BinData> bytes) {
    const char* base = BaseName(name);
    auto result = std::make_shared<SEData>(manager_, qor::audio::ParseSEName(base));
    // Tested before the bytes, so a bad name is reported even when there is no data.
    if (result->GetNumber() < 0) {
        Refuse("wav: the name gives no effect number (seNNN.wav, or seNNN_.wav to loop)");
        return result;
    }
    // An entry without bytes comes back with its number but no buffer, and nothing is refused.
    if (!bytes) return result;
    const bool loop = qor::audio::HasLoopMark(base);
    auto data = std::make_shared<qor::audio::WaveData>();
    std::string why;
    if (!data->Load(std::move(bytes), &why)) {
        Refuse(std::move(why));
        return result;
    }
    if (why = Unplayable(*data, "wav"); !why.empty()) {
        Refuse(std::move(why));
        return result;
    }
    auto buffer = std::make_shared<qor::audio::StaticBuffer>(loop, category_, data);
    // Only the address is kept in registered_, as an identity for the destructor. Without a
    // manager neither branch runs: the sound is loaded but not registered, and nothing is refused.
    if (manager_ && manager_->RegisterById(result->GetNumber(), buffer))
        result->registered_ = buffer.get();
    else if (manager_)
        Refuse("wav: effect number " + std::to_string(result->GetNumber()) + " is taken by another loaded effect");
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
    std::string why;
    if (!data->Load(std::move(bytes), &why)) {
        Refuse(std::move(why));
        return result;
    }
    if (why = Unplayable(*data, "ogg"); !why.empty()) {
        Refuse(std::move(why));
        return result;
    }
    auto buffer = std::make_shared<qor::audio::StreamBuffer>(loop, category_, data);
    // The second GetSoundId call picks the message: -1 means that no id could be given out, while
    // a name that has an id gets the same one again.
    if (manager_ && manager_->RegisterByName(base, buffer))
        result->registered_ = buffer.get();
    else if (manager_)
        Refuse(manager_->GetSoundId(base) < 0
                   ? "ogg: no music id is left: " + std::to_string(SoundManager::kNameCapacity) + " names are in use"
                   : "ogg: its music id is taken by another loaded piece");
    return result;
}
