/*
 * Fills a window from an XML file and puts one render list entry per widget, with the window as
 * the object, the widget as param and its z as the layer. The list then calls Render once for each
 * widget, so widgets can interleave by layer with other objects. The widget vector and the render
 * list must be kept in step, which is why adding, removing and clearing go through the methods
 * here.
 */
#include "framework/gui/CWidgetMainWnd.h"

#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidget.h"
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

CWidgetMainWnd::~CWidgetMainWnd() {
    ClearWidgets();
    DestroyWidgets();
}

void CWidgetMainWnd::Render(int layer, void* param) {
    // Only the manager's current main window draws; entries of other windows may stay in the list
    // but show nothing.
    if (!g_pWidgetManager || g_pWidgetManager->GetMainWindow() != this) return;
    CWidget* w = static_cast<CWidget*>(param);
    if (!w || w->hidden) return;
    // Widget rectangles are relative to the window; a window placed elsewhere shifts the view.
    const bool shifted = m_originX != 0 || m_originY != 0;
    if (shifted && g_pPyx) g_pPyx->Gfx_SetTransform(0, 0, (float)m_originX, (float)m_originY, 0, 1, 1);
    w->Render();
    // Back to the default transform, or later entries in the render list would be shifted too.
    if (shifted && g_pPyx) g_pPyx->Gfx_SetTransform();
}

void CWidgetMainWnd::Rescale() {
    CWidgetWnd::Rescale();
    double kx, ky;
    GetScreenScale(&kx, &ky);
    // Starts from the unscaled edges each time, so rounding does not build up over repeated calls:
    // 10 at scale 1.25 is 12.
    m_originX = std::floor(rawLeft * kx);
    scaledRight = std::floor(rawRight * kx);
    m_originY = std::floor(rawTop * ky);
    scaledBottom = std::floor(rawBottom * ky);
}

void CWidgetMainWnd::AddWidget(CWidget* widget) {
    if (!widget) return;
    widget->owner = this;
    widgets.push_back(widget);
    Rescale();
    // The layer is copied into the entry, so changing z afterwards does not move the widget in the
    // drawing order.
    if (g_pRenderList) g_pRenderList->Insert(this, widget->z, widget);
}

void CWidgetMainWnd::RemoveWidget(CWidget* widget) {
    if (!widget) return;
    // A widget that is not in this window is left alone. One that is gets detached but not
    // deleted.
    if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end()) return;
    ForgetWidget(widget);
}

void CWidgetMainWnd::ClearWidgets() {
    // Deleting one widget may delete others (a game object deletes the screens that own picture
    // sets); those leave the vector themselves. Keep going until no owned widget is left, and
    // stop only when a deletion fails to shrink the vector (a destructor that adds widgets).
    for (;;) {
        // Takes the last owned widget first, and searches afresh each round because a deletion may
        // have changed the vector.
        auto it = std::find_if(widgets.rbegin(), widgets.rend(), [](CWidget* w) { return !w->notOwned; });
        if (it == widgets.rend()) break;
        CWidget* w = *it;
        // Counted before the widget is detached, so an ordinary round goes from 5 to 4. A
        // destructor that adds one widget brings it back to 5 and ends the loop.
        const size_t before = widgets.size();
        ForgetWidget(w);
        delete w;
        if (widgets.size() >= before) {
            fprintf(stderr, "widgets: a deleted widget added widgets while its window was cleared\n");
            break;
        }
    }
    // Not-owned widgets belong to their owners, who remove them later; they must not reach
    // back into this window.
    for (CWidget* w : widgets)
        if (w->owner == this) w->owner = nullptr;
    widgets.clear();
    // Also works during a draw, when the list blanks the entries and sweeps them later.
    if (g_pRenderList) g_pRenderList->RemoveAll(this);
}

// Reads into locals and assigns the members only once the required attributes are there, so a bad
// element leaves the window's fields as they were.
bool CWidgetMainWnd::ReadWindowElement(const TiXmlElement* e) {
    int w, h, id, x = 0, y = 0;
    if (e->QueryIntAttribute("w", &w) != TIXML_SUCCESS) return false;
    if (e->QueryIntAttribute("h", &h) != TIXML_SUCCESS) return false;
    if (e->QueryIntAttribute("id", &id) != TIXML_SUCCESS) return false;
    e->QueryIntAttribute("x", &x);
    e->QueryIntAttribute("y", &y);
    double morph = 0.5;
    e->QueryDoubleAttribute("morphtime", &morph);
    windowId = id;
    rawLeft = x;
    rawTop = y;
    // Adding as double keeps large file values from overflowing int.
    rawRight = (double)x + w;
    rawBottom = (double)y + h;
    morphTime = morph;
    return true;
}

// Drops the old widgets and the sink before anything can fail, so a failed load does not bring the
// old content back, and a sink has to be set after this call.
bool CWidgetMainWnd::LoadFromFile(const char* file) {
    ClearWidgets();
    sink = nullptr;
    if (!file) return false;

    TiXmlDocument doc;
    if (!LoadXmlFile(file, doc)) return false;
    const TiXmlElement* window = doc.FirstChildElement("window");
    if (!window || !ReadWindowElement(window)) {
        fprintf(stderr, "widgets: %s: missing or incomplete window element\n", file);
        return false;
    }
    for (const TiXmlElement* e = window->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!IsWidgetElement(e)) continue;
        // Reaching the limit only cuts the file short; the load still succeeds. A bad widget
        // element, by contrast, fails it.
        if (widgets.size() >= kMaxWidgets) {
            fprintf(stderr, "widgets: %s: more than %zu widgets; the rest are left out\n", file, kMaxWidgets);
            break;
        }
        CWidget* w = CreateWidget(e, this);
        if (!w) {
            fprintf(stderr, "widgets: %s: bad <%s> element (line %d)\n", file, e->Value(), e->Row());
            return false;
        }
        widgets.push_back(w);
    }
    // Drawing entries are made only after every element was read and the window rescaled, so
    // widgets of a file that fails halfway are not drawn.
    Rescale();
    if (g_pRenderList)
        for (CWidget* w : widgets) g_pRenderList->Insert(this, w->z, w);
    return true;
}
