// StageSource to the bytes of a stage file, laid out by game/stage_format.h.
#include <climits>
#include <cstring>
#include <filesystem>

#include "game/enemy_script_table.h"
#include "game/stage_format.h"
#include "tools/stage/stage_assembler.h"
#include "tools/stage/stage_source.h"

namespace tools::stage {
namespace {

using namespace game::stage_file;

// Builds the file in one growing buffer, so an offset is the buffer's size at the moment something
// is put. What is known only later, such as chunk sizes, string offsets and the header's links,
// goes in as zero and is patched in place.
class FileWriter {
public:
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

    // Copies the record's memory as it stands, so its struct layout and the host's byte order
    // become the file's.
    template <class Record>
    void Put(const Record& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes_.insert(bytes_.end(), p, p + sizeof r);
    }
    void PutWord(uint32_t w) { Put(w); }

    // Overwrites bytes already put and does not grow the buffer, so `at` plus the record's size
    // must lie within Size().
    template <class Record>
    void PatchAt(uint32_t at, const Record& r) {
        std::memcpy(bytes_.data() + at, &r, sizeof r);
    }

    uint32_t BeginChunk(const char* tag, uint32_t count = 0) {
        const uint32_t at = Size();
        ChunkHeader h{};
        std::memcpy(h.tag, tag, 4);
        h.count = count;
        Put(h);
        return at;
    }
    // The size counts from the chunk's own header, so a chunk with no content has size
    // sizeof(ChunkHeader), not 0.
    void EndChunk(uint32_t at) { PatchAt<uint32_t>(at + offsetof(ChunkHeader, size), Size() - at); }

    void PutTableHead(size_t rows) {
        TableHead head{};
        head.rowCount = static_cast<int32_t>(rows);
        Put(head);
    }

    // String fields are written as 0 and filled in with the pool.
    void PutWords(const Words& w) {
        // The base must be taken before the first word goes out. With base 64, a string at index
        // 10 is recorded under file offset 64 + 40 = 104.
        const uint32_t base = Size();
        for (const auto& [index, text] : w.strings) strings_[base + static_cast<uint32_t>(4 * index)] = text;
        for (size_t i = 0; i < w.words.size(); ++i) PutWord(w.strings.count(i) ? 0 : w.words[i]);
    }

    void PutTable(Chunk chunk, const std::vector<Words>& rows) {
        const uint32_t at = BeginChunk(kChunkTags[chunk]);
        PutTableHead(rows.size());
        for (const auto& row : rows) PutWords(row);
        EndChunk(at);
    }

    // The string pool in the order the fields appear in the file, each text
    // once, then the relocation list of every field. Returns both offsets.
    std::pair<uint32_t, uint32_t> PutStringsAndRelocations() {
        // The count is that of the string fields, not of the distinct texts: three fields sharing
        // one text still give 3.
        const uint32_t pool = BeginChunk(kStringPoolTag, static_cast<uint32_t>(strings_.size()));
        std::map<std::string, uint32_t> pooled;
        std::vector<std::pair<uint32_t, uint32_t>> fields;  // field offset, string offset
        // The map is ordered by field offset, which is what gives the pool and the relocation list
        // their file order.
        for (const auto& [field, text] : strings_) {
            auto it = pooled.find(text);
            if (it == pooled.end()) {
                // The offset is taken before the text is appended and counts from the start of the
                // file. The zero byte and padding after it bring the next text to a multiple of 4.
                it = pooled.emplace(text, Size()).first;
                bytes_.insert(bytes_.end(), text.begin(), text.end());
                bytes_.push_back(0);
                while (bytes_.size() % 4) bytes_.push_back(0);
            }
            fields.emplace_back(field, it->second);
        }
        EndChunk(pool);
        // The fields lie in chunks already closed. Patching changes no sizes, so those chunks stay
        // valid.
        for (const auto& [field, target] : fields) PatchAt<uint32_t>(field, target);

        const uint32_t reloc = BeginChunk(kRelocationTag, static_cast<uint32_t>(fields.size()));
        for (const auto& [field, target] : fields) Put<RelocationEntry>(field);
        EndChunk(reloc);
        return {pool, reloc};
    }

    // Empties the writer, so it has to be the last call.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    std::map<uint32_t, std::string> strings_;  // file offset of a string field -> its text
};

}  // namespace

std::vector<uint8_t> WriteStageFile(const StageSource& src) {
    FileWriter w;
    FileHeader header{};
    std::memcpy(header.tag, kFileTag, 4);
    header.headerSize = sizeof(FileHeader);
    // The header must go in first: the patches at the end use plain offsetof(FileHeader, ...)
    // values, which hold only if it starts at offset 0.
    w.Put(header);

    w.PutTable(kBulletDefinitions, src.bulletDefinitions);
    w.PutTable(kBulletPatterns, src.bulletPatterns);
    w.EndChunk(w.BeginChunk(kChunkTags[kUnused]));
    w.PutTable(kEnemyTypes, src.enemyTypes);

    uint32_t at = w.BeginChunk(kChunkTags[kCode]);
    // For code the head counts words, not instructions.
    w.PutTableHead(src.code.words.size());
    w.PutWords(src.code);
    w.EndChunk(at);

    w.PutTable(kSpawnRecords, src.spawnRecords);

    at = w.BeginChunk(kChunkTags[kGroupMembers]);
    size_t memberCount = 0;
    for (const auto& g : src.groups) memberCount += g.members.size();
    w.PutTableHead(memberCount);
    for (const auto& g : src.groups)
        for (const auto& m : g.members) w.PutWords(m);
    w.EndChunk(at);

    // A group's members are one run of the member table.
    at = w.BeginChunk(kChunkTags[kGroups]);
    w.PutTableHead(src.groups.size());
    // Running sum of the member counts. Groups of 2 and 3 members get firstMember 0 and 2. This
    // holds only because the member table above was written in the same group order.
    int32_t first = 0;
    for (const auto& g : src.groups) {
        GroupRow row{};
        row.firstMember = first;
        row.memberCount = static_cast<int32_t>(g.members.size());
        w.Put(row);
        first += row.memberCount;
    }
    w.EndChunk(at);

    // Each set: marker, start frame, operations. A set ends where the next
    // marker begins; the last marker's frame is never reached.
    at = w.BeginChunk(kChunkTags[kTimeline]);
    for (const auto& s : src.sets) {
        w.Put<int32_t>(game::kSetOpEnd);
        w.Put<int32_t>(s.frame);
        w.PutWords(s.ops);
    }
    w.Put<int32_t>(game::kSetOpEnd);
    w.Put<int32_t>(INT32_MAX);
    w.EndChunk(at);

    // Has to follow the last PutWords, since a string field recorded later would get neither text
    // nor relocation entry.
    const auto [pool, reloc] = w.PutStringsAndRelocations();
    w.PatchAt<uint32_t>(offsetof(FileHeader, extraChunk), pool);
    w.PatchAt<uint32_t>(offsetof(FileHeader, relocation), reloc);
    return w.Take();
}

}  // namespace tools::stage

namespace tools {

// Assembles a text that belongs to no file: without a path and a reader the parser refuses
// includes. `out` is left untouched on failure.
bool AssembleStage(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    stage::StageSource parsed;
    if (!stage::ParseStageSource(source, "", nullptr, &parsed, nullptr, error)) return false;
    *out = stage::WriteStageFile(parsed);
    return true;
}

// The reader gets the normalized path, while the error quotes the path as the caller gave it.
// Normalizing is purely lexical: "a/../b" becomes "b" without a look at the disk.
bool AssembleStageFile(const std::string& path, const ReadStageSource& read, std::vector<uint8_t>* out,
                       std::string* error, std::vector<std::string>* files) {
    // One spelling per file, so a file that includes itself is seen as such.
    const std::string top = std::filesystem::path(path).lexically_normal().generic_string();
    std::string text;
    if (top.empty() || !read(top, &text)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    stage::StageSource parsed;
    if (!stage::ParseStageSource(text, top, &read, &parsed, files, error)) return false;
    *out = stage::WriteStageFile(parsed);
    return true;
}

}  // namespace tools
