#pragma once

namespace qor {
class BinData;
template <class Char>
class BasicParamMap;
}  // namespace qor

namespace qor::content {

// Content type ids: the key under which objects are filed and readers are
// registered.
namespace ContentType {
constexpr int kArchive = -2;        // a requested archive (ArchiveData)
constexpr int kFromExtension = -1;  // not a type: resolve from the name's extension
constexpr int kBinData = 0;         // .bin, and every extension without a reader
constexpr int kParamMap = 1;        // .tsv
constexpr int kTexture2D = 2;       // .png, .dds
constexpr int kSpriteFont = 3;      // .font
constexpr int kSAModelData = 4;     // .sab
constexpr int kSEData = 5;          // .wav
constexpr int kBGMData = 6;         // .ogg
constexpr int kStageData = 7;       // .bstg
}  // namespace ContentType

// Maps an object type to its content type id for ContentManager::Get<T>.
// A module that adds a reader specialises it next to its type, e.g.
//   template <> struct ContentTypeOf<qor::graphics::Texture2D> {
//       static constexpr int value = ContentType::kTexture2D; };
template <class T>
struct ContentTypeOf;

template <>
struct ContentTypeOf<qor::BinData> {
    static constexpr int value = ContentType::kBinData;
};
template <>
struct ContentTypeOf<qor::BasicParamMap<char16_t>> {
    static constexpr int value = ContentType::kParamMap;
};

}  // namespace qor::content
