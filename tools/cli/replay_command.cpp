// korvane-tool replay script IN.rep OUT.txt: a replay's input as an input script.
#include <cstdio>

#include "engine/content/bin_data.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/input_script.h"

namespace {

int Script(const std::string& in, const std::string& out) {
    std::shared_ptr<replay::ReplayData> data = replay::ReadReplayFile(in);
    // The rule the game starts a replay by, and every chunk whole.
    if (!replay::CanStart(data.get()) || !data->LoadStages()) {
        std::fprintf(stderr, "replay: %s is not a whole replay the game can play\n", in.c_str());
        return 1;
    }
    // Stages in the order they were played: the stage clock runs on through them.
    std::vector<uint8_t> bytes;
    int stages = 0;
    for (int stage = data->GetFirstStage(); stage < replay::ReplayData::kSlotCount; ++stage) {
        const replay::ReplayData::StageSlot* slot = data->GetSlot(stage);
        if (!slot) break;
        bytes.insert(bytes.end(), slot->input, slot->input + slot->frameCount);
        ++stages;
    }
    // The line that plays it again: the same mode, shot type and first stage
    // (a new game bombs by hand, so a replay with automatic bombs may part).
    const replay::ReplayHeader& header = *data->GetHeader();
    const std::string game = std::to_string(header.mode) + "," + std::to_string(header.playerType) + "," +
                             std::to_string(data->GetFirstStage());
    std::string text = "# From " + in + ": " + std::to_string(stages) + " stage(s), " + std::to_string(bytes.size()) +
                       " stage frames" + (header.autoBomb ? ", recorded with automatic bombs" : "") + ".\n";
    text += "# korvane-tool run --unpaced --new-game " + game + " --input THIS --hash\n";
    text += tools::StageScriptFromGameBytes(bytes);
    if (!tools::WriteFileBytes(out, text.data(), text.size())) {
        std::fprintf(stderr, "replay: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "script") return Script(args[1], args[2]);
    std::fprintf(stderr, "replay: usage: replay script IN.rep OUT.txt\n");
    return 2;
}

tools::cli::Registration reg(
    {"replay",
     "script IN.rep OUT.txt\n"
     "      writes the input of a replay's stages, in the order they were played, as an input\n"
     "      script counted in stage frames (\"clock stage\"), with the default keys",
     &Run});

}  // namespace
