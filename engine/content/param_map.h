#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/content/bin_data.h"

namespace qor {

// A table from key to value read from tsv text. Every value keeps its text
// and, where the whole text converts, also an int and a float.
template <class Char>
class BasicParamMap {
public:
    using String = std::basic_string<Char>;

    enum : uint32_t { kHasText = 1u, kHasInt = 2u, kHasFloat = 4u };

    struct Value {
        String text;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        uint32_t flags = 0;
    };

    BasicParamMap() = default;

    // Rows in order; the first cell is the key, the second the value (empty
    // when missing); rows without a key are skipped, a later row replaces an
    // earlier one. Zero pad units at the end of the bytes are not text.
    bool LoadTsv(const std::shared_ptr<BinData>& bytes);

    bool SetValue(const Char* key, const Char* value);
    bool SetValue(const String& key, const String& value);

    const Value* Find(const Char* key) const;
    const Char* GetString(const Char* key) const;
    int32_t GetInt(const Char* key, bool* valid = nullptr) const;
    float GetFloat(const Char* key, bool* valid = nullptr) const;
    size_t GetCount() const { return values_.size(); }

private:
    std::unordered_map<String, Value> values_;
};

}  // namespace qor
