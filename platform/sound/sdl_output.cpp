#include "platform/sound/sdl_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <string>

namespace platform::sound {

namespace {

// libasound prints its own complaints (a machine without a sound card gets
// eight lines on every start) before SDL moves on to the next driver. SDL
// loads the library itself; loading it first, for good, and giving it a
// handler that says nothing keeps the start quiet. The game says in debug
// mode when it runs silent.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsaError);
        return true;
    }();
    (void)done;
}

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Stop(); }

    bool Start(FrameSource* source) override {
        if (device_ || !source) return false;
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = SDL_GetError();
            return false;
        }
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
            error_ = SDL_GetError();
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

    std::string GetError() const override { return error_; }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        static_cast<FrameSource*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / kOutputFrameBytes);
    }

    SDL_AudioDeviceID device_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<Output> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::sound
