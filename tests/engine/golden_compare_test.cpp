// A golden picture that no longer matches says where to look and how to
// accept a meant change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/graphics_fixture.h"

namespace {

TEST(GoldenPicture, ADifferentPictureNamesTheGoldenAndHowToRewriteIt) {
    // Asked to rewrite goldens, the comparison would write this picture over one.
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) GTEST_SKIP() << "golden pictures are being rewritten";
    const std::vector<uint8_t> magenta = [] {
        std::vector<uint8_t> p;
        for (int i = 0; i < 160 * 96; ++i) p.insert(p.end(), {255, 0, 255, 255});
        return p;
    }();
    const std::string said = fixtures::CompareWithGolden("blend_modes", 160, 96, magenta, 0, 0);
    for (const char* words :
         {"pixels differ from", "golden/blend_modes.png", "blend_modes.actual.png", "KORVANE_UPDATE_GOLDEN=1"})
        EXPECT_NE(said.find(words), std::string::npos) << words << "\n" << said;
    std::filesystem::remove("blend_modes.actual.png");
}

}  // namespace
