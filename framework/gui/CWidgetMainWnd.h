// A main window: the widgets of one screen, read from a widget-window file or added at run time,
// drawn through the render list.
#pragma once

#include "framework/gui/CWidgetWnd.h"

class TiXmlElement;

class CWidgetMainWnd : public CRenderable, public CWidgetWnd {
public:
    CWidgetMainWnd() { m_renderable = this; }
    ~CWidgetMainWnd() override;

    // Draws the widget given as param, when this is the current main window and it is not hidden.
    void Render(int layer, void* param) override;

    // Reads a widget-window file ("window" element with its widget elements) into this window.
    // At most kMaxWidgets widgets are read (ours have a few); the rest are left out with a line
    // on stderr.
    bool LoadFromFile(const char* file);
    static constexpr size_t kMaxWidgets = 1024;
    // Appends a widget made by the caller (owned unless its notOwned flag is set).
    void AddWidget(CWidget* widget);
    // Takes the widget out of the window and the render list (the caller keeps it).
    void RemoveWidget(CWidget* widget);
    // Deletes the owned widgets, empties the vector and the render-list entries of the window.
    void ClearWidgets();
    // Widgets' rectangles, then the window's own.
    void Rescale();

    double OriginX() const { return m_originX; }
    double OriginY() const { return m_originY; }

    // The window rectangle after scaling (origin x, origin y are m_originX / m_originY).
    double scaledRight = 0, scaledBottom = 0;
    // The same unscaled.
    double rawLeft = 0, rawRight = 0, rawTop = 0, rawBottom = 0;
    double morphTime = 0.5;

private:
    bool ReadWindowElement(const TiXmlElement* element);
};
