/*
 * Fills a keyed table from tsv rows and answers lookups by key. SetValue parses each text once and
 * records in flags which conversions worked, so the getters only read stored results. Loading adds
 * to the entries already present and does not clear them.
 */
#include "engine/content/param_map.h"

#include "engine/content/number_parse.h"
#include "engine/content/tsv_reader.h"

namespace qor {

template <class Char>
bool BasicParamMap<Char>::LoadTsv(const std::shared_ptr<BinData>& bytes) {
    if (!bytes) return true;
    // Drops an odd last byte, so that the trimming below steps over whole units.
    uint32_t size = bytes->GetRemaining() & ~1u;
    if (size == 0) return true;
    const uint8_t* text = bytes->GetCurrentPointer();
    // An unpacked entry is rounded up to whole words with zero bytes; they
    // are padding, not a character of the last value.
    while (size >= 2 && text[size - 1] == 0 && text[size - 2] == 0) size -= 2;
    TsvReader table;
    table.ReadAll(text, size);
    for (int32_t row = 0; row < table.GetRowCount(); ++row) {
        const auto& key = table.GetCell(row, 0);
        // A blank line arrives as a row without cells, for which GetCell gives an empty key.
        if (key.empty()) continue;
        const auto& value = table.GetCell(row, 1);
        SetValue(String(key.begin(), key.end()), String(value.begin(), value.end()));
    }
    return true;
}

template <class Char>
bool BasicParamMap<Char>::SetValue(const Char* key, const Char* value) {
    if (!key || !value) return false;
    return SetValue(String(key), String(value));
}

template <class Char>
bool BasicParamMap<Char>::SetValue(const String& key, const String& value) {
    // The entry may already exist, so each field is assigned again and nothing of the old value
    // survives. "12" sets all three flags (7); "1.5" sets text and float (5) and leaves the int at
    // 0.
    Value& v = values_[key];
    v.text = value;
    v.flags = kHasText;
    const std::u16string units(v.text.begin(), v.text.end());
    int32_t i = 0;
    if (ParseInt32(units.data(), units.size(), &i)) {
        v.intValue = i;
        v.flags |= kHasInt;
    } else {
        v.intValue = 0;
    }
    float f = 0.0f;
    if (ParseFloat(units.data(), units.size(), &f)) {
        v.floatValue = f;
        v.flags |= kHasFloat;
    } else {
        v.floatValue = 0.0f;
    }
    return true;
}

template <class Char>
const typename BasicParamMap<Char>::Value* BasicParamMap<Char>::Find(const Char* key) const {
    if (!key) return nullptr;
    auto it = values_.find(String(key));
    return it == values_.end() ? nullptr : &it->second;
}

// Null means the key is missing; an empty value gives an empty string. The pointer belongs to the
// map, and setting the same key again may invalidate it.
template <class Char>
const Char* BasicParamMap<Char>::GetString(const Char* key) const {
    const Value* v = Find(key);
    return v ? v->text.c_str() : nullptr;
}

template <class Char>
int32_t BasicParamMap<Char>::GetInt(const Char* key, bool* valid) const {
    const Value* v = Find(key);
    // Tells a real 0 from a missing key or a text that is no integer, which also return 0.
    if (valid) *valid = v && (v->flags & kHasInt);
    return v ? v->intValue : 0;
}

template <class Char>
float BasicParamMap<Char>::GetFloat(const Char* key, bool* valid) const {
    const Value* v = Find(key);
    if (valid) *valid = v && (v->flags & kHasFloat);
    return v ? v->floatValue : 0.0f;
}

// The member bodies are visible only here, so another character type needs its own instantiation
// line to link.
template class BasicParamMap<char16_t>;

}  // namespace qor
