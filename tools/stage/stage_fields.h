#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tools/stage/stage_draft.h"

// The values of a stage source: operands and key=value fields, each put into
// its word of a draft. Shared by the parser's files only; each section's
// table of fields stands beside its handler in stage_parse.cpp.
namespace tools::stage::parse {

// A key=value field of a row: its word in the row, the kind of its value (an
// operand kind, or kRef for a reference to `table`), whether it is required.
struct Field {
    const char* key;
    size_t word;
    char kind;
    Table table;
    bool required;
};
inline constexpr char kRef = 'R';

// Stores one operand or field value of the given kind into word `index`; a
// reference or a label becomes a fixup for the resolver.
void PutValue(Draft& d, size_t index, char kind, Table table, const Token& tok, Where line);

// The key=value tokens from `first` on, each into its field's word; a key
// given twice, unknown or missing when required is refused. With `extra`,
// every shape=... value is collected there instead.
void ParseFields(Draft& d, std::span<const Field> fields, const std::vector<Token>& toks, size_t first, Where line,
                 std::vector<std::string>* extra = nullptr);

}  // namespace tools::stage::parse
