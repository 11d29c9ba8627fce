#include "platform/sound/sdl_output.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/sound/sound_device.h"

namespace {

using platform::sound::Buffer;
using platform::sound::Device;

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

// Whether this SDL was built with the driver at all; one it has must open.
bool HasAudioDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::strcmp(SDL_GetAudioDriver(i), name) == 0) return true;
    return false;
}

// A looping stereo buffer of one constant frame.
std::shared_ptr<Buffer> Constant(Device& device, uint32_t frames, int16_t left, int16_t right) {
    auto b = device.CreateBuffer({2, 22050, 16}, frames * 4);
    void *p1, *p2;
    uint32_t n1, n2;
    if (!b || !b->Lock(0, b->GetSize(), &p1, &n1, &p2, &n2)) return nullptr;
    for (uint32_t i = 0; i < n1; i += 4) {
        const int16_t frame[2] = {left, right};
        std::memcpy(static_cast<uint8_t*>(p1) + i, frame, 4);
    }
    b->Unlock(p1, n1, p2, n2);
    return b;
}

// Pulled but unheard: under the dummy driver the device must open, and its
// audio thread must mix, which the notification at the buffer's end shows.
// An SDL without the dummy driver has no audio at all here; then the test
// says so and checks the device is still usable, silently.
TEST(SdlOutput, DummyDriverOpensAndPullsTheMix) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Device device(platform::sound::CreateSdlOutput());
    auto b = Constant(device, 2205, 1000, -1000);
    ASSERT_TRUE(b);
    platform::system::Event played(false);
    ASSERT_TRUE(b->SetNotificationPositions({{b->GetSize() - 1, &played}}));
    ASSERT_TRUE(b->Play(platform::sound::kPlayLooping));
    if (!HasAudioDriver("dummy")) {
        std::printf("this SDL has no dummy audio driver: no output; checking the silent device instead\n");
        EXPECT_FALSE(device.HasOutput());
        EXPECT_EQ(b->GetStatus(), platform::sound::kStatusPlaying | platform::sound::kStatusLooping);
        return;
    }
    ASSERT_TRUE(device.HasOutput()) << SDL_GetError();
    // A generous bound so a stalled audio thread fails instead of hanging.
    EXPECT_TRUE(played.WaitFor(20000)) << "the audio thread never mixed the buffer";
}

// A driver SDL does not know: no output, and a device that works silently.
TEST(SdlOutput, UnknownDriverLeavesASilentDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Device device(platform::sound::CreateSdlOutput());
    EXPECT_FALSE(device.HasOutput());
    auto b = Constant(device, 100, 1, 2);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->Play(0));
    uint32_t cursor = 1;
    EXPECT_TRUE(b->GetCurrentPosition(&cursor));
    EXPECT_EQ(cursor, 0u);
}

// SDL's disk driver records what the device plays: the file holds our
// 44,100 Hz 16-bit stereo output with the buffer's samples in it.
TEST(SdlOutput, DiskDriverRecordsTheMix) {
    if (!HasAudioDriver("disk")) GTEST_SKIP() << "this SDL was built without the disk audio driver";
    const std::string path = "/tmp/korvane_sound_" + std::to_string(getpid()) + ".raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    auto device = std::make_unique<Device>(platform::sound::CreateSdlOutput());
    ASSERT_TRUE(device->HasOutput()) << SDL_GetError();
    auto b = Constant(*device, 22050, 1234, -4321);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Play(platform::sound::kPlayLooping));
    // Frames of the constant pair in what the driver wrote so far. The
    // device may write silence before the voice plays (more of it on a busy
    // machine), so the file is read again until enough of ours are in it.
    auto ours = [&path] {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> s(bytes.size() / 2);
        if (!s.empty()) std::memcpy(s.data(), bytes.data(), s.size() * 2);
        size_t n = 0;
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            if (s[i] == 1234 && s[i + 1] == -4321) ++n;
        return n;
    };
    size_t found = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit && (found = ours()) <= 4096)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b.reset();
    device.reset();
    std::remove(path.c_str());
    EXPECT_GT(found, 4096u) << "the mix never reached the driver's file";
}

}  // namespace
