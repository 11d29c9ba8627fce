#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The words of a stage source line and the numbers in them; shared by the
// parser's files only (stage_parse.cpp, stage_fields.cpp, stage_resolve.cpp).
namespace tools::stage::parse {

struct Token {
    std::string text;
    bool quoted = false;
};

// A line of one of the files of a build: `file` indexes the build's list.
struct Where {
    int file = 0;
    int line = 0;
};

// A refused source: the parser throws it and ParseStageSource turns it into
// the error text, so every check can stop the build where it stands.
struct Failure {
    Where at;
    std::string message;
};

[[noreturn]] void Fail(Where at, const std::string& message);

// The tokens of one line, up to a '#' outside quotes. A token may be
// key="quoted text" or "quoted text", with \n, \t, \\ and \" escapes.
std::vector<Token> Tokenize(const std::string& line, Where lineNo);

// Decimal, or 0x hex; hex words up to 0xffffffff are bit patterns.
bool ParseIntText(const std::string& s, int32_t* out);
bool ParseFloatText(const std::string& s, float* out);
// true, false or 0..255.
bool ParseBool(const std::string& s, int32_t* out);
uint32_t FloatBits(float f);
// A letter or '_', then letters, digits, '_' and '.'.
bool IsName(const std::string& s);

// "FILE:N", or "line N" in a text of no file: how errors name a line.
std::string Place(const std::vector<std::string>& files, Where at);
// The first definition's place, so a name defined in two files names both.
std::string FirstAt(const std::vector<std::string>& files, Where first);

}  // namespace tools::stage::parse
