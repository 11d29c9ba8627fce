// Content loading: an archive of 64 MiB of packed entries through the
// content manager against a bare inflate (zlib and libdeflate) of the same
// entries, and the parse of a 10,000-entry directory. After the table the
// program prints the load's throughput as a share of each bare inflate;
// the goals are at least 1.5 of zlib's and 0.9 of libdeflate's.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/memory/app_allocator.h"
#include "platform/compress/inflate.h"
#include "tools/content/archive_writer.h"
#include "tools/content/packed_block_writer.h"
#include "tools/file_bytes.h"

namespace {

// Each entry is 1 MiB unpacked and there are 64 of them, so one pass of a load or a bare inflate
// counts 64 MiB. The throughputs compare only because they use these same two numbers.
constexpr size_t kEntrySize = 1 << 20;
constexpr int kEntryCount = 64;

// Text-like bytes that pack to roughly a third.
std::vector<uint8_t> EntryBytes(uint32_t seed) {
    // The draw below is modulo 16, so this table must keep exactly 16 words.
    static const char* words[] = {"enemy", "bullet", "gem", "stage", "player", "sword", "beam", "score",
                                  "\t",    "\n",     "0",   "1",     "250",    "3.5",   "-8",   "GPARAM_"};
    // The seed alone decides the content, so entry i has the same bytes in every run and entries
    // with different seeds differ.
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(kEntrySize);
    // The size is tested before every byte, so the last word may be cut short and the result is
    // exactly kEntrySize bytes long.
    while (out.size() < kEntrySize) {
        const char* w = words[rng() % 16];
        while (*w && out.size() < kEntrySize) out.push_back(static_cast<uint8_t>(*w++));
        // After about one word in four a random letter breaks up the repetition, so the data does
        // not pack down as far as pure table words would.
        if (rng() % 4 == 0 && out.size() < kEntrySize) out.push_back(static_cast<uint8_t>('a' + rng() % 26));
    }
    return out;
}

// The same entries in two forms: blocks[i] is entry i packed on its own for the bare inflates, and
// path names the archive file that holds all of them.
struct PackedSet {
    std::vector<std::vector<uint8_t>> blocks;
    std::string path;
};

const PackedSet& Set() {
    // Built once, by whichever benchmark asks first, and then shared. Callers fetch it ahead of
    // their timed loop, which keeps the packing out of the measurement.
    static PackedSet set = [] {
        PackedSet s;
        tools::ArchiveWriter writer;
        for (int i = 0; i < kEntryCount; ++i) {
            auto bytes = EntryBytes(static_cast<uint32_t>(i));
            // Must come before the Add below, which moves the bytes away.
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
        // A new manager for each iteration, so no load finds entries left by the one before. Its
        // construction, start and reader registration are therefore part of the measured time.
        qor::content::ContentManager content(GetAppAllocator(2));
        content.Start();
        content.RegisterReader<qor::content::ContentReaderBinData>();
        qor::content::ContentGroup group;
        group.Open();
        // The start-up path: load, then build entries as they come.
        qor::content::LoadArchiveAndWait(content, set.path, &group);
        // Looks up the first and last entries, under names without the "tex/" they were added
        // with, as a sign that the load got through the whole archive.
        if (!content.Find(0, "entry0.bin") || !content.Find(0, "entry63.bin")) state.SkipWithError("entries missing");
        group.Release();
    }
    // Counts unpacked bytes, as the bare inflates do; counting packed bytes here would make the
    // printed ratios meaningless.
    state.SetBytesProcessed(state.iterations() * kEntryCount * static_cast<int64_t>(kEntrySize));
}
// Real time, because part of the work runs on the loader thread and this thread's CPU time would
// miss it. The bare inflates use real time too, so the rates divide like for like.
BENCHMARK(BM_ContentManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareInflate(benchmark::State& state) {
    const auto& set = Set();
    std::vector<uint8_t> out(kEntrySize);
    for (auto _ : state) {
        for (const auto& block : set.blocks) {
            // Zeroed fields make zlib use its default allocation functions, which inflateInit
            // requires to be set beforehand.
            z_stream z{};
            inflateInit(&z);
            // The zlib stream starts 16 bytes into a packed block, so the pointer moves on and the
            // length shrinks by the same 16. The cast only satisfies the field's type; inflate
            // does not write to its input.
            z.next_in = const_cast<Bytef*>(block.data() + 16);
            z.avail_in = static_cast<uInt>(block.size() - 16);
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // The output buffer holds a whole entry, so one call with Z_FINISH can complete the
            // stream; any result but Z_STREAM_END means it did not.
            const int rc = inflate(&z, Z_FINISH);
            // Runs before the result is checked, so the stream's state is freed on failure as
            // well.
            inflateEnd(&z);
            if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kEntryCount * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_BareInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLibdeflate(benchmark::State& state) {
    const auto& set = Set();
    std::vector<uint8_t> out(kEntrySize);
    // One decompressor serves all blocks and iterations, so its allocation stays outside the
    // timing.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        for (const auto& block : set.blocks) {
            // With a null pointer for the actual size, libdeflate succeeds only if the output is
            // filled exactly, so this also checks that each block unpacks to kEntrySize bytes.
            if (libdeflate_zlib_decompress(d, block.data() + 16, block.size() - 16, out.data(), out.size(), nullptr) !=
                LIBDEFLATE_SUCCESS)
                state.SkipWithError("libdeflate failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(state.iterations() * kEntryCount * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_BareLibdeflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many small blocks, where setting up a decompressor weighs against the
// inflate itself: a fresh one per block against the one each thread keeps.
void BM_InflateSmallBlocks(benchmark::State& state) {
    // The first argument is the unpacked block size, the second picks the decompressor: 0 for a
    // fresh one per block, 1 for the kept one. The registration below runs all four pairs.
    const size_t size = static_cast<size_t>(state.range(0));
    const bool kept = state.range(1) != 0;
    std::vector<std::vector<uint8_t>> blocks;
    for (uint32_t i = 0; i < 256; ++i) {
        auto bytes = EntryBytes(i);
        // Cuts the 1 MiB text down to its start. A size above kEntrySize would pad with zeros
        // instead and pack far better than text.
        bytes.resize(size);
        blocks.push_back(tools::PackBlock(bytes));
    }
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        for (const auto& block : blocks) {
            if (kept) {
                platform::compress::InflateZlib(block.data() + 16, block.size() - 16, out.data(), out.size());
            } else {
                libdeflate_decompressor* d = libdeflate_alloc_decompressor();
                libdeflate_zlib_decompress(d, block.data() + 16, block.size() - 16, out.data(), out.size(), nullptr);
                libdeflate_free_decompressor(d);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One iteration unpacks 256 blocks: 64 KiB in all at 256 bytes each, 1 MiB at 4096.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * static_cast<int64_t>(size));
}
BENCHMARK(BM_InflateSmallBlocks)
    ->ArgsProduct({{256, 4096}, {0, 1}})
    ->ArgNames({"bytes", "kept"})
    ->Unit(benchmark::kMicrosecond);

// The reader alone on this thread, from memory: what the loader thread and
// the file add on top of it shows as the gap to BM_ContentManagerLoad.
void BM_ReadArchiveFromMemory(benchmark::State& state) {
    const auto& set = Set();
    std::vector<uint8_t> file;
    // The file is read before timing starts, so disk access does not count.
    if (!tools::ReadFileBytes(set.path, &file)) state.SkipWithError("read failed");
    for (auto _ : state) {
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        size_t total = 0;
        qor::content::ReadArchive(source, GetAppAllocator(2),
                                  [&](const std::string&, auto bytes) { total += bytes->GetSize(); });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kEntryCount * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ReadArchiveFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The entries are empty, so the archive is almost all directory. Names are unique but share five
// folders: entry 7 becomes "tex/stage2/sprite7.png".
std::vector<uint8_t> DirectoryArchive(bool packed) {
    tools::ArchiveWriter writer;
    writer.SetPackedDirectory(packed);
    for (int i = 0; i < 10'000; ++i)
        writer.Add("tex/stage" + std::to_string(i % 5) + "/sprite" + std::to_string(i) + ".png", std::string());
    return writer.Build();
}

void BM_ParseDirectory10000(benchmark::State& state) {
    const auto file = DirectoryArchive(state.range(0) != 0);
    for (auto _ : state) {
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        // A fresh list each time, so the count checked below comes from this parse alone.
        libarchive::ArchiveFileList list;
        qor::content::ReadArchiveDirectory(source, nullptr, list);
        if (list.GetCount() != 10'000) state.SkipWithError("directory did not parse");
        benchmark::DoNotOptimize(list.GetName(9'999));
    }
}
BENCHMARK(BM_ParseDirectory10000)->Arg(0)->Arg(1)->ArgName("packed")->Unit(benchmark::kMicrosecond);

// The console table, then the load's throughput against each bare inflate:
// the median of the repetitions when there are several.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only when stdout is a terminal, which keeps escape codes out of redirected output.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // Called repeatedly as results come in, so rates are gathered in rates_ and compared only in
    // Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            // Only benchmarks that call SetBytesProcessed have this counter; the directory parse
            // has none and is passed over.
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) continue;
            // The bare function name lacks the "/real_time" suffix of the printed name, so
            // Finalize can look up plain names. Argument variants of one benchmark share an entry.
            auto& seen = rates_[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration)
                seen.iterations.push_back(rate->second.value);
            else if (run.aggregate_name == "median")
                seen.median = rate->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double load = Rate("BM_ContentManagerLoad");
        const double zlib = Rate("BM_BareInflate");
        const double libdeflate = Rate("BM_BareLibdeflate");
        // A rate of 0 means no result, for example when a filter left the benchmark out. Without a
        // load there is nothing to compare; a missing yardstick drops just its own line.
        if (load <= 0) return;
        constexpr double kMiB = 1 << 20;
        std::printf("\ncontent manager load: %.0f MiB/s\n", load / kMiB);
        // At 1500 MiB/s for the load and 1000 for zlib this prints 1.50, which just meets the
        // goal. The goals are only printed and do not affect the exit status.
        if (zlib > 0) std::printf("  / bare zlib inflate (%.0f MiB/s): %.2f (goal >= 1.5)\n", zlib / kMiB, load / zlib);
        if (libdeflate > 0)
            std::printf("  / bare libdeflate (%.0f MiB/s): %.2f (goal >= 0.9)\n", libdeflate / kMiB, load / libdeflate);
    }

private:
    struct Seen {
        std::vector<double> iterations;
        double median = 0;
    };

    // Prefers the library's median, which may be the only figure delivered when just aggregates
    // are reported. Otherwise it takes the middle of the sorted single runs, the upper one for an
    // even count: index 2 of 4.
    double Rate(const std::string& name) {
        auto s = rates_.find(name);
        if (s == rates_.end()) return 0;
        if (s->second.median > 0) return s->second.median;
        // A copy, so sorting leaves the recorded order alone.
        auto v = s->second.iterations;
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    std::map<std::string, Seen> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever remains is a mistyped or
    // foreign argument and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
