// korvane-tool sound RECIPE OUT.wav|OUT.ogg: synthesises a sound recipe.
// korvane-tool sound render IN.wav|IN.ogg OUT.wav: plays a file as the game
// plays it and writes what the sound device would put out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/sound_content.h"
#include "app/sound_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_data.h"
#include "engine/audio/sound_device.h"
#include "engine/audio/stream_buffer.h"
#include "engine/content/bin_data.h"
#include "platform/sound/manual_output.h"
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

bool ParseInt(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// One game step of output at 60 steps a second.
constexpr uint32_t kStepFrames = 735;
constexpr qor::TimeSpan kStep(166'666);

// The file through the game's reader of its kind (as an effect that does not
// loop, or as music that does not), played through the per-step sound update
// at the setting's volume, on a manual clock pulled one step at a time.
int Render(const std::vector<std::string>& args) {
    if (args.size() < 3) return tools::cli::UsageError("sound", "render needs IN.wav|IN.ogg OUT.wav");
    const std::string& in = args[1];
    const std::string& out = args[2];
    long volume = 100, pan = 0;
    for (size_t i = 3; i < args.size(); i += 2) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--volume" && hasValue && ParseInt(args[i + 1], 0, 100, &volume)) continue;
        if (args[i] == "--pan" && hasValue && ParseInt(args[i + 1], -100, 100, &pan)) continue;
        return tools::cli::UsageError("sound", "render takes --volume 0..100 and --pan -100..100, not '" + args[i] +
                                                   (hasValue ? " " + args[i + 1] : std::string()) + "'");
    }
    const bool music = EndsWith(in, ".ogg");
    if (!music && !EndsWith(in, ".wav")) return tools::cli::UsageError("sound", "render reads a .wav or an .ogg");
    if (!EndsWith(out, ".wav")) return tools::cli::UsageError("sound", "render writes a .wav");
    std::vector<uint8_t> file;
    if (!tools::ReadFileBytes(in, &file) || file.size() > 0x7FFF'FFFFu) {
        std::fprintf(stderr, "sound: cannot read %s\n", in.c_str());
        return 1;
    }
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(file.data(), uint32_t(file.size()));

    platform::sound::ManualOutput* clock = qor::audio::CreateSoundDeviceForTest();
    if (!clock) {
        std::fprintf(stderr, "sound: no sound device on a manual clock\n");
        return 1;
    }
    int status = 0;
    {
        qor::audio::AudioEngine engine;
        engine.Initialize();
        SoundManager manager(nullptr, &engine);
        ContentReaderSEData effects(&manager);
        ContentReaderBGMData pieces(&manager);
        // Names that give the file an effect number or a music id, without a
        // loop mark: the render ends where the sound does.
        std::shared_ptr<void> entry = music ? pieces.Read("render.ogg", bytes) : effects.Read("se000.wav", bytes);
        const std::string why = music ? pieces.TakeRefusal() : effects.TakeRefusal();
        qor::audio::CueHandle cue = music ? manager.PlayBGM("render.ogg", 0) : manager.PlaySE(0, 0);
        if (!why.empty() || !cue) {
            std::fprintf(stderr, "sound: %s: %s\n", in.c_str(),
                         why.empty() ? "the game would not play it" : why.c_str());
            status = 1;
        } else {
            cue->SetPan(float(pan) / 100.0f);
            const std::shared_ptr<qor::audio::ISoundBuffer> buffer =
                engine.GetBuffer(music ? manager.GetSoundId("render.ogg") : 0);
            auto* stream = music ? static_cast<qor::audio::StreamBuffer*>(buffer.get()) : nullptr;
            const std::shared_ptr<qor::audio::ISoundData> data = buffer->GetSoundData();
            const uint64_t frames = data->GetDataSize() / (data->GetChannels() * data->GetBitsPerSample() / 8);
            // The sound's length at the output rate and two seconds more (a
            // stream's whole ring); nothing plays past that.
            const uint64_t limit = frames * 44100 / data->GetSamplesPerSec() + 2 * 44100;
            std::vector<int16_t> samples;
            uint64_t pulled = 0;
            for (;;) {
                manager.SoundUpdate(int(volume), int(volume), kStep);
                if (!cue->IsPlaying() || pulled >= limit) break;
                const std::vector<int16_t> step = clock->Pull(kStepFrames);
                samples.insert(samples.end(), step.begin(), step.end());
                pulled += kStepFrames;
                if (stream) {
                    // Each quarter played is refilled on the stream's own
                    // thread; this clock waits for it, as real time would.
                    const uint64_t block = uint64_t(data->GetChannels()) * 2;
                    const uint64_t played = pulled * data->GetSamplesPerSec() / 44100 * block;
                    const uint64_t quarters = played / stream->GetQuarterSize();
                    for (int wait = 0; stream->GetRefillCount() < quarters && wait < 5000; ++wait)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            cue.Release();
            if (!tools::WriteFileBytes(out, tools::sound::WriteWav16(2, 44100, samples))) {
                std::fprintf(stderr, "sound: cannot write %s\n", out.c_str());
                status = 1;
            }
        }
        entry.reset();
    }
    qor::audio::DestroySoundDevice();
    return status;
}

int RunSound(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "render") return Render(args);
    if (args.size() != 2) return tools::cli::UsageError("sound", "needs RECIPE OUT.wav|OUT.ogg");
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
    else
        return tools::cli::UsageError("sound", "the output must end in .wav or .ogg");
    if (bytes.empty() || !tools::WriteFileBytes(args[1], bytes)) {
        std::fprintf(stderr, "sound: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg(
    {"sound",
     "RECIPE OUT.wav|OUT.ogg | render IN.wav|IN.ogg OUT.wav [--volume 0..100] [--pan -100..100]\n"
     "      synthesises a sound recipe (docs/sound-recipe.md), or plays a file through the game's readers and mixer\n"
     "      (as an effect or as music; --volume is the setting, 100 by default) and writes\n"
     "      what the sound device puts out: 44,100 Hz, 16-bit stereo",
     &RunSound});

}  // namespace
