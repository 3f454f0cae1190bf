// The installation's settings (volumes, full screen, wide-screen fitting, custom cursor), kept in
// "Settings.dat" in the per-user folder.
#pragma once

#include "engine/IniFile.h"
#include "engine/pyx.h"

#include <cstdint>
#include <string>

class CSettings {
public:
    CSettings();

    // Full path of "Settings.dat": the per-user folder, or the folder set with SetFolder.
    void MakePath();
    // Puts "Settings.dat" in `folder` instead of the per-user folder (tests, portable runs).
    void SetFolder(const std::string& folder);

    int ReadInt(const char* section, const char* key, int def);
    void WriteInt(const char* section, const char* key, int value);

    void Load();
    // Written through a temporary file and a rename; keys the game does not know are kept.
    bool Save();
    void LoadAndApply();

    void SetVideoMode(int width, int height, bool fullscreen, bool widescreen);
    void SetVolumes(int sound, int music);
    void SetCustomCursor(bool on);

    // Alt+Enter and the caption double click (a window maximise); true when consumed.
    bool OnInputEvent(const pyxInputEvent& ev);
    // Once per frame: re-applies the video mode when it changed.
    void ApplyIfChanged();

    std::string path;
    int SoundVol = 99;
    int MusicVol = 62;
    int VideoModeW = 1024;
    int VideoModeH = 768;
    uint8_t Fullscreen = 1;
    uint8_t Widescreen = 1;
    uint8_t CustomCursor = 1;
    uint8_t dirty = 0;

private:
    void PublishValues();   // g_SettingsValues for the framework

    std::string m_folder;   // override of the per-user folder, ends with '/'
    IniFile m_ini;
};

// True when the engine runs full screen.
bool IsFullscreen();
// Lets the device drop its cached uploads (they are made again on use).
void DiscardManagedResources();

extern CSettings* g_pSettings;
