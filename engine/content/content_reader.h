#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/content/bin_data.h"

namespace qor::content {

// Turns the bytes of one archive entry into the object the game uses. Runs
// on the main thread inside ContentManager::Update.
//
// Adding a reader for a new format (a texture, a font, a stage file, ...):
//  1. Derive from IContentReader; Read(name, bytes) returns the new object
//     as shared_ptr<void> made from a shared_ptr<T> of exactly the type T
//     that Get<T> will cast back to, or an empty pointer when the bytes
//     cannot be used (the manager files the empty result; lookups then
//     give empty). `name` is the entry's file name without its folders.
//     The bytes are unpacked already unless unpacking failed; they may end
//     in up to three zero pad bytes.
//  2. Give the class
//       static constexpr int kTypeId = ContentType::k...;
//       static constexpr const char* kExtensions[] = {".png", ".dds"};
//     (extensions with the dot, matched case-sensitively against the text
//     from the name's last '.').
//  3. Specialise ContentTypeOf<T> (content_type.h) next to T so that
//     ContentManager::Get<T>(name) works.
//  4. At start-up, after ContentManager::Start:
//       manager->RegisterReader<MyReader>(constructor arguments...);
//     or the general form RegisterReader(id, count, extensions, reader).
//  5. When Read cannot use the bytes, it still gives the format's failure
//     (an empty object, or one that does nothing) and calls Refuse with why:
//     the format, the field and its offset, and what is wrong there.
class IContentReader {
public:
    virtual ~IContentReader() = default;
    virtual std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) = 0;

    // Why the last Read refused its bytes, empty when it did not; taking it
    // clears it. The manager takes it around every Read.
    std::string TakeRefusal() { return std::exchange(refusal_, std::string()); }

protected:
    void Refuse(std::string reason) { refusal_ = std::move(reason); }

private:
    std::string refusal_;
};

// Type 0: the bytes themselves, shared with the entry. Also what every
// entry with an unregistered extension becomes.
class ContentReaderBinData : public IContentReader {
public:
    static constexpr int kTypeId = 0;
    static constexpr const char* kExtensions[] = {".bin"};
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) override;
};

// Type 1: a BasicParamMap<char16_t> filled from UTF-16 tsv text; always
// returned, even when the text holds no row.
class ContentReaderParamMap : public IContentReader {
public:
    static constexpr int kTypeId = 1;
    static constexpr const char* kExtensions[] = {".tsv"};
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) override;
};

}  // namespace qor::content
