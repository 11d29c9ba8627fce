// korvane-tool sound RECIPE OUT.wav|OUT.ogg: synthesises a sound recipe.
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/recipe.h"
#include "tools/sound/wav_writer.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int RunSound(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korvane-tool sound RECIPE OUT.wav|OUT.ogg\n");
        return 2;
    }
    std::string text;
    if (!tools::ReadFileText(args[0], &text)) {
        std::fprintf(stderr, "sound: cannot read %s\n", args[0].c_str());
        return 1;
    }
    tools::sound::Sound sound;
    std::string error;
    if (!tools::sound::Synthesize(text, &sound, &error)) {
        std::fprintf(stderr, "sound: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (EndsWith(args[1], ".wav"))
        bytes = tools::sound::WriteWav16(sound.channels, sound.rate, sound.samples);
    else if (EndsWith(args[1], ".ogg"))
        bytes = tools::sound::WriteOgg(sound.channels, sound.rate, sound.samples);
    else {
        std::fprintf(stderr, "sound: the output must end in .wav or .ogg\n");
        return 2;
    }
    if (bytes.empty() || !tools::WriteFileBytes(args[1], bytes)) {
        std::fprintf(stderr, "sound: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg({"sound", "RECIPE OUT.wav|OUT.ogg   synthesise a sound recipe", &RunSound});

}  // namespace
