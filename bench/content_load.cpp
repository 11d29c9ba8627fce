// Content loading: an archive of 64 MiB of packed entries through the
// content manager against a bare inflate of the same entries, and the parse
// of a 10,000-entry directory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/content_manager.h"
#include "engine/memory/app_allocator.h"
#include "tools/content/archive_writer.h"
#include "tools/content/packed_block_writer.h"
#include "tools/file_bytes.h"

namespace {

constexpr size_t kEntrySize = 1 << 20;
constexpr int kEntryCount = 64;

// Text-like bytes that pack to roughly a third.
std::vector<uint8_t> EntryBytes(uint32_t seed) {
    static const char* words[] = {"enemy", "bullet", "gem", "stage", "player", "sword", "beam", "score",
                                  "\t",    "\n",     "0",   "1",     "250",    "3.5",   "-8",   "GPARAM_"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(kEntrySize);
    while (out.size() < kEntrySize) {
        const char* w = words[rng() % 16];
        while (*w && out.size() < kEntrySize) out.push_back(static_cast<uint8_t>(*w++));
        if (rng() % 4 == 0 && out.size() < kEntrySize) out.push_back(static_cast<uint8_t>('a' + rng() % 26));
    }
    return out;
}

struct PackedSet {
    std::vector<std::vector<uint8_t>> blocks;
    std::string path;
};

const PackedSet& Set() {
    static PackedSet set = [] {
        PackedSet s;
        tools::ArchiveWriter writer;
        for (int i = 0; i < kEntryCount; ++i) {
            auto bytes = EntryBytes(static_cast<uint32_t>(i));
            s.blocks.push_back(tools::PackBlock(bytes));
            writer.Add("tex/entry" + std::to_string(i) + ".bin", std::move(bytes),
                       tools::ArchiveWriter::Packing::kPacked);
        }
        s.path = (std::filesystem::temp_directory_path() / "korvane-bench-content.pac").string();
        writer.WriteFile(s.path);
        return s;
    }();
    return set;
}

void BM_ContentManagerLoad(benchmark::State& state) {
    const auto& set = Set();
    CreateAppAllocator(2, 32ll << 20);
    for (auto _ : state) {
        qor::content::ContentManager content(GetAppAllocator(2));
        content.Start();
        content.RegisterReader<qor::content::ContentReaderBinData>();
        qor::content::ContentGroup group;
        group.Open();
        content.LoadArchive(set.path, &group);
        while (content.IsLoading()) content.Update(qor::TimeSpan(10 * qor::TimeSpan::kTicksPerMillisecond));
        benchmark::DoNotOptimize(content.Find(0, "entry63.bin"));
        group.Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_ContentManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareInflate(benchmark::State& state) {
    const auto& set = Set();
    std::vector<uint8_t> out(kEntrySize);
    for (auto _ : state) {
        for (const auto& block : set.blocks) {
            z_stream z{};
            inflateInit(&z);
            z.next_in = const_cast<Bytef*>(block.data() + 16);
            z.avail_in = static_cast<uInt>(block.size() - 16);
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader alone on this thread, from memory: what the loader thread and
// the file add on top of it shows as the gap to BM_ContentManagerLoad.
void BM_ReadArchiveFromMemory(benchmark::State& state) {
    const auto& set = Set();
    std::vector<uint8_t> file;
    if (!tools::ReadFileBytes(set.path, &file)) state.SkipWithError("read failed");
    for (auto _ : state) {
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        size_t total = 0;
        qor::content::ReadArchive(source, GetAppAllocator(2), [&](const std::string&, auto bytes) {
            total += bytes->GetSize();
        });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntryCount * kEntrySize);
}
BENCHMARK(BM_ReadArchiveFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<uint8_t> DirectoryArchive(bool packed) {
    tools::ArchiveWriter writer;
    writer.SetPackedDirectory(packed);
    for (int i = 0; i < 10'000; ++i) writer.Add("tex/stage" + std::to_string(i % 5) + "/sprite" + std::to_string(i) + ".png", std::string());
    return writer.Build();
}

void BM_ParseDirectory10000(benchmark::State& state) {
    const auto file = DirectoryArchive(state.range(0) != 0);
    for (auto _ : state) {
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        libarchive::ArchiveFileList list;
        qor::content::ReadArchiveDirectory(source, nullptr, list);
        if (list.GetCount() != 10'000) state.SkipWithError("directory did not parse");
        benchmark::DoNotOptimize(list.GetName(9'999));
    }
}
BENCHMARK(BM_ParseDirectory10000)->Arg(0)->Arg(1)->ArgName("packed")->Unit(benchmark::kMicrosecond);

}  // namespace
