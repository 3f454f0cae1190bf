/*
 * Defines the shared service pointers, null until something assigns them, and the settings with
 * their in-class defaults.
 */
#include "framework/Globals.h"

PYX* g_pPyx = nullptr;
CRenderList* g_pRenderList = nullptr;
CWidgetManager* g_pWidgetManager = nullptr;
CResourceManager* g_pResourceManager = nullptr;
CCursor* g_pCursor = nullptr;
CSoundManager* g_pSoundManager = nullptr;
GuiFlags* g_pGuiFlags = nullptr;
SettingsValues g_SettingsValues;
