/*
 * Keeps the player's sound, video and cursor choices in step between an ini file, the engine and
 * g_SettingsValues. Volume and cursor changes are passed on at once, while a video mode change
 * only sets dirty and waits for ApplyIfChanged, which FrameFunc calls near the end of each frame.
 * MakePath has to run before Load and Save: with an empty path, Load reads no file and Save
 * returns false.
 */
#include "app/CSettings.h"

#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CCursor.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/sound/CSoundManager.h"

CSettings* g_pSettings = nullptr;

namespace {

const int kLogicalWidth = 1024;
const int kLogicalHeight = 768;
const int kKeyEnter = 13;

// Keeps a volume read from the file within 0 to 100: -5 becomes 0 and 130 becomes 100.
int ClampPercent(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

}  // namespace

CSettings::CSettings() {}

void CSettings::SetFolder(const std::string& folder) {
    m_folder = folder;
    // MakePath joins folder and file name directly, so "saves" is kept as "saves/". An empty
    // folder stays empty, which selects the per-user folder.
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

void CSettings::MakePath() {
    // UserDataFolder makes the folder and falls back to the program folder.
    const std::string folder = m_folder.empty() ? plat::UserDataFolder() : m_folder;
    path = folder + "Settings.dat";
}

int CSettings::ReadInt(const char* section, const char* key, int def) { return m_ini.GetInt(section, key, def); }

void CSettings::WriteInt(const char* section, const char* key, int value) { m_ini.SetInt(section, key, value); }

void CSettings::Load() {
    // Starting from an empty IniFile keeps values of an earlier Load from standing in for missing
    // keys.
    m_ini = IniFile();
    if (!path.empty()) m_ini.Load(path);
    SoundVol = ClampPercent(ReadInt("Audio", "SoundVol", 99));
    MusicVol = ClampPercent(ReadInt("Audio", "MusicVol", 62));
    // The size is not read back from the file: each load starts at 1024x768.
    VideoModeW = kLogicalWidth;
    VideoModeH = kLogicalHeight;
    Fullscreen = ReadInt("Graphics", "Fullscreen", 1) != 0;
    Widescreen = ReadInt("Graphics", "Widescreen", 1) != 0;
    CustomCursor = ReadInt("Graphics", "CustomCursor", 1) != 0;
    PublishValues();
}

bool CSettings::Save() {
    if (path.empty()) return false;
    // Start from the file as it is now, so that keys written by anyone else survive.
    IniFile current;
    // If the file cannot be loaded, the keys already held in m_ini are written instead.
    if (current.Load(path)) m_ini = current;
    WriteInt("Audio", "SoundVol", SoundVol);
    WriteInt("Audio", "MusicVol", MusicVol);
    WriteInt("Graphics", "VideoModeW", VideoModeW);
    WriteInt("Graphics", "VideoModeH", VideoModeH);
    WriteInt("Graphics", "Fullscreen", Fullscreen ? 1 : 0);
    WriteInt("Graphics", "Widescreen", Widescreen ? 1 : 0);
    WriteInt("Graphics", "CustomCursor", CustomCursor ? 1 : 0);
    return m_ini.Save(path);
}

void CSettings::LoadAndApply() {
    MakePath();
    Load();
    if (!g_pPyx) return;
    // The engine's flag is the inverse of ours. RunGame calls this before System_Initiate, so no
    // device reset is needed here.
    g_pPyx->System_SetStateBool(PYX_WINDOWED, !Fullscreen);
    g_pPyx->System_SetStateBool(PYX_WIDESCREEN, Widescreen != 0);
    g_pPyx->System_SetStateInt(PYX_SCREENWIDTH, VideoModeW);
    g_pPyx->System_SetStateInt(PYX_SCREENHEIGHT, VideoModeH);
    g_pPyx->System_SetStateInt(PYX_SCREENBPP, 32);
}

void CSettings::SetVideoMode(int width, int height, bool fullscreen, bool widescreen) {
    VideoModeW = width;
    VideoModeH = height;
    Fullscreen = fullscreen;
    Widescreen = widescreen;
    // Several changes within one frame cost a single device reset.
    dirty = 1;
    PublishValues();
}

void CSettings::SetVolumes(int sound, int music) {
    SoundVol = sound;
    MusicVol = music;
    PublishValues();
    if (g_pSoundManager) g_pSoundManager->ApplySettingsVolumes();
}

void CSettings::SetCustomCursor(bool on) {
    CustomCursor = on;
    PublishValues();
    if (g_pCursor) g_pCursor->ApplyCursorSetting();
}

// Returning true makes FrameFunc skip the widget manager for this event.
bool CSettings::OnInputEvent(const pyxInputEvent& ev) {
    if (ev.type == PYX_INPUT_KEYDOWN && ev.key == kKeyEnter && (ev.flags & PYX_INP_ALT)) {
        if (Fullscreen && !g_CanWorkInWindowedMode) return true;   // no window allowed: swallow it
        Fullscreen = !Fullscreen;
    } else if (ev.type == PYX_INPUT_CAPTIONDBLCLICK) {
        // Unlike Alt+Enter this never toggles: a second double click leaves full screen on.
        Fullscreen = 1;
    } else {
        return false;
    }
    PublishValues();
    Save();
    dirty = 1;
    return true;
}

void CSettings::ApplyIfChanged() {
    if (!dirty) return;
    // Cleared before the work, so a mode request raised by the calls below is kept for the next
    // frame.
    dirty = 0;
    // SetVideoMode accepts a windowed request unchecked, so it is overruled here and published
    // again.
    if (!g_CanWorkInWindowedMode) Fullscreen = 1;
    PublishValues();
    if (g_pPyx) {
        g_pPyx->System_SetStateBool(PYX_WIDESCREEN, Widescreen != 0);
        g_pPyx->System_SetStateInt(PYX_SCREENWIDTH, VideoModeW);
        g_pPyx->System_SetStateInt(PYX_SCREENHEIGHT, VideoModeH);
        g_pPyx->System_SetStateBool(PYX_WINDOWED, !Fullscreen);
        g_pPyx->ResetDevice();
        DiscardManagedResources();
    }
    if (g_pResourceManager) g_pResourceManager->ApplyFontScale();
    if (g_pWidgetManager) g_pWidgetManager->OnResolutionChanged();
    if (g_pCursor) g_pCursor->Rescale();
}

// The framework sees a copy, so each method that changes one of these members must call this
// afterwards.
void CSettings::PublishValues() {
    g_SettingsValues.soundVolume = SoundVol;
    g_SettingsValues.musicVolume = MusicVol;
    g_SettingsValues.fullscreen = Fullscreen != 0;
    g_SettingsValues.widescreen = Widescreen != 0;
    g_SettingsValues.customCursor = CustomCursor != 0;
}

// Asks the engine, because Fullscreen already holds the new choice before ApplyIfChanged has
// carried it out.
bool IsFullscreen() { return g_pPyx && !g_pPyx->System_GetStateBool(PYX_WINDOWED); }

void DiscardManagedResources() {
    if (!g_pPyx) return;
    pyxDirectDevice* device = nullptr;
    void* vb = nullptr;
    // Only a successful begin is paired with Gfx_EndDirectAccess, even when device is null.
    if (!g_pPyx->Gfx_BeginDirectAccess(&device, &vb)) return;
    if (device) device->EvictManagedResources();
    g_pPyx->Gfx_EndDirectAccess();
}
