// The global service objects of the framework layer, made by the start-up spine (app/Spine.cpp).
#pragma once

#include "engine/pyx.h"

extern PYX* g_pPyx;

class CRenderList;
class CWidgetManager;
class CResourceManager;
class CCursor;
class CSoundManager;

extern CRenderList* g_pRenderList;
extern CWidgetManager* g_pWidgetManager;
extern CResourceManager* g_pResourceManager;
extern CCursor* g_pCursor;
extern CSoundManager* g_pSoundManager;

// Two GUI switches made at start-up, both on and never changed.
struct GuiFlags {
    bool crossFadeButtons = true;
    bool fadeModalWindows = true;
    bool unused = true;
};
extern GuiFlags* g_pGuiFlags;

// The settings values the framework reads. The settings object (app/) owns "Settings.dat" and
// keeps these up to date; the framework never includes app/.
struct SettingsValues {
    int soundVolume = 99;    // percent
    int musicVolume = 62;    // percent
    bool fullscreen = true;
    bool widescreen = true;
    bool customCursor = true;
};
extern SettingsValues g_SettingsValues;
