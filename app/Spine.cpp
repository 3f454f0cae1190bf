#include "app/Spine.h"

#include "app/CUpdater.h"
#include "app/CProfiles.h"
#include "app/CSettings.h"
#include "app/CGame.h"
#include "app/CWyvernApp.h"
#include "engine/CDataPack.h"
#include "engine/PyxGfx.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CCursor.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/sound/CSoundManager.h"

#include <cerrno>

#include <sys/stat.h>

namespace {
std::vector<std::string>* s_trace = nullptr;
void (*s_frameHook)(int) = nullptr;
int s_frame = 0;

void Step(const char* what) {
    if (s_trace) s_trace->push_back(what);
}

// A file no screen of the game can do without: when it cannot be had, nothing can be shown.
const char* const kEssentialFile = "fonts\\fonts.xml";

// Why the pack at `path` did not open, in words for the player.
std::string PackFailure(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "its data file data.bin is missing"
                                                   : "its data file data.bin cannot be read";
    if (!S_ISREG(st.st_mode)) return "its data file data.bin is not a file";
    if (st.st_size == 0) return "its data file data.bin is empty";
    plat::MappedFile file;
    if (!file.Open(path)) return "its data file data.bin cannot be read";
    CDataPack::Directory dir;
    std::string error;
    if (CDataPack::ReadDirectory(file.Data(), file.Size(), &dir, &error))
        return "its data file data.bin cannot be read";
    return "its data file data.bin is damaged (" + error + ")";
}
}  // namespace

bool OpenGameData(const char* packPath, std::string* reason) {
    if (!g_pDataPack) g_pDataPack = new CDataPack();
    const bool opened = packPath ? g_pDataPack->OpenFile(packPath) : g_pDataPack->Open();
    if (opened && g_pDataPack->GetDirectory().count(kEssentialFile)) return true;
    // Plain files beside the program do as well (the engine reads them when the pack lacks them).
    uint32_t size = 0;
    bool emptyPlainFile = false;
    if (void* data = g_pPyx ? g_pPyx->Resource_Load(kEssentialFile, &size) : nullptr) {
        g_pPyx->Resource_Free(data);
        if (size > 0) return true;
        emptyPlainFile = true;
    }
    std::string path;
    if (packPath) {
        path = packPath;
    } else if (g_pPyx) {
        const char* made = g_pPyx->Resource_MakePath("data.bin");
        path = made ? made : "data.bin";
    }
    // Each part names the file it is about: the pack, or the plain file that stands in for it.
    const std::string plain = std::string("its file ") + kEssentialFile + " is empty";
    std::string why;
    if (opened) why = emptyPlainFile ? plain : "its data file data.bin does not hold the game's files";
    else why = emptyPlainFile ? PackFailure(path) + ", and " + plain : PackFailure(path);
    if (reason) *reason = why;
    return false;
}

bool FrameFunc() {
    if (s_frameHook) s_frameHook(s_frame);
    ++s_frame;
    float dt = g_pPyx->Timer_GetDelta();
    pyxInputEvent ev;
    while (g_pPyx->Input_GetEvent(&ev)) {
        if (g_pSettings && g_pSettings->OnInputEvent(ev)) continue;
        if (g_pWidgetManager) g_pWidgetManager->OnInputEvent(ev);
    }
    if (g_pUpdater) g_pUpdater->Update(dt);
    if (g_pWidgetManager) g_pWidgetManager->Update(dt);
    if (g_pApp) g_pApp->Update(dt);
    if (g_pCursor) g_pCursor->Update(dt);
    if (g_pSoundManager) g_pSoundManager->Update(dt);
    if (g_pWidgetManager) {
        g_pWidgetManager->PurgeClosedModal();
        g_pWidgetManager->DeleteRetiredWindows();
        g_pWidgetManager->UpdateModalFades();
    }
    if (g_pSettings) g_pSettings->ApplyIfChanged();
    if (g_pProfiles) g_pProfiles->AddTotalTime(dt);
    return TakeQuitPost();   // the exit confirmation ends the loop
}

bool RenderFunc() {
    if (!g_pPyx->Gfx_BeginScene()) return false;   // device lost: draw nothing this frame
    g_pPyx->Gfx_Clear(0);
    if (g_pRenderList) g_pRenderList->RenderAll();
    if (g_pCursor) g_pCursor->Render();
    g_pPyx->Gfx_EndScene();
    return false;
}

bool FocusLostFunc() {
    plat::SetAudioFocus(false);   // no sound while another window has the focus
    return false;
}

bool FocusGainFunc() {
    plat::SetAudioFocus(true);
    if (g_pSoundManager) g_pSoundManager->RefreshMusicVolume();
    return false;
}

bool GfxRestoreFunc() { return true; }

// A device that must be set up again goes through the settings, which re-apply the video mode.
static void RequestVideoMode(int width, int height, bool fullScreen, bool wideScreen) {
    if (g_pSettings) g_pSettings->SetVideoMode(width, height, fullScreen, wideScreen);
}

// Deletes one global service object (when it exists) and clears its pointer.
template <class T>
static void Destroy(T*& object, const char* step) {
    if (!object) return;
    Step(step);
    delete object;
    object = nullptr;
}

static void ShutDown() {
    Step("clear callbacks");
    g_GfxVideoModeRequest = nullptr;
    g_pPyx->System_SetStateFunc(PYX_FRAMEFUNC, nullptr);
    g_pPyx->System_SetStateFunc(PYX_RENDERFUNC, nullptr);
    g_pPyx->System_SetStateFunc(PYX_GFXRESTOREFUNC, nullptr);
    if (g_pWidgetManager) g_pWidgetManager->CloseAll();
    Destroy(g_pWidgetManager, "destroy widget manager");
    Destroy(g_pCursor, "destroy cursor");
    if (g_pProfiles && g_pProfiles->GetProfileCount() > 0) g_pProfiles->Save();
    Destroy(g_pProfiles, "destroy profiles");
    Destroy(g_pSoundManager, "destroy sound manager");   // stops the music thread
    if (g_pApp && g_pUpdater) g_pUpdater->Remove(g_pApp->VolumeSetter());
    Destroy(g_pApp, "destroy app");
    Destroy(g_pRenderList, "destroy render list");
    Destroy(g_pUpdater, "destroy updater");
    Destroy(g_pResourceManager, "destroy resource cache");
    Destroy(g_pSettings, "destroy settings");
    // The data pack and the GUI flags live until the process ends in the game; a test run of
    // the spine frees them here so the next run starts clean.
    delete g_pDataPack;
    g_pDataPack = nullptr;
    delete g_pGuiFlags;
    g_pGuiFlags = nullptr;
    Step("engine shutdown");
    g_pPyx->System_Shutdown();
    g_pPyx->Release();
    g_pPyx = nullptr;
}

int RunGame(const SpineOptions& options) {
    s_trace = options.trace;
    s_frameHook = options.frameHook;
    s_frame = 0;

    Step("create engine");
    g_pPyx = options.factory(PYX_VERSION);
    if (!g_pPyx) {
        plat::MessageBox("Cannot initialize system", "Brightmoor");
        s_trace = nullptr;
        return 1;
    }
    g_pPyx->System_SetStateString(PYX_LOGFILE, "Brightmoor.log");

    // Windowed play is offered only where the desktop is larger than the logical screen.
    int dw = 0, dh = 0;
    if (plat::DesktopSize(&dw, &dh) && (dw <= 1024 || dh <= 768)) g_CanWorkInWindowedMode = 0;

    g_pPyx->System_SetStateString(PYX_TITLE, "Brightmoor");
    g_pPyx->System_SetStateBool(PYX_SHOWSPLASH, false);
    g_pPyx->System_SetStateBool(PYX_USESOUND, false);
    g_pPyx->System_SetStateBool(PYX_ZBUFFER, true);
    g_pPyx->System_SetStateBool(PYX_ZENABLE, false);
    g_pPyx->System_SetStateInt(PYX_FPS, PYX_FPS_VSYNC);

    Step("create settings");
    g_pSettings = new CSettings();
    if (options.settingsFolder) g_pSettings->SetFolder(options.settingsFolder);
    g_pSettings->LoadAndApply();
    g_pSettings->Save();   // rewritten at every start

    g_pPyx->System_SetStateBool(PYX_TEXTUREFILTER, false);

    Step("engine initiate");
    if (!g_pPyx->System_Initiate()) {
        plat::MessageBox("Cannot initialize system, please reinstall", "Ostrel");
        delete g_pSettings;
        g_pSettings = nullptr;
        g_pPyx->System_Shutdown();
        g_pPyx->Release();
        g_pPyx = nullptr;
        s_trace = nullptr;
        return 1;
    }
    GfxRestoreFunc();

    Step("create render list");
    g_pRenderList = new CRenderList();
    Step("create data pack");
    std::string dataFailure;
    if (!OpenGameData(options.dataPack, &dataFailure)) {
        g_pPyx->System_Log("Error: resource pack init failure: %s", dataFailure.c_str());
        const std::string text = "Brightmoor cannot start: " + dataFailure + ".\nPlease reinstall the game.";
        plat::MessageBox(text.c_str(), "Brightmoor");
        ShutDown();
        s_trace = nullptr;
        return 1;
    }
    g_pPyx->System_SetStateString(PYX_ICON, "graph\\icon.png");   // the icon lives in the data
    Step("create widget manager");
    g_pWidgetManager = new CWidgetManager();
    Step("create updater");
    g_pUpdater = new CUpdater();
    Step("create gui flags");
    g_pGuiFlags = new GuiFlags();
    Step("create resource cache");
    g_pResourceManager = new CResourceManager();
    Step("create profiles");
    g_pProfiles = new CProfiles();
    if (options.settingsFolder) g_pProfiles->SetFolder(options.settingsFolder);
    g_pProfiles->Load();
    Step("create cursor");
    g_pCursor = new CCursor();
    g_pCursor->Load();
    Step("create sound manager");
    g_pSoundManager = new CSoundManager();
    if (!g_pSoundManager->Init()) g_pPyx->System_Log("Error: sound init failure");

    g_GfxVideoModeRequest = RequestVideoMode;

    Step("install callbacks");
    g_pPyx->System_SetStateFunc(PYX_FRAMEFUNC, FrameFunc);
    g_pPyx->System_SetStateFunc(PYX_RENDERFUNC, RenderFunc);
    g_pPyx->System_SetStateFunc(PYX_GFXRESTOREFUNC, GfxRestoreFunc);
    g_pPyx->System_SetStateFunc(PYX_FOCUSLOSTFUNC, FocusLostFunc);
    g_pPyx->System_SetStateFunc(PYX_FOCUSGAINFUNC, FocusGainFunc);

    Step("create app");
    g_pApp = new CWyvernApp();
    g_pUpdater->Add(g_pApp->VolumeSetter());
    g_pApp->Logo().Start();

    if (options.runLoop) {
        Step("run loop");
        g_pPyx->System_Start();
    }

    ShutDown();
    s_trace = nullptr;
    return 0;
}
