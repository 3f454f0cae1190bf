#include "framework/gui/CWidgetWnd.h"

#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidget.h"

#include <algorithm>

CWidgetWnd::~CWidgetWnd() { DestroyWidgets(); }

// A widget's handler may delete widgets (itself included) or add new ones. The pass walks a copy
// of the vector taken when it began, so added widgets wait for the next pass, and skips every
// widget that left the window since (it may already be freed).
template <class F> void CWidgetWnd::ForEachEnabled(F f) {
    if (widgets.empty()) return;
    std::vector<CWidget*> snapshot = widgets;
    Pass pass{{}, m_pass};
    m_pass = &pass;
    for (CWidget* w : snapshot) {
        if (retired) break;
        if (!pass.removed.empty() &&
            std::find(pass.removed.begin(), pass.removed.end(), w) != pass.removed.end())
            continue;
        if (w->disabled) continue;
        f(w);
    }
    m_pass = pass.outer;
}

void CWidgetWnd::ForgetWidget(CWidget* widget) {
    if (!widget) return;
    for (Pass* p = m_pass; p; p = p->outer) p->removed.push_back(widget);
    auto it = std::find(widgets.begin(), widgets.end(), widget);
    if (it != widgets.end()) widgets.erase(it);
    if (m_renderable && g_pRenderList) g_pRenderList->Remove(m_renderable, widget->z, widget);
    if (widget->owner == this) widget->owner = nullptr;
}

void CWidgetWnd::OnInputEvent(const pyxInputEvent& ev) {
    float fx = (float)(int)ev.x, fy = (float)(int)ev.y;
    ScreenToGame(&fx, &fy);
    const double x = fx - m_originX, y = fy - m_originY;

    if (ev.key == 2 && (ev.type == PYX_INPUT_MBUTTONDOWN || ev.type == PYX_INPUT_MBUTTONUP)) {
        if (ev.type == PYX_INPUT_MBUTTONDOWN) ForEachEnabled([&](CWidget* w) { w->OnRButtonDown(x, y); });
        return;
    }
    switch (ev.type) {
        case PYX_INPUT_MBUTTONDOWN:
            if (ev.flags & PYX_INP_REPEAT)
                ForEachEnabled([&](CWidget* w) { w->OnLButtonDblClick(x, y); });
            else
                ForEachEnabled([&](CWidget* w) { w->OnLButtonDown(x, y); });
            break;
        case PYX_INPUT_MBUTTONUP:
            ForEachEnabled([&](CWidget* w) { w->OnLButtonUp(x, y); });
            break;
        case PYX_INPUT_MOUSEMOVE:
            ForEachEnabled([&](CWidget* w) { w->OnMouseMove(x, y); });
            break;
        case PYX_INPUT_MOUSEWHEEL:
            ForEachEnabled([&](CWidget* w) { w->OnMouseWheel(ev.wheel); });
            break;
        case PYX_INPUT_KEYDOWN:
            if (ev.key == 13) SendCommand(WIDGET_ID_ENTER, 0);
            else if (ev.key == 27) SendCommand(WIDGET_ID_ESCAPE, 0);
            ForEachEnabled([&](CWidget* w) { w->OnKeyDown(ev.key, ev.chr); });
            break;
        default:
            break;
    }
}

void CWidgetWnd::UpdateWidgets(float dt, bool active) {
    ForEachEnabled([&](CWidget* w) { w->Update(dt, active); });
}

void CWidgetWnd::SendCommand(int widgetId, int code) {
    if (sink) sink->OnCommand(windowId, widgetId, code, this);
}

CWidget* CWidgetWnd::FindWidget(int id) const {
    for (CWidget* w : widgets)
        if (w->id == id) return w;
    return nullptr;
}

void CWidgetWnd::Rescale() {
    std::vector<CWidget*> snapshot = widgets;
    for (CWidget* w : snapshot) {
        if (std::find(widgets.begin(), widgets.end(), w) == widgets.end()) continue;
        w->ScaleRect();
        w->OnLayout();
    }
}

void CWidgetWnd::DestroyWidgets() {
    // Each deletion may take others with it; they leave the vector themselves. Widgets the
    // window does not own (picture sets) belong to their screens: they are only forgotten.
    while (!widgets.empty()) {
        CWidget* w = widgets.back();
        ForgetWidget(w);
        if (!w->notOwned) delete w;
    }
    widgets.shrink_to_fit();
}
