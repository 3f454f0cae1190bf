// The three small interfaces that the screens, the render list and the windows talk through.
#pragma once

class CWidgetWnd;

// Activities, dialogs and screens report to their owner with a code and a sender.
class CMessage {
public:
    virtual void OnMessage(int code, void* sender) = 0;
protected:
    virtual ~CMessage() = default;
};

// Anything the render list draws; param is the value stored with the list entry.
class CRenderable {
public:
    virtual void Render(int layer, void* param) = 0;
protected:
    virtual ~CRenderable() = default;
};

// Receives the commands of a widget window (button clicks, Enter and Escape).
class CGUICommandSink {
public:
    virtual void OnCommand(int windowId, int widgetId, int code, CWidgetWnd* window) = 0;
protected:
    virtual ~CGUICommandSink() = default;
};
