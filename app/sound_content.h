/*
 * Ties sound registrations to the lifetime of content objects. A reader creates the object,
 * registers a buffer and, as a friend, notes its address in the object; the object's destructor
 * uses that address to unregister. The ContentTypeOf specialisations at the end link each object
 * type to the content type its reader declares.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/audio/cue.h"
#include "engine/content/bin_data.h"
#include "engine/content/content_reader.h"
#include "engine/content/content_type.h"

class SoundManager;

// Content object of a .wav entry: while it lives its effect is registered.
class SEData {
public:
    // Registers nothing by itself; registered_ stays null until the reader has succeeded.
    SEData(SoundManager* manager, int number) : manager_(manager), number_(number) {}
    ~SEData();
    // A copy would unregister the same buffer a second time, possibly while the other copy is
    // still in use.
    SEData(const SEData&) = delete;
    SEData& operator=(const SEData&) = delete;
    int GetNumber() const { return number_; }
    // The buffer this entry registered; null when it registered none.
    const qor::audio::ISoundBuffer* GetRegistered() const { return registered_; }

private:
    friend class ContentReaderSEData;
    // Not owned and may be null. The destructor calls it, so a manager has to outlive the objects
    // made with it.
    SoundManager* manager_;
    int32_t number_;
    const qor::audio::ISoundBuffer* registered_ = nullptr;
};

// Content object of an .ogg entry: while it lives its music is registered.
class BGMData {
public:
    BGMData(SoundManager* manager, std::string name) : manager_(manager), name_(std::move(name)) {}
    ~BGMData();
    BGMData(const BGMData&) = delete;
    BGMData& operator=(const BGMData&) = delete;
    const std::string& GetName() const { return name_; }
    const qor::audio::ISoundBuffer* GetRegistered() const { return registered_; }

private:
    friend class ContentReaderBGMData;
    SoundManager* manager_;
    // ReadMusic stores the file name without its folder, the same key it registers under.
    std::string name_;
    const qor::audio::ISoundBuffer* registered_ = nullptr;
};

// Reader of ".wav" entries (content type 5).
class ContentReaderSEData : public qor::content::IContentReader {
public:
    static constexpr int kTypeId = qor::content::ContentType::kSEData;
    static constexpr const char* kExtensions[] = {".wav"};
    explicit ContentReaderSEData(SoundManager* manager) : manager_(manager) {}
    // Wraps ReadEffect for callers without the type. The shared_ptr<void> still destroys an
    // SEData, and so still unregisters it.
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override;
    std::shared_ptr<SEData> ReadEffect(const char* name, std::shared_ptr<qor::BinData> bytes);

private:
    SoundManager* manager_;
    int32_t category_ = qor::audio::kCategorySoundEffects;
};

// Reader of ".ogg" entries (content type 6).
class ContentReaderBGMData : public qor::content::IContentReader {
public:
    static constexpr int kTypeId = qor::content::ContentType::kBGMData;
    static constexpr const char* kExtensions[] = {".ogg"};
    explicit ContentReaderBGMData(SoundManager* manager) : manager_(manager) {}
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override;
    // Returns an object even when the music was refused; GetRegistered tells the two cases apart.
    std::shared_ptr<BGMData> ReadMusic(const char* name, std::shared_ptr<qor::BinData> bytes);

private:
    SoundManager* manager_;
    int32_t category_ = qor::audio::kCategoryMusic;
};

// Has to name the same constant as the reader's kTypeId, or lookups by type and entries from the
// reader would disagree.
template <>
struct qor::content::ContentTypeOf<SEData> {
    static constexpr int value = ContentType::kSEData;
};
template <>
struct qor::content::ContentTypeOf<BGMData> {
    static constexpr int value = ContentType::kBGMData;
};
