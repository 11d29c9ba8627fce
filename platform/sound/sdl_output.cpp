#include "platform/sound/sdl_output.h"

#include <SDL.h>

namespace platform::sound {

namespace {

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Stop(); }

    bool Start(FrameSource* source) override {
        if (device_ || !source) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = int(kOutputRate);
        want.format = AUDIO_S16LSB;
        want.channels = uint8_t(kOutputChannels);
        want.samples = 1024;
        want.callback = &Callback;
        want.userdata = source;
        // No changes allowed: SDL converts our format for the hardware.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Closing waits for a callback in progress.
    void Stop() override {
        if (!device_) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        static_cast<FrameSource*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / kOutputFrameBytes);
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<Output> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::sound
