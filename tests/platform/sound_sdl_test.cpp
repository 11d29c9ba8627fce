#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/sound/sound_device.h"

namespace {

// Points SDL at a driver for one test and puts the old setting back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

// SDL's disk driver records what the device plays: the file holds our
// 44,100 Hz 16-bit stereo output with the buffer's samples in it.
TEST(SdlSoundOutput, DiskDriverRecordsTheMix) {
    const std::string path = "/tmp/korvane_sound_" + std::to_string(getpid()) + ".raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    auto device = platform::sound::Device::OpenSdl();
    if (!device) GTEST_SKIP() << "this SDL has no disk audio driver";
    EXPECT_FALSE(device->IsManual());
    auto b = device->CreateBuffer({2, 22050, 16}, 22050 * 4);
    ASSERT_TRUE(b);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(b->Lock(0, b->GetSize(), &p1, &n1, &p2, &n2));
    for (uint32_t i = 0; i < n1; i += 4) {
        const int16_t frame[2] = {1234, -4321};
        std::memcpy(static_cast<uint8_t*>(p1) + i, frame, 4);
    }
    ASSERT_TRUE(b->Unlock(p1, n1, p2, n2));
    ASSERT_TRUE(b->Play(platform::sound::kPlayLooping));
    std::vector<uint8_t> bytes;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() >= 8 * 4096) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    b.reset();
    device.reset();
    std::remove(path.c_str());
    ASSERT_GE(bytes.size(), 8u * 4096);
    // Somewhere after the first callback the frames are ours.
    const int16_t* s = reinterpret_cast<const int16_t*>(bytes.data());
    size_t ours = 0;
    for (size_t i = 0; i + 1 < bytes.size() / 2; i += 2)
        if (s[i] == 1234 && s[i + 1] == -4321) ++ours;
    EXPECT_GT(ours, 4096u);
}
