// The programs as a newcomer meets them: help, versions, usage errors and
// their statuses, the start-up failures, content check over damaged
// archives, sound render against exact interpolation, and the debug trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sound_data.h"
#include "platform/sound/buffer.h"
#include "platform/sound/ogg_decoder.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tests/integration/tool_root.h"
#include "tools/content/archive_writer.h"
#include "tools/file_bytes.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/wav_writer.h"
#include "tools/white_texture.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the built programs from this folder as child processes through Shell, and judges
// them by exit status, the two captured streams and the files they write. Inputs are made by the
// test itself in a temporary folder, mostly with the fixtures and the tools' own writers, so each
// damaged byte is known. The sound tests also work out the expected samples themselves and compare
// the rendered WAV with them.
const std::string kBin = itest::BinaryDir();

// The status stays -1 unless the command ended with an exit status of its own, so -1 never matches
// an expected 0, 1 or 2.
struct Result {
    int status = -1;
    std::string out, err;
};

// A shell command with its own streams caught apart.
Result Shell(const fixtures::TempDir& dir, const std::string& command) {
    // The names are fixed, so each call in the same folder overwrites the last one's streams. The
    // texts are read into the Result before the next call can do that.
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    // The redirections bind to the last command of the string only: in "cd X && tool" they catch
    // the tool's output, not that of cd.
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    Result r;
    // std::system gives a wait status, not an exit code, and WEXITSTATUS means something only
    // after WIFEXITED. A program killed by a signal shows up as -1, or as 128 plus the signal
    // number if the shell reports it (139 for signal 11); no test expects either.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    tools::ReadFileText(out, &r.out);
    tools::ReadFileText(err, &r.err);
    return r;
}

// Quoted, so a build path with spaces stays one word. Callers append their arguments with a
// leading space.
std::string Tool() { return "'" + kBin + "/korvane-tool'"; }

// The game's conventions, one row per (arguments, stream, what it says,
// status). `env` runs before the program; {DIR} is a fresh folder.
TEST(CommandLine, HelpVersionsAndUsageErrorsFollowTheConventions) {
    fixtures::TempDir dir;
    // "empty" lacks a content folder, which one run row must be refused for; "game" has one with
    // nothing in it, enough for the windowed run in the last row to start and end with 0.
    fs::create_directories(dir.File("empty"));
    fs::create_directories(dir.File("game/content"));
    // A copy of the game in a folder of its own: a failed start still writes
    // its settings beside the program.
    fs::copy_file(kBin + "/korvane", dir.File("game/korvane"));
    const std::string game = "'" + dir.File("game/korvane") + "'";
    // Unsetting the variables hides the display of the desktop the test may run on. It ends in a
    // space because a row can add an assignment such as SDL_VIDEODRIVER=x11, which env then sets
    // for the program after the removals.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    enum Stream { kOut, kErr };
    // A row checks one text, so a command with several things to say has several rows. The
    // statuses follow one scheme: 0 for help and success, 2 for arguments the program refuses (a
    // root folder without content among them), 1 for work that failed, such as an unreadable file
    // or no display.
    struct Case {
        std::string command;
        Stream stream;
        // Looked for anywhere in the stream. An empty text is found in any output, so such a row
        // tests only the status and the checks common to all rows.
        std::string says;
        int status;
    } cases[] = {
        {game + " --help", kOut, "usage: korvane", 0},
        {game + " --help", kOut, "korvane-tool", 0},
        {game + " --help", kOut, "save/", 0},
        {game + " --version", kOut, "korvane 0.", 0},
        {game + " --bogus", kErr, "unknown argument '--bogus'", 2},
        {game + " --bogus", kErr, "usage: korvane", 2},
        {noDisplay + game, kErr, "no display was found", 1},
        {noDisplay + "SDL_VIDEODRIVER=x11 " + game, kErr, "The window system could not be started", 1},
        {Tool() + " --help", kOut, "usage: korvane-tool COMMAND", 0},
        {Tool() + " -h", kOut, "usage: korvane-tool COMMAND", 0},
        {Tool() + " help", kOut, "  content check ARCHIVE.pac...", 0},
        {Tool() + " help pack", kOut, "usage: korvane-tool pack create", 0},
        {Tool() + " help nothing", kErr, "no command 'nothing'", 2},
        {Tool(), kErr, "usage: korvane-tool COMMAND", 2},
        {Tool() + " bogus", kErr, "no command 'bogus'", 2},
        {Tool() + " pack --help", kOut, "usage: korvane-tool pack", 0},
        {Tool() + " run --help", kOut, "--root DIR", 0},
        {Tool() + " pack", kErr, "usage: korvane-tool pack", 2},
        {Tool() + " pack create only.pac", kErr, "create needs OUT.pac DIR", 2},
        {Tool() + " pack shuffle x.pac", kErr, "no action 'shuffle'", 2},
        {Tool() + " font --help", kOut, "(1 to 256)", 0},
        {Tool() + " font DejaVuSans.ttf 0 out.font", kErr, "PIXELS must be a number from 1 to 256", 2},
        {Tool() + " font DejaVuSans.ttf 300 out.font", kErr, "from 1 to 256, not '300'", 2},
        {Tool() + " model dump /nonexistent", kErr, "cannot read /nonexistent: No such file or directory", 1},
        {Tool() + " model dump", kErr, "usage: korvane-tool model", 2},
        {Tool() + " content", kErr, "usage: korvane-tool content check", 2},
        {Tool() + " content check /nonexistent.pac", kOut, "/nonexistent.pac: cannot read it", 1},
        {Tool() + " sound render in.wav out.mp3", kErr, "render writes a .wav", 2},
        {Tool() + " sound render in.wav out.wav --volume 101", kErr, "--volume 0..100", 2},
        {Tool() + " run --root /nonexistent --frames 1", kErr, "there is no folder /nonexistent", 2},
        {Tool() + " run --root '" + dir.File("empty") + "' --frames 1", kErr, "there is no folder content/ in", 2},
        {Tool() + " run --bogus", kErr, "unknown option '--bogus'", 2},
        {Tool() + " run --no-draw --playfield 5:p.png", kErr, "--no-draw shows nothing", 2},
        {Tool() + " run --no-draw --window", kErr, "--no-draw shows nothing", 2},
        {Tool() + " run --stage-frames 0", kErr, "--stage-frames needs a positive number, not '0'", 2},
        {Tool() + " replay script", kErr, "usage: replay script IN.rep OUT.txt", 2},
        {Tool() + " replay script /nonexistent.rep out.txt", kErr, "/nonexistent.rep is not a whole replay", 1},
        // Without a sound card (or with one) no audio library talks.
        {"SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa " + Tool() + " run --window --frames 3 --root '" +
             dir.File("game") + "'",
         kErr, "", 0},
    };
    for (const Case& c : cases) {
        // Many rows share the same checks, so a failure needs the command beside it to tell which
        // row it was.
        SCOPED_TRACE(c.command);
        const Result r = Shell(dir, c.command);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::string& text = c.stream == kOut ? r.out : r.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << "stdout: " << r.out << "\nstderr: " << r.err;
        // The ALSA library writes messages with this prefix straight to stderr, past the program's
        // own reporting. It is checked on every row, though the last one is there to provoke it.
        EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
        // Help goes to stdout only, errors to stderr only.
        if (c.status == 0) {
            // The content check of a missing archive fits neither branch: it fails with 1, but its
            // finding is a result and belongs on stdout.
            EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
        } else if (c.stream == kErr) {
            EXPECT_EQ(r.out.find("usage:"), std::string::npos) << r.out;
        }
    }
}

// A script the run cannot play is named once, with what is wrong in it.
TEST(CommandLine, AnInputScriptTheRunRefusesIsNamedOnce) {
    fixtures::TempDir dir;
    // missing.txt is never created; the second case needs a path that cannot be opened.
    const std::string bad = dir.File("bad.txt"), missing = dir.File("missing.txt");
    std::ofstream(bad) << "0 Z\nfoo Z\n";
    const struct {
        std::string script;
        std::string err;
    } cases[] = {
        {bad, "run: " + bad + ": line 2: bad frame range 'foo'\n"},
        {missing, "run: cannot open '" + missing + "'\n"},
    };
    for (const auto& c : cases) {
        const Result r = Shell(dir, Tool() + " run --frames 1 --input '" + c.script + "'");
        EXPECT_EQ(r.status, 2);
        // The whole stream is compared, not searched: a second report of the same script, or any
        // extra line, fails here.
        EXPECT_EQ(r.err, c.err);
    }
}

// A WAV file of 100 silent frames. The data is sized from the same channels and bits as the format
// chunk, so the length is no second fault: 2 channels of 24 bits make 6 bytes a frame, 600 in all.
std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint16_t bits) {
    return fixtures::RiffFile({{"fmt ", fixtures::FmtChunkData(tag, channels, 44100, bits)},
                               {"data", std::vector<uint8_t>(size_t(channels) * bits / 8 * 100)}});
}

// Interleaved 16-bit samples, frames times channels of them. Adding c to the phase shifts each
// channel by one radian, so the channels differ and a swap or a mix of them would show. At 44,100
// Hz the wave repeats every 100 frames.
std::vector<int16_t> Tone(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> pcm;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            pcm.push_back(int16_t(9000 * std::sin(2 * M_PI * 441.0 * i / rate + c)));
    return pcm;
}

// One damaged entry for every reader of the game, and the entries the game
// cannot file: content check names each with its reason and fails; the
// good entries give no line.
TEST(CommandLine, ContentCheckNamesEveryRefusedEntryWithItsReason) {
    fixtures::TempDir dir;
    const auto mono = tools::sound::WriteOgg(1, 44100, Tone(1, 44100, 4410), 0.4f, 2);
    auto chain = tools::sound::WriteOgg(2, 44100, Tone(2, 44100, 4410));
    // Two whole Ogg streams back to back make a valid chained file. Only the change from two
    // channels to one between its links is wrong, and that is what the check must report.
    chain.insert(chain.end(), mono.begin(), mono.end());
    // Used whole for the good entry and without its last byte for odd.tsv, where the final UTF-16
    // character is cut in half.
    const auto text = fixtures::Utf16Tsv("NAME\tVALUE\nA\t1\n");
    // The order of the rows matters: entries whose name cannot be printed plainly are reported by
    // their index from 0, so a row added above "entry 16" and "entry 17" shifts both numbers.
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        // When set, it is the start of the report that must follow the archive's path; the rest of
        // the wording is left open where the text stops early.
        std::string line;  // empty: the entry is usable
    } cases[] = {
        {"fine.png", tools::WhiteTexturePng(), ""},
        {"fine.tsv", text, ""},
        {"se000.wav", tools::sound::WriteWav16(1, 22050, Tone(1, 22050, 500)), ""},
        {"bad.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "bad.png: image: bytes 0 to 7 are neither"},
        {"cut.dds", {'D', 'D', 'S', ' ', 124, 0, 0, 0}, "cut.dds: dds: 8 bytes, shorter than the 128-byte header"},
        {"odd.tsv", std::vector<uint8_t>(text.begin(), text.end() - 1), "odd.tsv: tsv: "},
        {"utf8.tsv",
         {'N', 'A', 'M', 'E', '\t', 'V', 'A', 'L', 'U', 'E', '\n', 'A', 'B', '\t', '1', '\n'},
         "utf8.tsv: tsv: no row holds a name, a tab and a value"},
        {"broken.font", {1, 2, 3, 4}, "broken.font: font: 4 bytes, shorter than its 16-byte header"},
        {"broken.sab", std::vector<uint8_t>(64, 0), "broken.sab: sab: atlas count is 0"},
        {"broken.bstg", {'B', 'S', 'T', 'G'}, "broken.bstg: bstg: "},
        {"se010.wav", Wav(1, 2, 24), "se010.wav: wav: 24-bit samples: the game plays 8- or 16-bit PCM"},
        {"se011.wav", Wav(0xFFFE, 2, 16), "se011.wav: wav: format tag 0xFFFE (extensible)"},
        {"se012.wav", Wav(3, 2, 32), "se012.wav: wav: format tag 0x0003 (float)"},
        {"noise.wav", tools::sound::WriteWav16(1, 22050, Tone(1, 22050, 50)),
         "noise.wav: wav: the name gives no effect"},
        {"surround_.ogg", tools::sound::WriteOgg(3, 44100, Tone(3, 44100, 4410)),
         "surround_.ogg: ogg: 3 channels: the game plays mono or stereo"},
        {"chain.ogg", chain, "chain.ogg: ogg: link 1 has 1 channels at 44100 Hz, link 0 has 2"},
        {"bad\x01.png", {'x'}, "entry 16 \"bad\\x01.png\": image: "},
        {"", {'x'}, "entry 17 (no name): no file name"},
        {"dir/fine.png", tools::WhiteTexturePng(), "dir/fine.png: the game files it under the name of fine.png"},
    };
    tools::ArchiveWriter writer;
    size_t refused = 0;
    for (const Case& c : cases) {
        writer.Add(c.name, c.bytes);
        refused += !c.line.empty();
    }
    // This entry stands outside the table because its fault is not in its own bytes: it is made by
    // damaging the finished archive. A run of 3000 equal bytes gives the packer something to pack.
    writer.Add("packed.bin", std::vector<uint8_t>(3000, 'p'), tools::ArchiveWriter::Packing::kPacked);
    auto archive = writer.Build();
    // Must happen between Build and the write to disk. It is an ASSERT because an undamaged
    // archive would make the later expectations meaningless.
    ASSERT_TRUE(fixtures::DamageFirstPackedBlock(&archive));
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("damaged.pac"), archive));

    const Result r = Shell(dir, Tool() + " content check '" + dir.File("damaged.pac") + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    // Joined directly to an entry's name in the searches below, so the report on dir/fine.png is
    // not taken for one on fine.png.
    const std::string prefix = dir.File("damaged.pac") + ": ";
    for (const Case& c : cases) {
        const std::string name = c.name.empty() ? "(no name)" : c.name;
        if (c.line.empty()) {
            EXPECT_EQ(r.out.find(prefix + name + ":"), std::string::npos) << name << " is usable\n" << r.out;
        } else {
            EXPECT_NE(r.out.find(prefix + c.line), std::string::npos) << c.line << "\n" << r.out;
        }
    }
    EXPECT_NE(r.out.find(prefix + "packed.bin: pac: the packed entry could not be unpacked"), std::string::npos)
        << r.out;
    // One is added to both counts for packed.bin. The table has 19 rows of which 3 are usable, so
    // the line reads 20 entries, 17 the game cannot use.
    EXPECT_NE(r.out.find(prefix + std::to_string(std::size(cases) + 1) + " entries, " + std::to_string(refused + 1) +
                         " the game cannot use"),
              std::string::npos)
        << r.out;

    // What the build makes passes, every archive of it.
    std::string all;
    for (const auto& e : fs::directory_iterator(kBin + "/content"))
        if (e.path().extension() == ".pac") all += " '" + e.path().string() + "'";
    // All archives go into one command, so a single status of 0 speaks for each of them.
    const Result built = Shell(dir, Tool() + " content check" + all);
    EXPECT_EQ(built.status, 0) << built.out << built.err;
    EXPECT_EQ(built.out.find("cannot use"), std::string::npos) << built.out;
}

// A parameter file's cell outside its row's range, or not a number, fails
// the check naming the file, the row and the value; a row in range passes.
TEST(CommandLine, ContentCheckRefusesParameterCellsTheGameDoesNotTake) {
    fixtures::TempDir dir;
    tools::ArchiveWriter writer;
    // Two cells here lie outside their ranges; the gem count is in range and must not be
    // mentioned.
    writer.Add("params.tsv", fixtures::Utf16Tsv("NAME\tVALUE\nPARAM_MAX_ENEMY_COUNT\t0\n"
                                                "PARAM_STAGE_END_WAIT_FRAMES\t524287\nPARAM_MAX_GEM_COUNT\t512\n"));
    // "nan" is a case of its own because common number parsers accept the word, yet it lies in no
    // range. The expected text stops after the value, so the reason given is left open.
    writer.Add("mode.default.tsv", fixtures::Utf16Tsv("NAME\tVALUE\nGPARAM_LIFE_COUNT\tnan\nGPARAM_CREDITS\t3\n"));
    writer.Add("mode.ranker.tsv", fixtures::Utf16Tsv("NAME\tVALUE\nGPARAM_LAST_STAGE\tlast\n"));
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("static.pac"), writer.Build()));
    // Running inside the folder lets the report lines start with the bare "static.pac". Shell's
    // redirections open after the cd, so dir.File has to give absolute paths for the output to be
    // found again.
    const Result r = Shell(dir, "cd '" + dir.Path() + "' && " + Tool() + " content check static.pac");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // The second number of the last line counts refused cells, not files: two in params.tsv and
    // one in each mode file make 4, more than the 3 entries.
    for (const char* line : {
             "static.pac: params.tsv: PARAM_MAX_ENEMY_COUNT '0' lies outside 1024 to 65536; the game does not take it",
             "static.pac: params.tsv: PARAM_STAGE_END_WAIT_FRAMES '524287' lies outside 0 to 3600",
             "static.pac: mode.default.tsv: GPARAM_LIFE_COUNT 'nan' ",
             "static.pac: mode.ranker.tsv: GPARAM_LAST_STAGE 'last' is not a number",
             "static.pac: 3 entries, 4 the game cannot use",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("PARAM_MAX_GEM_COUNT"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("GPARAM_CREDITS"), std::string::npos) << r.out;
}

// 44,100 Hz stereo frames of a WAV file the tool wrote.
std::vector<int16_t> ReadRender(const std::string& path) {
    // The ASSERT macros work only in functions that return void, so this one uses EXPECT and goes
    // on after a failure. Callers therefore ASSERT the size of the result before they index into
    // it.
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(tools::ReadFileBytes(path, &bytes));
    qor::audio::WaveData wav;
    EXPECT_TRUE(wav.Load(fixtures::ToBinData(bytes)));
    EXPECT_EQ(wav.GetSamplesPerSec(), 44100u);
    EXPECT_EQ(wav.GetChannels(), 2u);
    EXPECT_EQ(wav.GetBitsPerSample(), 16u);
    // The data size is in bytes and a sample takes two, so this counts samples; left and right
    // alternate, and frame i is found at 2 * i and 2 * i + 1.
    std::vector<int16_t> pcm(wav.GetDataSize() / 2);
    uint32_t got = 0;
    wav.Read(pcm.data(), uint32_t(pcm.size() * 2), &got);
    return pcm;
}

// A steep-edged effect at 11,025 Hz, played as the game plays it at full
// volume: what comes out is exact linear interpolation between its frames at
// the category's gain, with no click anywhere.
TEST(CommandLine, SoundRenderOfSteepEdgesMatchesLinearInterpolation) {
    fixtures::TempDir dir;
    std::vector<int16_t> pcm;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same samples in
    // every run.
    uint32_t seed = 7;
    // Odd samples fall between 30768 and 32767, even ones between -32768 and -30769, so the casts
    // never overflow. The difference of two neighbours, however, does not fit in 16 bits, and
    // interpolation done in 16 bits would wrap into a loud click.
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Full-range steps, now and then one of another size.
        pcm.push_back(i % 2 ? int16_t(32767 - int((seed >> 20) % 2000)) : int16_t(-32768 + int((seed >> 12) % 2000)));
    }
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("edges.wav"), tools::sound::WriteWav16(1, 11025, pcm)));
    const Result r = Shell(dir, Tool() + " sound render '" + dir.File("edges.wav") + "' '" + dir.File("out.wav") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int16_t> out = ReadRender(dir.File("out.wav"));
    // Volume 100 is a factor of 0.75: -2.49 dB through the decibel table.
    const double gain = std::lround(platform::sound::VolumeToGain(-249) * 65536.0f) / 65536.0;
    const size_t frames = pcm.size() * 4;  // 11,025 Hz to 44,100 Hz
    // The 2000 source frames become 8000 output frames, or 16000 samples. The render may be
    // longer, but a shorter one would be read past its end below.
    ASSERT_GE(out.size(), frames * 2);
    // The last source frame has no right neighbour to interpolate towards, so its four output
    // frames are left out: the last i is 7995, which uses pcm[1998] and pcm[1999].
    for (size_t i = 0; i + 4 < frames; ++i) {
        const size_t k = i / 4;
        // For i = 6, k is 1 and the fraction 2/4, so the value lies halfway between pcm[1] and
        // pcm[2]. The subtraction is done in int, where the full step fits.
        const double want = (pcm[k] + (pcm[k + 1] - pcm[k]) * double(i % 4) / 4.0) * gain;
        // Neighbouring output frames differ by more than 11,000 here, so a tolerance of 3 forgives
        // rounding but not a shift by even one frame.
        ASSERT_NEAR(out[2 * i], want, 3.0) << "frame " << i;
        ASSERT_NEAR(out[2 * i + 1], want, 3.0) << "frame " << i;
    }
    // Panned hard left, the right channel is silent.
    const Result left = Shell(dir, Tool() + " sound render '" + dir.File("edges.wav") + "' '" + dir.File("left.wav") +
                                       "' --pan -100 --volume 50");
    ASSERT_EQ(left.status, 0) << left.err;
    const std::vector<int16_t> panned = ReadRender(dir.File("left.wav"));
    ASSERT_GE(panned.size(), frames * 2);
    // Exactly 0 is required, without a tolerance: at the far left nothing may leak through,
    // whatever the volume.
    for (size_t i = 0; i + 4 < frames; ++i) ASSERT_EQ(panned[2 * i + 1], 0) << "frame " << i;
}

// Music renders through its stream, quarter after quarter: what comes out is
// the decoded piece at the category's gain, then nothing.
TEST(CommandLine, SoundRenderOfMusicIsTheDecodedPieceAtTheCategoryGain) {
    fixtures::TempDir dir;
    const auto ogg = tools::sound::WriteOgg(2, 44100, Tone(2, 44100, 44100 * 3));
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("piece.ogg"), ogg));
    const Result r = Shell(dir, Tool() + " sound render '" + dir.File("piece.ogg") + "' '" + dir.File("out.wav") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int16_t> out = ReadRender(dir.File("out.wav"));
    // Vorbis is lossy, so the tone that went into the encoder is not what comes out. The reference
    // is the same Ogg data decoded here directly.
    platform::sound::OggDecoder decoder;
    ASSERT_TRUE(decoder.Open(ogg.data(), ogg.size()));
    std::vector<int16_t> pcm(44100 * 3 * 2);
    // A single Read has to deliver all three seconds, 264,600 samples or 529,200 bytes; a short
    // count would leave zeros in the reference.
    ASSERT_EQ(decoder.Read(pcm.data(), uint32_t(pcm.size() * 2)), pcm.size() * 2);
    const double gain = std::lround(platform::sound::VolumeToGain(-249) * 65536.0f) / 65536.0;
    ASSERT_GE(out.size(), pcm.size());
    // The piece is already 44,100 Hz stereo, so samples correspond one to one and only the
    // rounding of the gain is allowed for. A quarter lost, repeated or out of order would break
    // the match from there on.
    for (size_t i = 0; i < pcm.size(); ++i) ASSERT_NEAR(out[i], pcm[i] * gain, 1.0) << "sample " << i;
    // Old music left in the stream's buffer and played again after the end would show up here as a
    // sample other than 0.
    for (size_t i = pcm.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
}

// In debug mode the game says, one line each, what it refused and that it
// runs without sound; the game itself goes on.
TEST(CommandLine, DebugModeTracesRefusedEntriesAndASilentStart) {
    fixtures::TempDir dir;
    fs::create_directories(dir.File("root/content"));
    const std::string unpacked = dir.File("static");
    ASSERT_EQ(Shell(dir, Tool() + " pack extract '" + kBin + "/content/static.pac' '" + unpacked + "'").status, 0);
    // An empty file is enough: its presence in the archive turns the debug trace on. It has to be
    // there before the folder is packed again.
    std::ofstream(dir.File("static/__debug.txt")).close();
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("static/broken.png"), std::vector<uint8_t>{'n', 'o', 'p', 'e'}));
    ASSERT_EQ(
        Shell(dir, Tool() + " pack create '" + dir.File("root/content/static.pac") + "' '" + unpacked + "'").status, 0);
    // The audio driver's name is one SDL does not have, so opening the sound output fails on any
    // machine, with or without a sound card.
    const Result r = Shell(dir, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nothing-here " + Tool() +
                                    " run --window --frames 5 --root '" + dir.File("root") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // The second text stops at the bracket, since the reason that follows comes from the system
    // and may differ.
    const std::vector<std::string> lines = {"content: broken.png: image: bytes 0 to 7 are neither",
                                            "sound: no audio output ("};
    for (const std::string& line : lines) {
        const size_t at = r.err.find(line);
        EXPECT_NE(at, std::string::npos) << r.err;
        // The search resumes one character after the first hit to find a repeat. If there was no
        // hit, npos + 1 wraps to 0 and the search comes up empty again, so the failure is reported
        // only once, above.
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "once: " << r.err;
    }
    // Without debug content, nothing is said.
    fs::copy_file(kBin + "/content/static.pac", dir.File("root/content/static.pac"),
                  fs::copy_options::overwrite_existing);
    // The same missing audio driver as before, now with the archive as built, which replaces the
    // debug one. Sound still fails to start, so the empty stderr shows that the debug file decides
    // whether it is mentioned.
    const Result quiet = Shell(dir, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nothing-here " + Tool() +
                                        " run --window --frames 5 --root '" + dir.File("root") + "'");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
