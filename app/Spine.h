// The program's skeleton: start-up in a fixed order, the engine callbacks, shutdown in a fixed order.
#pragma once

#include "engine/pyx.h"

#include <string>
#include <vector>

// How the engine is made: pyxCreate in the game, a fake in tests.
typedef PYX* (*PyxFactory)(int version);

struct SpineOptions {
    PyxFactory factory = pyxCreate;
    bool runLoop = true;                    // false: start up and shut down without System_Start
    std::vector<std::string>* trace = nullptr;   // when set, every start-up and shutdown step is recorded
    // Called at the start of every frame with the frame's number (scripted end-to-end runs push
    // their input events from here); null in the game.
    void (*frameHook)(int frame) = nullptr;
    // Folder for the per-user files instead of the per-user folder (tests); null in the game.
    const char* settingsFolder = nullptr;
    // The data pack to open instead of "data.bin" in the program folder (tests); null in the game.
    const char* dataPack = nullptr;
};

// Opens the game's data (the pack, or plain files beside the program) and tells whether the game
// can run on it; when not, *reason says why in words for the player.
bool OpenGameData(const char* packPath, std::string* reason);

// Runs the whole program; returns the process exit status (0 = normal end).
int RunGame(const SpineOptions& options = SpineOptions());

bool FrameFunc();
bool RenderFunc();
bool FocusLostFunc();
bool FocusGainFunc();
bool GfxRestoreFunc();
