#pragma once
#include <string>
#include <vector>

#include "engine/input/key_config.h"

// The user's settings: read from save/KRV.ini at start, written back at
// shutdown, changed in memory in between.
class AppSettings {
public:
    enum ScreenMode : int { kWindowMode = 0, kFullScreen = 1, kDebugMode = 2 };
    enum Rotation : int { kNormal = 0, kClockwise = 1, kCounterClockwise = 2 };

    // Ranges the reader holds values to, so a damaged or hand-edited file
    // cannot break window creation or index outside a table.
    static constexpr int kMinScale = 50, kMaxScale = 200;
    static constexpr int kMinFullScreenWidth = 320, kMaxFullScreenWidth = 16384;
    static constexpr int kMinFullScreenHeight = 240, kMaxFullScreenHeight = 16384;
    static constexpr int kMaxVolume = 100;

    AppSettings();

    // "save/KRV.ini" in the working directory, the program's folder, as the
    // rankings are: when that folder is gone the file is not found and the
    // save fails, rather than landing somewhere else.
    static std::string GetFilePath();
    bool Load();  // always true
    void Save();  // a failure is said on stderr
    // Reads the file over the record and remembers what it held; a file that
    // cannot be read whole is said on stderr.
    bool Load(const std::string& path);
    // Writes into the file as it is now the keys this record changed since
    // Load (every key without a Load), and the keys the file lacks; nothing
    // when there is nothing to write, so a second game in the same folder
    // keeps what it saved. A file that could not be read whole is kept
    // beside the new one first, as KRV.ini.damaged.
    bool Save(const std::string& path) const;
    // The file's text as Save would write it over `existing` (empty: a new file).
    std::string Serialize(const std::string& existing = std::string()) const;
    void Parse(const std::string& text);

    static int ScreenModeFromName(const std::string& name);
    static int RotationFromName(const std::string& name);
    static const char* ScreenModeName(int mode);
    static const char* RotationName(int rotation);

    // The user name as stored: the low byte of each unit up to the first 0.
    std::string GetUserNameBytes() const;
    void SetUserNameBytes(const std::string& bytes);

    char16_t userName[16];
    int screenMode;
    int windowX;
    int windowY;
    int windowScale;
    int windowRotation;
    int fullScreenScale;
    int fullScreenRotation;
    int fullScreenWidth;
    int fullScreenHeight;
    int bgmVolume;
    int seVolume;
    qor::input::KeyConfig keyConfig[4];
    // Training choices of this run; never stored.
    int trainingMode;
    int trainingStartStage;
    int trainingPlayerType;
    int trainingBombMode;
    int trainingLives;
    int trainingBombStock;
    int trainingCounter;

private:
    struct Value {
        const char* section;
        const char* key;
        std::string text;
    };
    // Every stored key with its text, in the order of the file.
    std::vector<Value> Values() const;

    // The texts of Values() right after Load; empty without a Load.
    std::vector<std::string> loaded_;
};
