// save/score.dat as the rankings reader sees it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/score_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Even first bytes: the input as it is. Odd: a whole, valid score file
    // with the input's bytes flipped into it, so the walk past the header
    // is reached.
    std::vector<uint8_t> bytes;
    if (size > 0 && (data[0] & 1)) {
        qor::BinData image = ScoreData().Write();
        bytes.assign(image.GetData(), image.GetData() + image.GetSize());
        for (size_t i = 1; i < size; ++i) bytes[(i - 1) % bytes.size()] ^= data[i];
        if (size > 1 && (data[1] & 0x80)) bytes.resize(data[1] % bytes.size());
    } else {
        bytes.assign(data, data + size);
    }
    qor::BinData file;
    if (!bytes.empty()) file.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ScoreData scores;
    scores.Read(file);
    for (int t = 0; t < ScoreData::kTables; ++t) {
        for (int i = 0; i < ScoreData::kRows; ++i) {
            const ScoreEntry* e = scores.GetEntry(t, i);
            if (!e) std::abort();
            if (i > 0 && scores.GetEntry(t, i - 1)->score < e->score) std::abort();
        }
    }
    // Whatever was read is written whole and reads back the same.
    const qor::BinData image = scores.Write();
    if (image.GetSize() != ScoreData::kFileSize) std::abort();
    ScoreData again;
    if (again.Read(image) != ScoreData::ReadResult::kWhole) std::abort();
    const qor::BinData twice = again.Write();
    if (std::memcmp(twice.GetData(), image.GetData(), ScoreData::kFileSize) != 0) std::abort();
    return 0;
}
