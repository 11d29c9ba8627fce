#pragma once
#include <memory>
#include <string>

#include "platform/sound/manual_output.h"
#include "platform/sound/sound_device.h"

namespace qor::audio {

// The program's one sound output. When it could not be opened the record
// still exists without a platform device, and every buffer stays silent.
class SoundDevice {
public:
    // False, leaving no platform device, when the output does not start.
    bool Initialize(std::unique_ptr<platform::sound::Output> output);
    platform::sound::Device* GetDevice() const { return device_.get(); }
    // Why there is no platform device: what the output said.
    const std::string& GetError() const { return error_; }

private:
    friend bool CreateSoundDevice(void* window, std::unique_ptr<platform::sound::Output> output);
    void* window_ = nullptr;
    std::unique_ptr<platform::sound::Device> device_;
    std::string error_;
};

// On SDL's audio output. False when a device exists already or the output
// could not be opened (then the game runs without sound).
bool CreateSoundDevice(void* window);
// The same on another output, such as a manual clock a test pulls from.
bool CreateSoundDevice(void* window, std::unique_ptr<platform::sound::Output> output);
// A device on a manual clock: it sounds only as frames are pulled from the
// output returned, which lives until DestroySoundDevice. Null when a device
// exists already.
platform::sound::ManualOutput* CreateSoundDeviceForTest();
void DestroySoundDevice();
SoundDevice* GetSoundDevice();
// The platform device of the global record; null when there is none.
platform::sound::Device* GetPlatformSoundDevice();

// Decibels of a linear factor through the 256-entry table.
void InitVolumeTable();
float VolumeToDecibels(float factor);

}  // namespace qor::audio
