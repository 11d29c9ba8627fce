#include <gtest/gtest.h>

#include <string>

#include "platform/app/sdl_backend.h"

namespace {

// The list is read only while the video system is up: before Init and
// after Quit there is nothing to ask, and asking must not fail.
TEST(SdlDisplayModes, ListedOnlyWhileTheVideoSystemIsUp) {
    auto backend = platform::app::CreateSdlBackend();
    EXPECT_TRUE(backend->GetDisplayModes().empty());
    std::string error;
    ASSERT_TRUE(backend->Init(&error)) << error;
    for (const auto& mode : backend->GetDisplayModes()) {
        EXPECT_GE(mode.width, 0);
        EXPECT_GE(mode.height, 0);
        EXPECT_GE(mode.refreshRate, 0);
    }
    backend->Quit();
    EXPECT_TRUE(backend->GetDisplayModes().empty());
}

}  // namespace
