#pragma once
#include <memory>

#include "platform/sound/sound_device.h"

namespace qor::audio {

// The program's one sound output. When it could not be opened the record
// still exists without a platform device, and every buffer stays silent.
class SoundDevice {
public:
    bool Initialize();
    platform::sound::Device* GetDevice() const { return device_.get(); }

private:
    friend bool CreateSoundDeviceForTest();
    void* window_ = nullptr;
    std::unique_ptr<platform::sound::Device> device_;
    friend bool CreateSoundDevice(void* window);
};

// False when a device exists already or the output could not be opened
// (then the game runs without sound).
bool CreateSoundDevice(void* window);
// A device on the manual clock: it sounds only through MixFrames.
bool CreateSoundDeviceForTest();
void DestroySoundDevice();
SoundDevice* GetSoundDevice();
// The platform device of the global record; null when there is none.
platform::sound::Device* GetPlatformSoundDevice();

// Decibels of a linear factor through the 256-entry table.
void InitVolumeTable();
float VolumeToDecibels(float factor);

}  // namespace qor::audio
