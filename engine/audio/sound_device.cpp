/*
 * Keeps the process-wide sound record and converts linear volume factors to decibels. Creation
 * stores the record in a global before it starts the output, so a failed start returns false but
 * leaves the record, and its error text, in place. DestroySoundDevice must then run before another
 * create can succeed. The buffers find their platform device through the same global.
 */
#include "engine/audio/sound_device.h"

#include <cmath>

#include "platform/sound/sdl_output.h"

namespace qor::audio {

namespace {
SoundDevice* g_device = nullptr;

struct VolumeTable {
    float entries[256];
    VolumeTable() {
        // The logarithm of 0 is minus infinity, so silence gets a finite floor.
        entries[0] = -100.0f;
        for (int i = 1; i < 256; ++i) entries[i] = float(20.0 * std::log10(i / 256.0));
    }
};

const VolumeTable& Table() {
    static const VolumeTable table;
    return table;
}
}  // namespace

bool SoundDevice::Initialize(std::unique_ptr<platform::sound::Output> output) {
    // Taken before the move empties output; null later tells a missing output from one that
    // failed.
    const platform::sound::Output* given = output.get();
    device_ = std::make_unique<platform::sound::Device>(std::move(output));
    if (!device_->HasOutput()) {
        error_ = given ? given->GetError() : "no output";
        if (error_.empty()) error_ = "the output did not start";
        device_.reset();
    }
    return device_ != nullptr;
}

bool CreateSoundDevice(void* window) { return CreateSoundDevice(window, platform::sound::CreateSdlOutput()); }

bool CreateSoundDevice(void* window, std::unique_ptr<platform::sound::Output> output) {
    if (g_device) return false;
    g_device = new SoundDevice();
    g_device->window_ = window;
    return g_device->Initialize(std::move(output));
}

platform::sound::ManualOutput* CreateSoundDeviceForTest() {
    auto output = std::make_unique<platform::sound::ManualOutput>();
    platform::sound::ManualOutput* clock = output.get();
    return CreateSoundDevice(nullptr, std::move(output)) ? clock : nullptr;
}

void DestroySoundDevice() {
    delete g_device;
    g_device = nullptr;
}

SoundDevice* GetSoundDevice() { return g_device; }

platform::sound::Device* GetPlatformSoundDevice() { return g_device ? g_device->GetDevice() : nullptr; }

void InitVolumeTable() { (void)Table(); }

float VolumeToDecibels(float factor) {
    // The negated test sends NaN here too.
    if (!(factor > 0.001f)) return -100.0f;
    // Factors of 1.0 and above (settings above 133) sound at full level
    // instead of reading past the table.
    if (factor >= 1.0f) return 0.0f;
    // A factor of 0.5 gives index 128, about -6.02 dB.
    int index = int(factor * 256.0f);
    if (index > 255) index = 255;
    return Table().entries[index];
}

}  // namespace qor::audio
