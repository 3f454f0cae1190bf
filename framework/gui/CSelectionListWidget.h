// A scrolling list of text rows with a selection marker and a thumb; one row per scroll,
// animated over 0.25 s.
#pragma once

#include "framework/gui/CWidget.h"

#include <cstdint>
#include <string>
#include <vector>

class CFont;
class CSprite;

class CSelectionListWidget : public CWidget {
public:
    static constexpr double SCROLL_TIME = 0.25;

    // Common attributes, "font", "btntex", "markertex", "btn_x", "btn_y1", "btn_y2", "btn_w",
    // "btn_h" (required), "halign", "marker_x1".."marker_y2", "step", "fontcolor".
    bool ReadAttributes(const TiXmlElement* element);

    void OnMouseWheel(int wheel) override;
    void OnLButtonDblClick(double x, double y) override;
    void OnLButtonDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    void OnLayout() override;

    // One row up (steps < 0) or down (steps > 0), whatever the size of steps.
    void Scroll(int steps);
    // Replaces the items; the view returns to the top.
    void SetItems(const std::vector<std::string>& items);
    bool Scrolling() const { return scrollDir != 0; }
    // The thumb's top y for the current state.
    double ThumbTop() const;

    int hAlign = 1;
    int thumbW = 0, thumbH = 0;
    int scaledThumbW = 0, scaledThumbH = 0;
    int thumbX = 0, thumbY1 = 0, thumbY2 = 0;
    int scaledThumbX = 0, scaledThumbY1 = 0, scaledThumbY2 = 0;
    int markerX1 = 0, markerX2 = 0, markerY1 = 0, markerY2 = 0;
    int scaledMarkerX1 = 0, scaledMarkerX2 = 0, scaledMarkerY1 = 0, scaledMarkerY2 = 0;
    int selected = 0;
    int first = 0;
    int visibleRows = 1;
    int step = 1;
    std::vector<std::string> items;
    double scrollTimer = 0;
    int scrollDir = 0;
    uint32_t colour = 0xFFFFFFFF;
    CFont* font = nullptr;
    CSprite* thumb = nullptr;
    CSprite* marker = nullptr;

private:
    void Pick(double x, double y, int code);
    double Fraction(int firstRow) const;
    void DrawRow(int item, double rowTop, uint32_t col);
};
