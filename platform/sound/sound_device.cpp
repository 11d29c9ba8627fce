/*
 * Joins each buffer to one shared mixer and gives that mixer to the output as its frame source.
 */
#include "platform/sound/sound_device.h"

#include "platform/sound/mixer.h"

namespace platform::sound {

Device::Device(std::unique_ptr<Output> output) : mixer_(std::make_shared<Mixer>()), output_(std::move(output)) {
    started_ = output_ && output_->Start(mixer_.get());
}

Device::~Device() {
    if (started_) output_->Stop();
}

std::shared_ptr<Buffer> Device::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0) return nullptr;
    auto store = std::make_shared<SampleStore>();
    store->format = format;
    store->frames = bytes / format.BlockAlign();
    // Silence depends on the width: 8-bit samples are unsigned around 0x80, 16-bit ones signed
    // around 0.
    store->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    return std::shared_ptr<Buffer>(new Buffer(mixer_, std::move(store)));
}

std::shared_ptr<Buffer> Device::DuplicateBuffer(const Buffer& original) {
    // A buffer of another device is refused, as its duplicate would belong to a different mixer,
    // with another list and lock.
    if (original.mixer_ != mixer_) return nullptr;
    auto dup = std::shared_ptr<Buffer>(new Buffer(mixer_, original.store_));
    dup->SetVolume(original.GetVolume());
    dup->SetPan(original.GetPan());
    return dup;
}

}  // namespace platform::sound
