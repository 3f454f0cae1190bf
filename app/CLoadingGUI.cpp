/*
 * Works through an XML list of resources a slice per frame, then waits for a click.
 * CLoadingGUI::Start opens the window with itself as command sink and adds a CLoadingScreenWidget,
 * whose Init parses the list. Update calls LoadNext until current runs out, OnAllLoaded then swaps
 * the bar for the prompt, and a click arms endTimer. When that runs down, command 1 goes out
 * through the widget's owner and OnCommand clears loading. The pointers current and ahead lead
 * into document, so they are valid only as long as that tree is.
 */
#include "app/CLoadingGUI.h"

#include "app/CSettings.h"
#include "framework/Globals.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const kWindowFile = "dialogs\\loading.txt";
const char* const kPictureSet = "graph\\loading\\loading.xml";
const char* const kList = "reslist.xml";

// QueryIntAttribute leaves val alone when the attribute is absent or not a number, so such an
// element counts one unit. The clamp keeps the sums inside an int: 4096 entries of 100000 units
// make 409,600,000.
int UnitsOf(const TiXmlElement* e) {
    int val = 1;
    e->QueryIntAttribute("val", &val);
    return std::clamp(val, -CLoadingScreenWidget::kMaxUnits, CLoadingScreenWidget::kMaxUnits);
}
}  // namespace

// ---- CLoadingScreenWidget ---------------------------------------------------------------------

CLoadingScreenWidget::CLoadingScreenWidget() { id = WIDGET_ID; }

CLoadingScreenWidget::~CLoadingScreenWidget() {
    // current points into document, so it is dropped before the tree it belongs to.
    current = nullptr;
    document.reset();
    delete set;
    set = nullptr;
}

bool CLoadingScreenWidget::Init() {
    if (g_pResourceManager) g_pResourceManager->LoadFonts();
    if (g_pSoundManager) {
        g_pSoundManager->ApplySettingsVolumes();
        g_pSoundManager->PlayMusic(MUSIC_GROUP_MENU, 1500);
    }
    id = WIDGET_ID;
    const int w = g_pSettings ? g_pSettings->VideoModeW : 1024;
    const int h = g_pSettings ? g_pSettings->VideoModeH : 768;
    SetRect(0, 0, w, h);

    set = new CPicturesSet(nullptr, 0);
    set->Load(kPictureSet);
    // The same call as in Update with a fraction of 0, so the bar starts out empty.
    set->SetElementSubRect(ELEMENT_BAR, 0, 0, 0, 1);
    set->Show(-1);

    char* text = CResourceManager::LoadTextResource(kList);
    SetList(text);
    free(text);
    return true;
}

void CLoadingScreenWidget::SetList(const char* text) {
    document.reset(new TiXmlDocument());
    current = nullptr;
    total = 1;
    progress = 0;
    entries = 0;
    if (text) {
        // A text that fails to parse is cleared away whole, so a half-read list is not loaded.
        // current is then null and the first Update goes straight to the prompt.
        if (!ParseXmlText(*document, text, kList)) document->Clear();
    }
    current = document->FirstChildElement();
    ahead = current;
    aheadCount = 0;
    if (const TiXmlElement* t = document->FirstChildElement("total")) total = UnitsOf(t);
    if (total <= 0) {
        // A total that cannot be divided by: the list's own units make the whole bar.
        int sum = 0, n = 0;
        // Stops at the same number of elements as LoadNext, so units that will be left out do not
        // count. With a total of 0 and three more elements without val, total becomes 3.
        for (const TiXmlElement* e = current; e && n < kMaxEntries; e = e->NextSiblingElement(), ++n)
            if (std::strcmp(e->Value(), "total") != 0) sum += UnitsOf(e);
        total = sum > 0 ? sum : 1;
    }
}

void CLoadingScreenWidget::LoadElement(const TiXmlElement* e) {
    if (!e || !g_pResourceManager) return;
    const char* kind = e->Value();
    // Comes before the file check because a texpack names its source in subdef and may have no
    // file attribute.
    if (std::strcmp(kind, "texpack") == 0) {
        if (const char* def = e->Attribute("subdef")) g_pResourceManager->LoadTexPack(def);
        return;
    }
    const char* file = e->Attribute("file");
    if (!file) return;
    if (std::strcmp(kind, "texture") == 0) g_pResourceManager->GetSprite(file, false);
    else if (std::strcmp(kind, "scn") == 0) g_pResourceManager->GetScene(file);
    else if (std::strcmp(kind, "bpsparam") == 0) g_pResourceManager->GetBpsParam(file);
    else if (std::strcmp(kind, "cpsparam") == 0) g_pResourceManager->GetCpsParam(file);
    else if (std::strcmp(kind, "psparam") == 0) g_pResourceManager->GetPsParam(file);
    else if (std::strcmp(kind, "bytes") == 0) g_pResourceManager->GetSoundData(file);
    else if (std::strcmp(kind, "sound") == 0) {
        if (g_pSoundManager) g_pSoundManager->GetSound(file);
    }
}

void CLoadingScreenWidget::OnLButtonDown(double, double) {
    // A click counts only once everything is loaded; another one before the timer runs out sets it
    // back to 0.1 s.
    if (done) endTimer = 0.1;
}

static double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double (*CLoadingScreenWidget::clock)() = SteadySeconds;

void CLoadingScreenWidget::PrefetchAhead() {
    // The first call looks at eight elements. LoadNext takes one off aheadCount for each element
    // loaded, so a later call looks at just one more, until the list ends.
    for (; ahead && aheadCount < kLookAhead; ahead = ahead->NextSiblingElement(), ++aheadCount) {
        const char* file = ahead->Attribute("file");
        if (file && g_pPyx && g_pResourceManager && std::strcmp(ahead->Value(), "texture") == 0 &&
            !g_pResourceManager->HasSprite(file))
            g_pPyx->Texture_Prefetch(file);
    }
}

// Needs a non-null current, which Update checks before each call.
void CLoadingScreenWidget::LoadNext() {
    PrefetchAhead();
    LoadElement(current);
    --aheadCount;
    if (std::strcmp(current->Value(), "total") != 0) {
        progress += UnitsOf(current);
        fraction = (double)progress / (double)total;
        // 3 units of a total of 4 give 0.75. The bounds are needed because val may be negative and
        // the units may add up to more than the list's own total.
        if (fraction < 0.0) fraction = 0.0;
        if (fraction > 1.0) fraction = 1.0;
    }
    current = current->NextSiblingElement();
    // Counts only when another element follows: a list of exactly 4096 loads whole without the
    // message, one of 4097 is cut after the 4096th.
    if (current && ++entries >= kMaxEntries) {
        std::fprintf(stderr, "%s: more than %d elements; the rest are left out\n", kList, kMaxEntries);
        current = nullptr;
    }
    // A list that was empty from the start does not come through here; for it the state is reset
    // in OnCommand.
    if (!current && g_pPyx) g_pPyx->System_SetStateBool(PYX_DONTSUSPEND, false);
}

void CLoadingScreenWidget::Update(float dt, bool) {
    if (!done) {
        if (!current) {
            fraction = 1.0;
            OnAllLoaded();
            endTimer = 0.0;
        } else {
            // Redrawing the screen after every element would cost more than the loading: load
            // for a share of the time a frame takes (measured, so it holds under vsync and under
            // the frame cap alike), always at least one element, and let the bar show how far
            // that got. The bar thus moves on every frame by the time spent.
            const double start = clock();
            // The first update has nothing to measure from, and a clock that has not moved gives
            // no period; framePeriod then keeps its value, 1/60 s at the start.
            if (lastUpdateAt >= 0.0 && start > lastUpdateAt) framePeriod = start - lastUpdateAt;
            lastUpdateAt = start;
            // At 60 frames a second this is 16.7 ms * 0.75 = 12.5 ms; after a frame of one second
            // it is 50 ms, not 750.
            const double budget = std::min(kMaxBudget, std::max(kMinBudget, framePeriod * kBudgetShare));
            do {
                LoadNext();
            } while (current && clock() - start < budget);
        }
        if (set) set->SetElementSubRect(ELEMENT_BAR, 0, fraction, 0, 1);
        if (!done) return;
    }
    if (endTimer > 0.0) {
        endTimer -= dt;
        if (endTimer <= 0.0) {
            // Disarmed before the command goes out, because the widget must not be touched after
            // it.
            endTimer = 0.0;
            // The command ends the screen; the window may be retired from inside it.
            if (owner) owner->SendCommand(WIDGET_ID, 1);
        }
    }
}

void CLoadingScreenWidget::OnAllLoaded() {
    // Set ahead of the test for the picture set, so a click can end the screen even without one.
    done = 1;
    if (g_pSoundManager) g_pSoundManager->ApplySettingsVolumes();
    if (!set) return;
    set->FadeOutElement(ELEMENT_LOADING, 0.5);
    set->FadeOutElement(ELEMENT_BAR, 0.5);
    set->StartElementBlink(ELEMENT_PROMPT, 1.0, 0.0, 1.0);
}

// ---- CLoadingGUI ------------------------------------------------------------------------------

bool CLoadingGUI::Start() {
    loading = 1;
    clickSound = g_pSoundManager ? g_pSoundManager->GetSound("mouse_click.ogg") : nullptr;
    if (g_pPyx) g_pPyx->System_SetStateBool(PYX_DONTSUSPEND, true);
    if (!g_pWidgetManager || !g_pWidgetManager->LoadMainWindow(kWindowFile, this, nullptr)) {
        // Nothing could ever end a screen without its window: go on to the game instead.
        loading = 0;
        if (g_pPyx) g_pPyx->System_SetStateBool(PYX_DONTSUSPEND, false);
        return false;
    }
    CLoadingScreenWidget* widget = new CLoadingScreenWidget();
    if (widget->Init()) g_pWidgetManager->GetMainWindow()->AddWidget(widget);
    else delete widget;
    return true;
}

void CLoadingGUI::OnCommand(int, int widgetId, int code, CWidgetWnd*) {
    if (widgetId != CLoadingScreenWidget::WIDGET_ID || code != 1) return;
    if (g_pPyx) g_pPyx->System_SetStateBool(PYX_DONTSUSPEND, false);
    loading = 0;
    if (clickSound) clickSound->Play(0, -1.0);
}
