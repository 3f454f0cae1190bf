// The part every window has: its command sink, its id and its widgets in creation order.
#pragma once

#include "framework/gui/CMessage.h"
#include "engine/pyx.h"

#include <vector>

class CWidget;

class CWidgetWnd {
public:
    CWidgetWnd() = default;
    CWidgetWnd(const CWidgetWnd&) = delete;
    CWidgetWnd& operator=(const CWidgetWnd&) = delete;
    // Windows are deleted through their CWidgetWnd part too (owner pointers).
    virtual ~CWidgetWnd();

    // Hands one input event to the enabled widgets (Enter / Escape go to the sink first).
    void OnInputEvent(const pyxInputEvent& event);
    // Update on every enabled widget, in vector order. Widgets added during the pass wait for
    // the next one; widgets removed or deleted during it are not touched again.
    void UpdateWidgets(float dt, bool active);
    void SendCommand(int widgetId, int code);
    CWidget* FindWidget(int id) const;
    // Recomputes every widget's rectangle and calls OnLayout on each.
    void Rescale();
    // Deletes every widget still in the vector.
    void DestroyWidgets();

    // Takes a widget out of the vector (first occurrence) and out of the render list; a running
    // dispatch or update skips it from then on. Called by a widget's destructor too.
    void ForgetWidget(CWidget* widget);

    CGUICommandSink* sink = nullptr;
    int windowId = 0;
    // Set when the window is retired: a dispatch or update still running stops handing on.
    unsigned char retired = 0;
    std::vector<CWidget*> widgets;

protected:
    // Input positions are made relative to this point.
    double m_originX = 0, m_originY = 0;
    // The render-list object whose entries carry this window's widgets (null: none).
    CRenderable* m_renderable = nullptr;

private:
    struct Pass {
        std::vector<CWidget*> removed;
        Pass* outer;
    };
    template <class F> void ForEachEnabled(F f);
    Pass* m_pass = nullptr;   // innermost running dispatch / update pass
};
