#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::system {

// What Load made of a file.
enum class ProfileLoad {
    kMissing,     // nothing there: an empty profile
    kRead,        // read whole
    kCut,         // larger than a settings file can be: its first lines were read
    kRefused,     // UTF-16 text, which this reader does not read: an empty profile
    kUnreadable,  // something there that cannot be read (a FIFO, a folder, a link to nothing)
};

// An initialisation file in the private-profile format, held as its lines so
// that a rewrite keeps comments, blank lines and keys nobody asked about.
// Lines may end in CRLF, LF or CR; a UTF-8 byte-order mark is skipped and
// written back. Section and key names compare without regard to ASCII case;
// the first section and the first key of a name win. Values are trimmed and
// lose one pair of enclosing quotes. Lines are written with CRLF.
class Profile {
public:
    // A settings file is small; past this only the lines before it are read.
    static constexpr size_t kMaxSize = 1 << 20;

    ProfileLoad Load(const std::string& path);
    void Parse(std::string_view text);

    bool HasKey(std::string_view section, std::string_view key) const;

    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Optional sign and decimal digits after leading blanks; text without
    // digits gives 0, a missing key the fallback. Saturates at the int range.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;

    // Replaces the key in place, or appends it to the end of its section, or
    // appends the section to the file.
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    std::string Serialize() const;
    // Temporary file and rename: the old file survives a failed write.
    bool Save(const std::string& path) const;

private:
    // Index of the section's header line, or -1.
    long FindSection(std::string_view section) const;
    // Index of the key's line within the section that starts at `header`, or -1.
    long FindKey(long header, std::string_view key) const;

    std::vector<std::string> lines_;
    bool byteOrderMark_ = false;
};

// The integer reading of a profile value (see GetInt).
int ParseProfileInt(std::string_view text);

}  // namespace platform::system
