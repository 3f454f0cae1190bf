// The loading screen: loads what "reslist.xml" lists behind a progress bar, as many elements
// per frame as fit in the frame's time budget; then a prompt blinks and a click leads on to the
// game.
#pragma once

#include "framework/gui/CMessage.h"
#include "framework/gui/CWidget.h"

#include <cstdint>
#include <memory>

class CPicturesSet;
class CSoundEffect;
class TiXmlDocument;
class TiXmlElement;

class CLoadingScreenWidget : public CWidget {
public:
    enum { WIDGET_ID = 100 };
    // Elements of "graph\loading\loading.xml".
    enum { ELEMENT_LOADING = 20, ELEMENT_PROMPT = 21, ELEMENT_BAR = 22 };

    CLoadingScreenWidget();
    // Frees the parsed list and the loading picture set.
    ~CLoadingScreenWidget() override;

    // Fonts, volumes, menu music, the picture set and the list. Always true.
    bool Init();
    // Reads the list from text (a null text leaves the list empty).
    void SetList(const char* text);

    void OnLButtonDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override {}
    void OnAllLoaded();

    // Loads what one list element names (nothing for unknown names or a missing attribute).
    static void LoadElement(const TiXmlElement* element);
    // Loads the current element and moves the bar and the list on (step 2 of the update).
    void LoadNext();
    // Asks the engine for the pictures of the next kLookAhead elements ahead of their loads (it
    // decodes them on its workers meanwhile); each element is looked at once.
    void PrefetchAhead();

    // Seconds of a monotonic clock; tests replace it.
    static double (*clock)();
    // Share of the time between two frames that loading may take; the rest is the frame's own
    // drawing and waiting. Within kMinBudget .. kMaxBudget seconds.
    static constexpr double kBudgetShare = 0.75;
    static constexpr double kMinBudget = 0.005;
    static constexpr double kMaxBudget = 0.05;
    double lastUpdateAt = -1.0;   // clock at the previous update, -1 = none yet
    double framePeriod = 1.0 / 60.0;

    // What the list may hold: elements (the rest is left out with a line on stderr), and the
    // units one element counts for (more or less is taken as the bound), so that the sums stay
    // far inside an int. The game's list has about two hundred elements of one unit each.
    static constexpr int kMaxEntries = 4096;
    static constexpr int kMaxUnits = 100000;
    int entries = 0;   // elements of the list taken so far

    double endTimer = 0.0;   // seconds until the final command; 0 = not armed
    uint8_t done = 0;
    double fraction = 0.0;   // progress bar, 0..1
    int total = 1;
    int progress = 0;
    std::unique_ptr<TiXmlDocument> document;
    const TiXmlElement* current = nullptr;
    static constexpr int kLookAhead = 8;
    const TiXmlElement* ahead = nullptr;   // the first element not yet looked at
    int aheadCount = 0;                    // elements looked at from current on
    CPicturesSet* set = nullptr;
};

class CLoadingGUI : public CGUICommandSink {
public:
    // False when "dialogs\loading.txt" could not be read; the screen is then over at once.
    bool Start();
    void OnCommand(int windowId, int widgetId, int code, CWidgetWnd* window) override;

    uint8_t loading = 0;
    CSoundEffect* clickSound = nullptr;
};
