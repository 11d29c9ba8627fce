// Runs a fuzz target without libFuzzer: the seed files and folders named on
// the command line, then a deterministic stream of inputs. Most of them are
// mutated seeds (bit flips, odd values, cuts, splices), which get past a
// reader's header checks; the rest are random bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder gives every file in it, in name order so runs repeat. A missing
// seed is an error: without it the run would quietly test only headers.
bool AddSeeds(const char* arg, std::vector<Bytes>* seeds) {
    std::filesystem::path path(arg);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        std::fprintf(stderr, "no seed file or folder %s\n", arg);
        return false;
    }
    if (!std::filesystem::is_directory(path, error)) {
        seeds->push_back(ReadAll(path));
        return true;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) seeds->push_back(ReadAll(file));
    return true;
}

class Mutator {
public:
    explicit Mutator(const std::vector<Bytes>& seeds) : seeds_(seeds) {}

    Bytes Next() {
        if (seeds_.empty() || rng_() % 4 == 0) return Random();
        Bytes input = seeds_[rng_() % seeds_.size()];
        for (unsigned steps = 1 + rng_() % 4; steps > 0; --steps) Mutate(input);
        return input;
    }

private:
    size_t Below(size_t n) { return n ? rng_() % n : 0; }

    Bytes Random() {
        Bytes input(rng_() % 512);
        for (auto& b : input) b = static_cast<uint8_t>(rng_());
        return input;
    }

    void Mutate(Bytes& v) {
        // Sizes, counts and offsets are where readers go wrong, so whole
        // words get the values at the edges of their range.
        static const uint32_t kWords[] = {0,      1,      2,           0x7F,        0x80,        0xFF,       0x7FFF,
                                          0x8000, 0xFFFF, 0x7FFF'FFFF, 0x8000'0000, 0xFFFF'FFFF, 0xFFFF'FFFE};
        switch (rng_() % 7) {
            case 0:  // bit flips
                for (unsigned flips = 1 + rng_() % 8; flips > 0 && !v.empty(); --flips)
                    v[Below(v.size())] ^= static_cast<uint8_t>(1u << (rng_() % 8));
                break;
            case 1:  // an edge value as a little-endian word of 1, 2 or 4 bytes
                if (!v.empty()) {
                    const uint32_t word = kWords[Below(std::size(kWords))];
                    const size_t width = size_t(1) << Below(3);
                    const size_t at = Below(v.size());
                    for (size_t i = 0; i < width && at + i < v.size(); ++i)
                        v[at + i] = static_cast<uint8_t>(word >> (8 * i));
                }
                break;
            case 2:  // cut short
                v.resize(Below(v.size() + 1));
                break;
            case 3: {  // splice: the head of this input, the tail of another seed
                const Bytes& other = seeds_[Below(seeds_.size())];
                const size_t head = Below(v.size() + 1);
                const size_t from = Below(other.size() + 1);
                v.resize(head);
                v.insert(v.end(), other.begin() + static_cast<long>(from), other.end());
                break;
            }
            case 4: {  // remove a run
                const size_t at = Below(v.size() + 1);
                const size_t n = std::min(v.size() - at, Below(64) + 1);
                v.erase(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
                break;
            }
            case 5: {  // insert random bytes
                const size_t at = Below(v.size() + 1);
                Bytes run(Below(64) + 1);
                for (auto& b : run) b = static_cast<uint8_t>(rng_());
                v.insert(v.begin() + static_cast<long>(at), run.begin(), run.end());
                break;
            }
            default: {  // repeat a run
                if (v.empty()) break;
                const size_t at = Below(v.size());
                const size_t n = std::min(v.size() - at, Below(256) + 1);
                const Bytes run(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
                v.insert(v.begin() + static_cast<long>(Below(v.size() + 1)), run.begin(), run.end());
                break;
            }
        }
    }

    const std::vector<Bytes>& seeds_;
    std::mt19937 rng_{12345};
};

}  // namespace

int main(int argc, char** argv) {
    long iterations = 1000;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) {
            iterations = std::atol(argv[++i]);
            continue;
        }
        if (!AddSeeds(argv[i], &seeds)) return 2;
    }
    for (const Bytes& seed : seeds) LLVMFuzzerTestOneInput(seed.data(), seed.size());
    Mutator mutator(seeds);
    for (long n = 0; n < iterations; ++n) {
        const Bytes input = mutator.Next();
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds and %ld inputs ran\n", seeds.size(), iterations);
    return 0;
}
