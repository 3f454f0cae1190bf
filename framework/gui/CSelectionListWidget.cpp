/*
 * Shows a window of rows onto the items, starting at index first, and scrolls it one row at a
 * time. Scroll only starts the movement and Update completes it by changing first, so until then
 * Render and ThumbTop blend between the old and new positions from scrollTimer. The top row slot
 * of the rectangle, and normally the bottom one, stays empty at rest and is used by rows sliding
 * in and out. Clicks and further scrolls are ignored while a scroll runs.
 */
#include "framework/gui/CSelectionListWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tinyxml.h>

bool CSelectionListWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    const char* fontName = e->Attribute("font");
    const char* thumbFile = e->Attribute("btntex");
    const char* markerFile = e->Attribute("markertex");
    if (!fontName || !thumbFile || !markerFile) return false;
    if (e->QueryIntAttribute("btn_x", &thumbX) != TIXML_SUCCESS ||
        e->QueryIntAttribute("btn_y1", &thumbY1) != TIXML_SUCCESS ||
        e->QueryIntAttribute("btn_y2", &thumbY2) != TIXML_SUCCESS ||
        e->QueryIntAttribute("btn_w", &thumbW) != TIXML_SUCCESS ||
        e->QueryIntAttribute("btn_h", &thumbH) != TIXML_SUCCESS)
        return false;
    if (!g_pResourceManager) return false;
    font = g_pResourceManager->FindFont(fontName);
    thumb = g_pResourceManager->GetSprite(thumbFile, false);
    marker = g_pResourceManager->GetSprite(markerFile, false);
    if (!font || !thumb || !marker) return false;
    hAlign = ParseHAlign(e->Attribute("halign"), 1);
    markerX1 = markerX2 = markerY1 = markerY2 = 0;
    e->QueryIntAttribute("marker_x1", &markerX1);
    e->QueryIntAttribute("marker_x2", &markerX2);
    e->QueryIntAttribute("marker_y1", &markerY1);
    e->QueryIntAttribute("marker_y2", &markerY2);
    // The font's line height is the default, and stays when "step" is absent.
    step = (int)font->GetLineHeight(1.0);
    e->QueryIntAttribute("step", &step);
    if (step < 1) {
        // Rows of no height would divide by zero in the layout and the hit test.
        fprintf(stderr, "widgets: list %d: row step %d, using 1\n", id, step);
        step = 1;
    }
    colour = ParseHexColour(e->Attribute("fontcolor"), 0xFFFFFFFF);
    return true;
}

// Also cancels a running scroll, whose target row may not exist in the new items. No command is
// sent, although the selection goes back to 0.
void CSelectionListWidget::SetItems(const std::vector<std::string>& newItems) {
    items = newItems;
    first = 0;
    selected = 0;
    scrollDir = 0;
    scrollTimer = 0;
}

void CSelectionListWidget::OnLayout() {
    double kx, ky;
    GetScreenScale(&kx, &ky);
    scaledThumbW = (int)std::trunc(thumbW * kx);
    scaledThumbH = (int)std::trunc(thumbH * ky);
    scaledThumbX = (int)std::trunc(thumbX * kx);
    scaledThumbY1 = (int)std::trunc(thumbY1 * ky);
    scaledThumbY2 = (int)std::trunc(thumbY2 * ky);
    scaledMarkerX1 = (int)std::trunc(markerX1 * kx);
    scaledMarkerX2 = (int)std::trunc(markerX2 * kx);
    scaledMarkerY1 = (int)std::trunc(markerY1 * ky);
    scaledMarkerY2 = (int)std::trunc(markerY2 * ky);
    // Two slots are kept free for the animation: a height of 200 with step 20 gives 10 slots and 8
    // visible rows. Fewer than three slots still give one row, so visibleRows is at least 1.
    const int rows = (int)std::trunc((bottom - top) / std::max(step, 1));
    visibleRows = rows < 3 ? 1 : rows - 2;
}

// Turns a point into a row and selects it. Slot 0 is the empty one at the top: with top 100 and
// step 20, y 145 falls in slot 2, which is item first + 1. Points in the empty slots or below the
// last item do nothing, while picking the selected row again still sends the command.
void CSelectionListWidget::Pick(double px, double py, int code) {
    if (Scrolling() || !Contains(px, py)) return;
    const int r = (int)std::trunc(py - top) / std::max(step, 1);
    if (r < 1 || r > visibleRows) return;
    const int item = first + r - 1;
    if (item < 0 || item >= (int)items.size()) return;
    selected = item;
    SendCommand(code);
}

void CSelectionListWidget::OnLButtonDown(double px, double py) { Pick(px, py, WIDGET_CMD_CLICK); }
void CSelectionListWidget::OnLButtonDblClick(double px, double py) { Pick(px, py, WIDGET_CMD_DBLCLICK); }
// The sign is turned round because a positive wheel value moves the view up, which Scroll expects
// as a negative step.
void CSelectionListWidget::OnMouseWheel(int wheel) { Scroll(-wheel); }

// Leaves first alone until Update ends the animation, but moves the selection at once if its row
// is about to leave the view. With first 3 and 5 visible rows, scrolling up takes selected from 7
// to 6; scrolling down takes it from 3 to 4. At either end of the items no animation starts.
void CSelectionListWidget::Scroll(int steps) {
    if (Scrolling()) return;
    const int count = (int)items.size();
    const int before = selected;
    if (steps < 0 && first > 0) {
        scrollDir = -1;
        scrollTimer = 0;
        if (selected == first + visibleRows - 1) --selected;
    } else if (steps > 0 && first + visibleRows < count) {
        scrollDir = 1;
        scrollTimer = 0;
        if (selected == first) ++selected;
    }
    // Keeps the index within the items, or at 0 when there are none. The click command is sent
    // only if the selection really moved.
    selected = std::clamp(selected, 0, std::max(count - 1, 0));
    if (selected != before) SendCommand(WIDGET_CMD_CLICK);
}

// An inactive window freezes the animation where it is. Clearing scrollDir is what lets clicks and
// scrolls through again.
void CSelectionListWidget::Update(float dt, bool active) {
    if (!active || !Scrolling()) return;
    scrollTimer += dt;
    if (scrollTimer >= SCROLL_TIME) {
        first += scrollDir;
        scrollDir = 0;
        scrollTimer = 0;
    }
}

// Maps a first row to 0..1 along the thumb's track: 12 items with 8 visible hide 4, so row 1 gives
// 0.25. When everything fits, the thumb rests in the middle, which also avoids dividing by zero.
double CSelectionListWidget::Fraction(int firstRow) const {
    const int hidden = (int)items.size() - visibleRows;
    if (hidden <= 0) return 0.5;
    return std::clamp((double)firstRow / hidden, 0.0, 1.0);
}

double CSelectionListWidget::ThumbTop() const {
    double f = Fraction(first);
    // Linear blend between the two rows' fractions. The factor 4 is 1 / SCROLL_TIME, here and in
    // Render, so the two must change together. Halfway (0.125 s) from 0.25 to 0.5 this gives
    // (0.03125 + 0.0625) * 4 = 0.375.
    if (Scrolling()) f = ((SCROLL_TIME - scrollTimer) * f + scrollTimer * Fraction(first + scrollDir)) * 4;
    return std::floor(scaledThumbY1 + (scaledThumbY2 - scaledThumbY1) * f);
}

void CSelectionListWidget::DrawRow(int item, double rowTop, uint32_t col) {
    // Render may ask for rows before the first item or past the last one; they are simply left
    // blank.
    if (item < 0 || item >= (int)items.size()) return;
    if (item == selected && marker)
        DrawGuiQuad(MakeGuiQuad(left + scaledMarkerX1, rowTop + scaledMarkerY1, right + scaledMarkerX2,
                                rowTop + step + scaledMarkerY2, marker->texture, marker->tu0, marker->tv0,
                                marker->tu1, marker->tv1, 0xFFFFFFFF));
    if (!font) return;
    const char* text = items[item].c_str();
    double s = 1.0;
    double px;
    if (hAlign == 0) {
        px = left;
    } else if (hAlign == 2) {
        px = right - font->GetTextWidth(text, s);
    } else {
        // Too wide a text shrinks until it fits; bounded, since a rectangle of no width never fits.
        px = (left + right) / 2 - font->GetTextWidth(text, s) / 2;
        for (int i = 0; px < left && i < 200; ++i) {
            s *= 0.95;
            px = (left + right) / 2 - font->GetTextWidth(text, s) / 2;
        }
    }
    // Centres shrunken text in its normal line: a line height of 20 at scale 0.9 moves it down by
    // 1.
    const double py = rowTop + font->GetLineHeight(1.0) * (1 - s) / 2;
    font->Render(px, py, text, col, s, -1);
}

void CSelectionListWidget::Render() {
    const uint32_t a = colour >> 24;
    const uint32_t rgb = colour & 0xFFFFFFu;
    if (!Scrolling()) {
        for (int r = 1; r <= visibleRows; ++r) DrawRow(first + r - 1, top + r * step, colour);
    } else {
        // Pixels moved so far: step 20 at 0.125 s gives 10.
        const int offset = (int)std::trunc(step * scrollTimer * 4);
        // The entering row fades in while the leaving one fades out, and both alphas add up to a:
        // for 255 at 0.125 s they are 128 and 127.
        const uint32_t in = std::min<uint32_t>(a, (uint32_t)std::trunc(a * scrollTimer * 4 + 0.5));
        const uint32_t out = a - in;
        if (scrollDir < 0) {
            // Rows move down; the row above the first enters, the last visible leaves.
            for (int r = 0; r <= visibleRows; ++r) {
                const uint32_t al = r == 0 ? in : r == visibleRows ? out : a;
                DrawRow(first + r - 1, top + r * step + offset, al << 24 | rgb);
            }
        } else {
            // Rows move up; the first visible row leaves and the one below the last enters.
            for (int r = 1; r <= visibleRows + 1; ++r) {
                const uint32_t al = r == 1 ? out : r == visibleRows + 1 ? in : a;
                DrawRow(first + r - 1, top + r * step - offset, al << 24 | rgb);
            }
        }
    }
    if (thumb) {
        // The thumb's coordinates are relative to the window, as x and y are, so the list's left
        // and top are not added.
        const double ty = ThumbTop();
        DrawGuiQuad(MakeGuiQuad(scaledThumbX, ty, scaledThumbX + scaledThumbW, ty + scaledThumbH, thumb->texture,
                                thumb->tu0, thumb->tv0, thumb->tu1, thumb->tv1, 0xFFFFFFFF));
    }
}
