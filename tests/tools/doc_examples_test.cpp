// The examples the documents show build with the tools, as the documents
// say they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/file_bytes.h"
#include "tools/models/model_text.h"
#include "tools/sound/recipe.h"
#include "tools/texture/svg_texture.h"

namespace {

namespace fs = std::filesystem;

// Three parent_path steps lead from tests/tools/ plus the file name up to the source root, so the
// examples are found relative to this source file.
const fs::path kExamples = fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "examples";

// Uses EXPECT because ASSERT needs a function returning void. After a failed read the caller goes
// on with the text as it stands, and the failure names the file.
std::string Text(const std::string& name) {
    std::string text;
    EXPECT_TRUE(tools::ReadFileText((kExamples / name).string(), &text)) << name;
    return text;
}

TEST(DocumentExamples, TheModelBuildsWithTheCellsOfItsPicture) {
    std::vector<uint8_t> svg;
    ASSERT_TRUE(tools::ReadFileBytes((kExamples / "badge.svg").string(), &svg));
    std::string error;
    tools::texture::SvgPicture picture;
    ASSERT_TRUE(tools::texture::RasterizeSvg(svg, "badge.svg", &picture, &error)) << error;
    std::vector<tools::texture::SvgCell> cells;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(tools::texture::ListSvgCells(svg, "badge.svg", &cells, &width, &height, &error)) << error;
    const std::string cellLines = tools::texture::FormatCellLines(cells, width, height);

    tools::models::ModelDesc model;
    // The model text asks for its cells by file name. This reader answers for badge.cells with the
    // lines made from the picture above and refuses other names, so the model and the SVG are
    // checked against each other.
    auto readCells = [&](const std::string& file, std::string* text) {
        if (file != "badge.cells") return false;
        *text = cellLines;
        return true;
    };
    ASSERT_TRUE(tools::models::ParseModelText(Text("badge.txt"), &model, &error, readCells)) << error;
    std::vector<uint8_t> sab;
    EXPECT_TRUE(tools::models::WriteSab(model, &sab, nullptr, &error)) << error;
    // Has to be an ASSERT: the next line indexes the second atlas.
    ASSERT_EQ(model.atlases.size(), 2u) << "the dummy and the badge";
    EXPECT_EQ(model.atlases[1].cells.size(), 2u) << "the star and the glow, from the picture";
}

TEST(DocumentExamples, TheSoundRecipeSynthesises) {
    tools::sound::Sound sound;
    std::string error;
    ASSERT_TRUE(tools::sound::Synthesize(Text("chime.txt"), &sound, &error)) << error;
    EXPECT_EQ(sound.channels, 2);
    EXPECT_FALSE(sound.samples.empty());
}

}  // namespace
