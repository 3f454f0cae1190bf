// The widget base: a rectangle in a window that gets input, an update per frame and draws itself.
#pragma once

class CWidgetWnd;
class TiXmlElement;

// Widget ids a window sends for the Enter and Escape keys (code 0).
enum { WIDGET_ID_ENTER = 1000, WIDGET_ID_ESCAPE = 1001 };
// Command codes of the stock widgets.
enum { WIDGET_CMD_CLICK = 1, WIDGET_CMD_DBLCLICK = 2 };

// kx = logical width / 1024, ky = logical height / 768 (exactly 1 at 1024 x 768).
void GetScreenScale(double* kx, double* ky);
// Back-buffer point to logical screen point.
void ScreenToGame(float* x, float* y);

// A point is inside when left <= x < right and top <= y < bottom.
inline bool PointInRect(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

class CWidget {
public:
    CWidget() = default;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    virtual void OnMouseWheel(int wheel) {}
    virtual void OnKeyDown(int key, int chr) {}
    virtual void OnLButtonDblClick(double x, double y) {}
    virtual void OnLButtonDown(double x, double y) {}
    virtual void OnRButtonDown(double x, double y) {}
    virtual void OnLButtonUp(double x, double y) {}
    virtual void OnMouseMove(double x, double y) {}
    virtual void Update(float dt, bool active) {}
    virtual void Render() = 0;
    // Called after the f64 rectangle was recomputed.
    virtual void OnLayout() {}
    // Takes the widget out of its window (vector and render list) when it still has one.
    virtual ~CWidget();

    // The common attributes "x", "y", "id" (required), "w", "h", "z" (optional).
    bool ReadAttributes(const TiXmlElement* element);
    // Recomputes left/top/right/bottom from x, y, w, h and the screen scale (no OnLayout call).
    void ScaleRect();
    void SetRect(int ax, int ay, int aw, int ah) { x = ax; y = ay; w = aw; h = ah; }
    bool Contains(double px, double py) const { return PointInRect(px, py, left, top, right, bottom); }
    // Sends a command through the owner window, when there is one.
    void SendCommand(int code);

    CWidgetWnd* owner = nullptr;
    unsigned char disabled = 0;
    unsigned char hidden = 0;
    int id = 0;
    int z = 100;
    int x = 0, y = 0, w = 0, h = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    unsigned char notOwned = 0;
};
