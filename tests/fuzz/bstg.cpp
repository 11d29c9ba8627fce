// Stage files: the reader must reject or accept any bytes without reading
// outside them, and every accessor must stay inside the file.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stage_data.h"
#include "tools/stage/stage_assembler.h"

namespace {

// A small stage with every table filled; inputs with an odd first byte are
// byte edits of it, so random inputs reach past the header checks.
const std::vector<uint8_t>& BaseStage() {
    static const std::vector<uint8_t> base = [] {
        std::vector<uint8_t> out;
        std::string error;
        tools::AssembleStage(
            "[bullets]\nb type=1 stack=2 speed=3\n[patterns]\np bullet=b volleys=2\n"
            "[enemies]\ne kind=3 hp=10 model=\"m\" shape=0,1,4\n[spawns]\ns type=e main=m death=d\n"
            "[groups]\ngroup g\nmember spawn=s\nmember frame=3 spawn=s x=1\n"
            "[code]\nm: Bullet p 0\nMovePath \"path\" 0 true\nx: Call d\nJumpZ x 0\nd: DebugOut \"t\"\nEnd\n"
            "[timeline]\nset 0\nStartCountedGroup g 1\nPlayBgm \"bgm.ogg\"\nWaitKills 1 10\nset 5\nStartGroup g\n",
            &out, &error);
        return out;
    }();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto bytes = std::make_shared<qor::BinData>();
    if (size && (data[0] & 1) && !BaseStage().empty()) {
        std::vector<uint8_t> edited = BaseStage();
        for (size_t i = 1; i + 2 < size; i += 3) edited[(data[i] | data[i + 1] << 8) % edited.size()] = data[i + 2];
        if (size % 7 == 0) edited.resize(edited.size() - data[size - 1] % 64);
        bytes->Append(edited.data(), static_cast<uint32_t>(edited.size()));
    } else if (size) {
        bytes->Append(data, static_cast<uint32_t>(size));
    }
    const auto stage = game::LoadStageData(bytes);
    if (!stage) return 0;
    size_t sink = 0;
    for (int i = -1; i <= stage->GetEnemyTypeCount(); ++i)
        if (const auto t = stage->GetEnemyType(i); t && t->modelName) sink += std::strlen(t->modelName);
    for (int pc = -1; pc <= stage->GetCodeSize(); ++pc)
        if (const char* s = stage->GetCodeString(pc)) sink += std::strlen(s);
    for (int i = -1; i <= stage->GetTimelineSize(); ++i)
        if (const char* s = stage->GetTimelineString(i)) sink += std::strlen(s);
    // The listing walks every other table, group members and code operands.
    sink += tools::DisassembleStage(*stage).size();
    return sink == 0xFFFFFFFF ? 1 : 0;
}
