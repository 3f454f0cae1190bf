// The logo screen: the extra logos found in the folder "logo" beside the program, in name order,
// then the maker's logo, each fading in and out over black. A click during a hold, or Escape
// after the first fade-in, ends it.
#pragma once

#include "framework/gui/CMessage.h"
#include "framework/gui/CWidget.h"

#include <cstdint>
#include <string>
#include <vector>

class CSprite;

class CLogoWidget : public CWidget {
public:
    enum { WIDGET_ID = 100 };
    enum State {
        STATE_LOGO_IN = 0,
        STATE_LOGO_HOLD = 1,
        STATE_LOGO_OUT = 2,
        STATE_MAKER_IN = 3,
        STATE_MAKER_HOLD = 4,
        STATE_MAKER_OUT = 5,
        STATE_FINISHED = 6,
    };

    struct LogoEntry {
        std::string file;            // "logo\" + the file's name
        CSprite* sprite = nullptr;   // from the resource cache, released with the widget
        static bool LessByName(const LogoEntry* a, const LogoEntry* b);
    };

    CLogoWidget();
    // Gives every picture back to the resource cache.
    ~CLogoWidget() override;

    void OnLButtonDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;

    // Every "*.png", then every "*.jpg" of the logo folder, sorted by name.
    void LoadLogoFolder();
    void AddLogoFiles(const char* pattern);
    // One quad over the rectangle: the sprite (or none) tinted with colour's RGB at the opacity.
    void DrawPicture(double l, double t, double r, double b, uint32_t colour, double opacity,
                     const CSprite* sprite) const;

    // Length in seconds of a state (0 for the finished state).
    static double StateLength(int state);

    double alpha = 0.0;   // how much of the current picture shows
    double clock = 0.0;   // seconds in the current state
    int state = STATE_LOGO_IN;
    int index = 0;        // current extra logo
    CSprite* makerLogo = nullptr;
    std::vector<LogoEntry*> logos;
    // The file-system folder searched for extra logos (ends with '/'); the program's "logo"
    // folder unless changed before LoadLogoFolder.
    std::string folder;
};

class CLogoGUI : public CGUICommandSink {
public:
    void Start();
    void OnCommand(int windowId, int widgetId, int code, CWidgetWnd* window) override;

    uint8_t running = 0;
};
