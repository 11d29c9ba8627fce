// korvane-tool content check ARCHIVE.pac...: every entry of each archive
// through the game's own readers, as the game loads it, with a line for each
// entry the game could not use.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/app_content.h"
#include "app/param_table.h"
#include "app/root/korvane_installer.h"
#include "app/sound_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/content/param_map.h"
#include "engine/graphics/graphics_device.h"
#include "engine/system/util.h"
#include "platform/gfx/recording_device.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"

namespace {

struct Entry {
    std::string path;  // as the directory gives it
    std::string name;  // what the game files it under: the name without its folders
    bool inside = true;
};

// An entry as the lines name it: by its name, or by its index and escaped
// bytes when the name is empty or not printable.
std::string Describe(const std::vector<Entry>& entries, size_t index) {
    const std::string& path = entries[index].path;
    if (qor::IsPrintableText(path)) return path;
    return "entry " + std::to_string(index) + (path.empty() ? " (no name)" : " \"" + qor::EscapeText(path) + "\"");
}

// The parameter files: each cell the game would not take for its row.
template <class Line>
int CheckParamTables(const qor::content::ContentManager& content, const Line& line) {
    const struct {
        const char* file;
        const game::ParamDefinition* rows;
        int32_t count;
    } files[] = {
        {"params.tsv", game::GetParamDefinitions(), game::PARAM_COUNT},
        {"mode.default.tsv", game::GetGameParamDefinitions(), game::GPARAM_COUNT},
        {"mode.ranker.tsv", game::GetGameParamDefinitions(), game::GPARAM_COUNT},
    };
    int refused = 0;
    for (const auto& f : files) {
        const auto map = content.Get<game::ParamMap>(f.file);
        if (!map) continue;
        for (const std::string& cell : game::DescribeRefusedParamCells(f.rows, f.count, *map)) {
            line(std::string(f.file) + ": " + cell + "; the game does not take it");
            ++refused;
        }
    }
    return refused;
}

// Lines for one archive; the number of entries refused, or -1 when the
// archive itself cannot be read.
int CheckArchive(const std::string& path) {
    auto line = [&](const std::string& text) { std::printf("%s: %s\n", path.c_str(), text.c_str()); };
    std::vector<uint8_t> file;
    errno = 0;
    if (!tools::ReadFileBytes(path, &file)) {
        line(std::string("cannot read it: ") + (errno ? std::strerror(errno) : "read error"));
        return -1;
    }
    qor::content::MemoryArchiveSource source(file.data(), file.size());
    libarchive::ArchiveFileList list;
    if (!qor::content::ReadArchiveDirectory(source, nullptr, list)) {
        line("not an archive, or its header or directory is damaged; the game loads nothing from it");
        return -1;
    }

    // The game's readers, registered as the game registers them, over a
    // drawing device that decodes every picture and a sound manager without
    // a sound device (the readers judge the formats themselves).
    platform::gfx::RecordingDevice drawing;
    qor::graphics::GraphicsDevice graphics;
    graphics.SetDevice(&drawing);
    qor::audio::AudioEngine audio;
    audio.Initialize();
    SoundManager sound(nullptr, &audio);
    int refused = 0;
    {
        qor::content::ContentManager content(nullptr);
        if (!content.Start()) {
            line("the loader thread could not be started");
            return -1;
        }
        RegisterContentReaders(content, &graphics, &sound);
        app_root::KorvaneInstaller().RegisterContentReaders(nullptr, &content);

        std::vector<Entry> entries;
        std::map<std::pair<int, std::string>, size_t> firstByName;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            Entry e;
            e.path = list.GetName(i);
            e.name = qor::GetFileName(e.path);
            uint32_t size = 0;
            const int64_t at = list.GetEntry(i, &size);
            e.inside = at >= 0 && uint64_t(at) <= file.size() && size <= file.size() - uint64_t(at);
            entries.push_back(e);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (!e.inside) {
                line(Describe(entries, i) + ": lies outside the file; the game skips it");
                ++refused;
            } else if (e.name.empty()) {
                line(Describe(entries, i) + ": no file name; the game cannot file it");
                ++refused;
            } else if (auto [it, fresh] =
                           firstByName.emplace(std::make_pair(content.GetTypeIdByExtension(e.path), e.name), i);
                       !fresh) {
                line(Describe(entries, i) + ": the game files it under the name of " + Describe(entries, it->second) +
                     " and reads only the first");
                ++refused;
            }
        }

        content.SetRefusalSink([&](const qor::content::ContentRefusal& r) {
            const auto it = firstByName.find({r.type, r.name});
            line((it != firstByName.end() ? Describe(entries, it->second) : qor::EscapeText(r.name)) + ": " + r.reason);
            ++refused;
        });
        qor::content::LoadArchiveAndWait(content, path);
        refused += CheckParamTables(content, line);
    }
    std::printf("%s: %d entries, %s\n", path.c_str(), list.GetCount(),
                refused ? (std::to_string(refused) + " the game cannot use").c_str() : "every one usable");
    return refused;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "check") return tools::cli::UsageError("content", "needs check ARCHIVE.pac...");
    bool bad = false;
    for (size_t i = 1; i < args.size(); ++i)
        if (CheckArchive(args[i]) != 0) bad = true;
    std::fflush(stdout);
    return bad ? 1 : 0;
}

tools::cli::Registration reg({"content",
                              "check ARCHIVE.pac...\n"
                              "      runs every entry through the game's own readers and prints a line for each\n"
                              "      entry the game cannot use, with why; exit status 1 when there is one",
                              &Run});

}  // namespace
