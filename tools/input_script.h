#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/input/scripted_input.h"

namespace tools {

// Input scripts: plain text that says, frame by frame, which keys and pad
// buttons are held (docs/input-script.md). Parsing fills `out` and returns
// true, or returns false with "line N: ..." in `error`.
bool ParseInputScript(std::string_view text, platform::input::ScriptedInput* out, std::string* error);
// Reads and parses a script file; null with the reason in `error`.
std::shared_ptr<platform::input::ScriptedInput> LoadInputScript(const std::string& path, std::string* error);
// Makes every later input manager play `script` instead of reading the real
// devices. Call it before the game creates its input manager.
void InstallInputScript(std::shared_ptr<const platform::input::ScriptedInput> script);

}  // namespace tools
