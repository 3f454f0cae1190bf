/*
 * Plays a timed sequence of full-screen pictures, each faded by a black quad drawn over it.
 * CLogoGUI::Start replaces the main window, makes itself its sink and adds a CLogoWidget holding
 * the sprites. Update moves the widget through its states by clock and sets alpha, which Render
 * turns into the strength of the black. A click during a hold or the end of the last fade sends
 * command 1, and OnCommand answers by clearing running.
 */
#include "app/CLogoGUI.h"

#include "app/CSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"
#include "framework/scene/QuadBuilder.h"

#include <algorithm>
#include <cstring>

namespace {
const char* const kMakerLogo = "graph\\logo\\maker_logo.png";
}

// ---- CLogoWidget ------------------------------------------------------------------------------

bool CLogoWidget::LogoEntry::LessByName(const LogoEntry* a, const LogoEntry* b) {
    // Compares bytes, so "10.png" comes before "2.png" and capitals before small letters. The
    // "logo\" prefix is common to all entries and does not affect the order.
    return std::strcmp(a->file.c_str(), b->file.c_str()) < 0;
}

CLogoWidget::CLogoWidget() {
    id = WIDGET_ID;
    if (g_pPyx) {
        const char* path = g_pPyx->Resource_MakePath("logo");
        // Without an engine or a path the folder stays empty; AddLogoFiles then finds nothing and
        // only the maker's logo is shown.
        if (path) folder = std::string(path) + "/";
    }
}

CLogoWidget::~CLogoWidget() {
    for (LogoEntry* e : logos) {
        // The sprites go back to the resource manager, while the entries themselves belong to this
        // widget and are deleted even when the manager is gone.
        if (g_pResourceManager && e->sprite) g_pResourceManager->ReleaseSprite(e->sprite);
        delete e;
    }
    logos.clear();
    if (g_pResourceManager && makerLogo) g_pResourceManager->ReleaseSprite(makerLogo);
    makerLogo = nullptr;
}

// An extra logo takes 1.0 + 0.9 + 1.0 = 2.9 s and the maker's logo 3.85 s, so two extra logos make
// about 9.65 s in all.
double CLogoWidget::StateLength(int s) {
    switch (s) {
        case STATE_LOGO_IN: return 1.0;
        case STATE_LOGO_HOLD: return 0.9;
        case STATE_LOGO_OUT: return 1.0;
        case STATE_MAKER_IN: return 1.75;
        case STATE_MAKER_HOLD: return 0.85;
        case STATE_MAKER_OUT: return 1.25;
        default: return 0.0;
    }
}

void CLogoWidget::LoadLogoFolder() {
    AddLogoFiles("*.png");
    AddLogoFiles("*.jpg");
    // The two searches leave every png ahead of every jpg; sorting merges them into one order by
    // name.
    std::sort(logos.begin(), logos.end(), LogoEntry::LessByName);
}

void CLogoWidget::AddLogoFiles(const char* pattern) {
    if (folder.empty() || !pattern || !g_pResourceManager) return;
    plat::FileSearch search;
    if (!search.Start(folder + pattern)) return;
    while (const char* found = search.Next(false)) {
        // File-system names are UTF-8; the game's names are 8-bit text.
        const std::string name = std::string("logo\\") + plat::Utf8ToCp1252(found);
        CSprite* sprite = g_pResourceManager->GetSprite(name.c_str(), false);
        // A picture that cannot be loaded gets no entry, so Render can use the sprite of each
        // entry without a test.
        if (!sprite) continue;
        LogoEntry* e = new LogoEntry;
        e->file = name;
        e->sprite = sprite;
        logos.push_back(e);
    }
    search.Close();
}

void CLogoWidget::OnLButtonDown(double, double) {
    if (state == STATE_LOGO_HOLD || state == STATE_MAKER_HOLD) SendCommand(1);
}

void CLogoWidget::Update(float dt, bool) {
    clock += dt;
    const double length = StateLength(state);
    switch (state) {
        case STATE_LOGO_IN:
        case STATE_MAKER_IN:
            if (clock >= length) {
                alpha = 1.0;
                ++state;
                clock = 0.0;
            } else {
                // After 0.25 s of a 1.0 s fade alpha is 0.25, and Render covers the picture with
                // black at 0.75.
                alpha = clock / length;
            }
            break;
        case STATE_LOGO_HOLD:
        case STATE_MAKER_HOLD:
            if (clock >= length) {
                ++state;
                clock = 0.0;
            }
            break;
        case STATE_LOGO_OUT:
        case STATE_MAKER_OUT:
            if (clock >= length) {
                ++state;
                alpha = 0.0;
                clock = 0.0;
                // Stepping on from STATE_LOGO_OUT lands here by the order of the enum. With two
                // logos, index 1 goes back to STATE_LOGO_IN, and index 2 lets the maker's logo
                // begin.
                if (state == STATE_MAKER_IN) {
                    ++index;
                    if (index < (int)logos.size()) state = STATE_LOGO_IN;
                } else if (state == STATE_FINISHED) {
                    // Sent once: the finished state has no case of its own in the switch, so later
                    // updates change nothing but the clock.
                    SendCommand(1);
                }
            } else {
                alpha = 1.0 - clock / length;
            }
            break;
        default:
            break;
    }
}

void CLogoWidget::Render() {
    // This takes in the finished state too, where alpha is 0 and the black quad hides the picture
    // completely.
    if (state >= STATE_MAKER_IN) {
        DrawPicture(0, 0, 1024, 768, 0xFFFFFF, 1.0, makerLogo);
    } else if (index >= 0 && index < (int)logos.size()) {
        DrawPicture(left, top, right, bottom, 0xFFFFFF, 1.0, logos[index]->sprite);
    }
    if (alpha < 1.0) DrawPicture(left, top, right, bottom, 0x000000, 1.0 - alpha, nullptr);
}

void CLogoWidget::DrawPicture(double l, double t, double r, double b, uint32_t colour,
                              double opacity, const CSprite* sprite) const {
    if (!g_pPyx) return;
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, so half-strength black becomes
    // 0x80000000.
    const uint32_t a = (uint32_t)(opacity * 255.0 + 0.5) & 0xFF;
    const uint32_t col = (a << 24) | (colour & 0xFFFFFF);
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (sprite) {
        u0 = sprite->tu0;
        v0 = sprite->tv0;
        u1 = sprite->tu1;
        v1 = sprite->tv1;
    }
    pyxQuad q = MakeRectQuad(l, t, r, b, sprite ? sprite->texture : 0, u0, v0, u1, v1, col, PYX_BLEND_DEFAULT);
    g_pPyx->Gfx_RenderQuad(&q);
}

// ---- CLogoGUI ---------------------------------------------------------------------------------

void CLogoGUI::Start() {
    if (!g_pWidgetManager) return;
    g_pWidgetManager->RetireMainWindow();
    CWidgetMainWnd* window = new CWidgetMainWnd();
    // Without its file the window is empty: the logo widget alone still draws the screen.
    window->LoadFromFile("dialogs\\logogui.txt");
    // Commands from the window reach OnCommand through this pointer; without it running would stay
    // 1.
    window->sink = this;
    g_pWidgetManager->SetMainWindow(window);
    running = 1;
    if (g_pPyx) g_pPyx->System_SetStateBool(PYX_DONTSUSPEND, true);

    CLogoWidget* logo = new CLogoWidget();
    const int w = g_pSettings ? g_pSettings->VideoModeW : 1024;
    const int h = g_pSettings ? g_pSettings->VideoModeH : 768;
    logo->SetRect(0, 0, w, h);
    if (g_pResourceManager) logo->makerLogo = g_pResourceManager->GetSprite(kMakerLogo, false);
    logo->LoadLogoFolder();
    // Must follow LoadLogoFolder. Starting at STATE_LOGO_IN with no logos would show 2.9 s of
    // plain black first.
    logo->state = logo->logos.empty() ? CLogoWidget::STATE_MAKER_IN : CLogoWidget::STATE_LOGO_IN;
    window->AddWidget(logo);
}

void CLogoGUI::OnCommand(int, int widgetId, int, CWidgetWnd* window) {
    if (widgetId != CLogoWidget::WIDGET_ID && widgetId != WIDGET_ID_ESCAPE) return;
    CWidget* w = window ? window->FindWidget(CLogoWidget::WIDGET_ID) : nullptr;
    CLogoWidget* logo = dynamic_cast<CLogoWidget*>(w);
    // Holds back Escape during the fade-in of any extra logo, not just the first; the widget's own
    // command does not come in that state. The maker's fade-in can be cut short. If the widget is
    // not found, the screen ends.
    if (logo && logo->state == CLogoWidget::STATE_LOGO_IN) return;
    running = 0;
}
