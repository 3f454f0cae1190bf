// Makes one stock widget from its element of a widget-window file.
#pragma once

class CWidget;
class CWidgetWnd;
class TiXmlElement;

// True when the element names one of the seven widget kinds.
bool IsWidgetElement(const TiXmlElement* element);
// The widget, with its attributes read and owner set; null when an attribute, a font or a
// picture is missing, or (every kind but "image") a widget of the window has the same id.
CWidget* CreateWidget(const TiXmlElement* element, CWidgetWnd* window);
