#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/scripted_input.h"

namespace tools {

// What a script's frame numbers count: the game's polls from the first one
// on, or the stage frames played since the game began ("clock stage"), which
// stay the same however long the loading before a stage takes.
enum class ScriptClock { kPolls, kStageFrames };

// Input scripts: plain text that says, frame by frame, which keys and pad
// buttons are held (docs/input-script.md). Parsing fills `out` (and `clock`,
// when given) and returns true, or returns false with "line N: ..." in `error`.
bool ParseInputScript(std::string_view text, platform::input::ScriptedInput* out, std::string* error,
                      ScriptClock* clock = nullptr);
// Reads and parses a script file; null with the reason in `error`, which
// names the file.
std::shared_ptr<platform::input::ScriptedInput> LoadInputScript(const std::string& path, std::string* error,
                                                                ScriptClock* clock = nullptr);
// Makes every later input manager play `script` instead of reading the real
// devices. Call it before the game creates its input manager. With a
// `frameClock`, each poll reads the frame it gives (negative: nothing held).
void InstallInputScript(std::shared_ptr<const platform::input::ScriptedInput> script,
                        std::function<int()> frameClock = nullptr);

// A stage-clocked script that holds, on each stage frame, the keys the
// default key configuration turns into that frame's game byte (the byte a
// replay stores): frame i of `gameBytes` is script frame i.
std::string StageScriptFromGameBytes(const std::vector<uint8_t>& gameBytes);

}  // namespace tools
