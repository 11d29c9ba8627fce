// Runs a fuzz target without libFuzzer: the files named on the command line,
// then a deterministic stream of random and bit-flipped inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long iterations = 1000;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) {
            iterations = std::atol(argv[++i]);
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        seeds.push_back(std::move(bytes));
    }
    std::mt19937 rng(12345);
    for (long n = 0; n < iterations; ++n) {
        std::vector<uint8_t> input;
        if (!seeds.empty() && (n & 1)) {
            input = seeds[rng() % seeds.size()];
            for (int flips = 1 + rng() % 8; flips > 0 && !input.empty(); --flips)
                input[rng() % input.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        } else {
            input.resize(rng() % 512);
            for (auto& b : input) b = static_cast<uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs ran\n", iterations);
    return 0;
}
