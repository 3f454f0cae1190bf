// Input area: platform events to pyxInputEvent records, per-frame key bits, the mouse.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/PyxInput.h"

#include "engine/platform/Files.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Keys.h"
#include "engine/platform/Mouse.h"
#include "engine/platform/Platform.h"

#include <cmath>
#include <cstring>

namespace {

// Entry n names key code n, so position carries the meaning: 0x41 gives "A". A code without a name
// needs its "?" too, because a dropped entry would shift the names after it.
const char* const kKeyNames[256] = {
    // 0x00
    "?", "Left Mouse Button", "Right Mouse Button", "?", "Middle Mouse Button", "?", "?", "?",
    "Backspace", "Tab", "?", "?", "?", "Enter", "?", "?",
    // 0x10
    "Shift", "Ctrl", "Alt", "Pause", "Caps Lock", "?", "?", "?",
    "?", "?", "?", "Escape", "?", "?", "?", "?",
    // 0x20
    "Space", "Page Up", "Page Down", "End", "Home", "Left Arrow", "Up Arrow", "Right Arrow",
    "Down Arrow", "?", "?", "?", "?", "Insert", "Delete", "?",
    // 0x30
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "?", "?", "?", "?", "?", "?",
    // 0x40
    "?", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Left Win", "Right Win", "Application", "?", "?",
    // 0x60
    "NumPad 0", "NumPad 1", "NumPad 2", "NumPad 3", "NumPad 4", "NumPad 5", "NumPad 6", "NumPad 7",
    "NumPad 8", "NumPad 9", "Multiply", "Add", "?", "Subtract", "Decimal", "Divide",
    // 0x70
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "?", "?", "?", "?",
    // 0x80
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // 0x90
    "Num Lock", "Scroll Lock", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // 0xA0
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // 0xB0
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "Semicolon", "Equals", "Comma", "Minus", "Period", "Slash",
    // 0xC0
    "Grave", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // 0xD0
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "Left bracket", "Backslash", "Right bracket", "Apostrophe", "?",
    // 0xE0
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // 0xF0
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
};

// Keeps a coordinate within 0 to size - 1: with a width of 640, 700 becomes 639 and -3 becomes 0.
// A size of 0 or less sets no upper limit.
float Clamp(float v, int size) {
    if (v < 0) return 0;
    if (size > 0 && v > float(size - 1)) return float(size - 1);
    return v;
}

}  // namespace

// Supplies the character of a press for which no text event came: Enter gives 13, while F1 gives
// 0.
int PyxControlChar(int vk) {
    switch (vk) {
        case 0x08: return 8;
        case 0x09: return 9;
        case 0x0D: return 13;
        case 0x1B: return 27;
        default: return 0;
    }
}

// Takes just the first code point of the text. A character the conversion can't map, reported as 0
// or less, becomes 0, which means "no character".
int PyxTextChar(const char* utf8) {
    uint32_t cp = plat::FirstUtf8CodePoint(utf8);
    int c = plat::UnicodeToCp1252(cp);
    return c > 0 ? c : 0;
}

// ---- PyxInput -----------------------------------------------------------------------------
void PyxInput::Build(int type, int key, int flags, int chr, int wheelNotches, bool hasPos, float x, float y,
                     int width, int height, bool suspended) {
    pyxInputEvent e;
    e.type = type;
    e.key = key;
    e.flags = flags;
    e.chr = chr;
    e.wheel = wheelNotches;
    // Bit 1 means pressed in this frame, bit 2 released in it, and a quick tap sets both.
    // Auto-repeat leaves bit 1 alone, so holding a key does not look like new presses, though each
    // repeat is still queued.
    if (type == PYX_INPUT_KEYDOWN && !(flags & PYX_INP_REPEAT)) keys[key] |= 1;
    if (type == PYX_INPUT_KEYUP) keys[key] |= 2;
    if (type == PYX_INPUT_MBUTTONDOWN) {
        keys[key] |= 1;
        if (capture) capture(true);
        captured = true;
    }
    if (type == PYX_INPUT_MBUTTONUP) {
        keys[key] |= 2;
        if (capture) capture(false);
        // Released outside while captured: report it where the mouse was last seen inside,
        // and bring the cursor back there.
        SetMousePos(mouseX, mouseY);
        captured = false;
        hasPos = true;
        // Whole pixels, matching the int casts in SetMousePos: a last position of 12.7 is reported
        // as 12, where the cursor is also put.
        x = float(int(mouseX));
        y = float(int(mouseY));
    }
    // Events that bring a position have it clamped to the back buffer; key events bring none and
    // take the last known mouse position.
    if (hasPos) {
        e.x = Clamp(x, width);
        e.y = Clamp(y, height);
    } else {
        e.x = mouseX;
        e.y = mouseY;
    }
    // Only the newest queued event is compared, so a click between two moves keeps both moves and
    // the order stays true.
    if (type == PYX_INPUT_MOUSEMOVE && suspended && !queue.empty() && queue.back().type == PYX_INPUT_MOUSEMOVE)
        queue.back() = e;   // no frame takes them: keep only the latest position
    else
        queue.push_back(e);
    // The latest press wins, auto-repeat included. A mouse button sets the character to 0, so
    // lastChar can't be left over from an earlier key.
    if (type == PYX_INPUT_KEYDOWN || type == PYX_INPUT_MBUTTONDOWN) {
        lastKey = key;
        lastChar = type == PYX_INPUT_KEYDOWN ? chr : 0;
    }
    // Only moves update the stored position. The position of a click or wheel event goes into its
    // own record and no further.
    if (type == PYX_INPUT_MOUSEMOVE) {
        mouseX = e.x;
        mouseY = e.y;
    }
    // Notches add up until EndFrame: +1, +1 and -1 in one frame leave 1.
    if (type == PYX_INPUT_MOUSEWHEEL) wheel += wheelNotches;
}

// Completes a held-back press that got no text. The window of opportunity ends here, so text
// arriving afterwards finds nothing pending and is dropped.
void PyxInput::FlushPending() {
    if (!hasPending) return;
    hasPending = false;
    int chr = PyxControlChar(pendingKey);
    // Remembered per key because a release brings no text of its own; OnEvent puts this character
    // into the KEYUP record.
    keyChar[pendingKey] = chr;
    Build(PYX_INPUT_KEYDOWN, pendingKey, pendingFlags, chr, 0, false, 0, 0, pendingW, pendingH, false);
}

// A key press is held back until its text arrives, so one record can carry both. Pressing A stores
// the press, the text "a" then queues a KEYDOWN with chr 97, and the later release reports 97
// again.
void PyxInput::OnEvent(const plat::Event& ev, int width, int height, bool suspended) {
    if (ev.type == plat::EV_TEXT) {
        if (!hasPending) return;   // text without a key press (input methods): no key event
        hasPending = false;
        int chr = PyxTextChar(ev.text);
        keyChar[pendingKey] = chr;
        Build(PYX_INPUT_KEYDOWN, pendingKey, pendingFlags, chr, 0, false, 0, 0, width, height, suspended);
        return;
    }
    // Any event other than text ends the wait. Doing this before the switch keeps the queue in
    // order and stops a second key press from overwriting the first.
    FlushPending();

    // Only modifier bits pass, so PYX_INP_REPEAT in the flags can come only from the cases below.
    int mods = ev.mods & (PYX_INP_SHIFT | PYX_INP_CTRL | PYX_INP_ALT | PYX_INP_CAPSLOCK | PYX_INP_SCROLLLOCK |
                          PYX_INP_NUMLOCK);
    switch (ev.type) {
        case plat::EV_KEY_DOWN:
            // The code becomes an index into keys and keyChar, so anything outside 1 to 255 must
            // stop here.
            if (ev.vk < 1 || ev.vk > 255) return;
            if (ev.vk == 0x73 && (mods & PYX_INP_ALT)) return;   // Alt+F4 closes the window instead
            hasPending = true;
            pendingKey = ev.vk;
            pendingFlags = mods | (ev.repeat ? PYX_INP_REPEAT : 0);
            // The size is stored with the press because FlushPending is also called from places
            // that have no size at hand.
            pendingW = width;
            pendingH = height;
            return;
        case plat::EV_KEY_UP:
            if (ev.vk < 1 || ev.vk > 255) return;
            Build(PYX_INPUT_KEYUP, ev.vk, mods, keyChar[ev.vk], 0, false, 0, 0, width, height, suspended);
            return;
        case plat::EV_MOUSE_MOVE:
            Build(PYX_INPUT_MOUSEMOVE, 0, mods, 0, 0, true, float(ev.x), float(ev.y), width, height, suspended);
            return;
        case plat::EV_MOUSE_DOWN:
            // Buttons share the keys array with the keyboard under codes 1, 2 and 4, the slots
            // named as mouse buttons in kKeyNames.
            if (ev.button != 1 && ev.button != 2 && ev.button != 4) return;
            // SDL counts clicks 1, 2, 3, ...: every second one is a double click.
            Build(PYX_INPUT_MBUTTONDOWN, ev.button, mods | (ev.clicks >= 2 && ev.clicks % 2 == 0 ? PYX_INP_REPEAT : 0),
                  0, 0, true, float(ev.x), float(ev.y), width, height, suspended);
            return;
        case plat::EV_MOUSE_UP:
            if (ev.button != 1 && ev.button != 2 && ev.button != 4) return;
            Build(PYX_INPUT_MBUTTONUP, ev.button, mods, 0, 0, true, float(ev.x), float(ev.y), width, height,
                  suspended);
            return;
        case plat::EV_WHEEL:
            Build(PYX_INPUT_MOUSEWHEEL, 0, mods, 0, ev.wheel, true, float(ev.x), float(ev.y), width, height,
                  suspended);
            return;
        case plat::EV_MAXIMIZED:
            Build(PYX_INPUT_CAPTIONDBLCLICK, 0, mods, 0, 0, true, 0, 0, width, height, suspended);
            return;
        case plat::EV_MOUSE_ENTER:
            inWindow = true;
            return;
        case plat::EV_MOUSE_LEAVE:
            inWindow = false;
            return;
        default:
            return;
    }
}

bool PyxInput::GetEvent(pyxInputEvent* out) {
    // A waiting press is queued first, so a caller draining the queue receives it after the events
    // that came before it. A null out still removes the event.
    FlushPending();
    if (queue.empty()) return false;
    if (out) *out = queue.front();
    queue.pop_front();
    return true;
}

void PyxInput::EndFrame() {
    // A key press still waiting for its text belongs to the next frame: it is kept.
    queue.clear();
    // Only per-frame state is cleared. keyChar and the mouse position must survive, since a key
    // may be released many frames after its press.
    memset(keys, 0, sizeof keys);
    lastKey = 0;
    lastChar = 0;
    wheel = 0;
}

// Asks for the cursor to move but leaves mouseX and mouseY as they are; those follow when a move
// event is handled. Fractions are cut off.
void PyxInput::SetMousePos(float x, float y) {
    if (warp) warp(int(x), int(y));
}

// ---- PYX_Impl -----------------------------------------------------------------------------
// Where the back buffer lies in the window now (the identity without a window or a device).
static plat::ViewFit WindowFit(PYX_Impl* e) {
    int ww = 0, wh = 0;
    // The order matters: the pointers are tested before gfx is read, and WindowSize comes last
    // because it fills ww and wh for the normal case below.
    if (!e->hwnd || !e->gfx || e->gfx->backW <= 0 || e->gfx->backH <= 0 || !plat::WindowSize(e->hwnd, &ww, &wh))
        return plat::ViewFit::Compute(0, 0, 0, 0);
    return plat::ViewFit::Compute(e->gfx->backW, e->gfx->backH, ww, wh);
}

void PYX_Impl::_InputConstruct() {
    input = new PyxInput();
    // The hooks keep PyxInput free of direct platform calls; Build and SetMousePos skip a hook
    // that isn't set.
    input->capture = [](bool on) { plat::CaptureMouse(on); };
    // Positions of the game are back-buffer pixels; the system cursor moves in window pixels.
    input->warp = [this](int x, int y) {
        // hwnd and the fit are read at each call, not when the hook is made, so it may be set up
        // before the window exists and follows later resizes.
        double wx = x, wy = y;
        WindowFit(this).ToWindow(x, y, &wx, &wy);
        plat::WarpMouse(hwnd, int(std::lround(wx)), int(std::lround(wy)));
    };
}

void PYX_Impl::_InputDestruct() {
    delete input;
    input = nullptr;
}

// Needs _InputConstruct and the window first. It seeds the mouse state so that the position is
// usable before the first move event; unlike in Build, it is not clamped.
void PYX_Impl::_InputInit() {
    int x = 0, y = 0;
    input->inWindow = plat::CursorInWindow(hwnd, &x, &y);
    double bx = x, by = y;
    WindowFit(this).ToBack(x, y, &bx, &by);
    input->mouseX = float(bx);
    input->mouseY = float(by);
    memset(input->keys, 0, sizeof input->keys);
}

void PYX_Impl::_InputOnEvent(const plat::Event& ev) {
    // Positions are clamped to the back buffer: the video mode when wide-screen fitting is on.
    int w = nScreenWidth, h = nScreenHeight;
    if (gfx && gfx->wsd.bActive && gfx->wsd.modeWidth > 0 && gfx->wsd.modeHeight > 0) {
        w = gfx->wsd.modeWidth;
        h = gfx->wsd.modeHeight;
    }
    plat::Event mapped = ev;
    if (ev.type == plat::EV_MOUSE_MOVE || ev.type == plat::EV_MOUSE_DOWN || ev.type == plat::EV_MOUSE_UP ||
        ev.type == plat::EV_WHEEL) {
        // The window may have any size (maximised, tiled, a full-screen mode not granted): its
        // pixels map onto the back buffer as the picture is drawn into it.
        // A window pixel stands for the back-buffer pixel under its centre.
        double bx = ev.x, by = ev.y;
        // With a window half the size of the back buffer, window pixel 0 has its centre at 0.5,
        // which maps to back-buffer pixel 1. Points beyond the picture are brought to its edge
        // later by Clamp.
        WindowFit(this).ToBack(ev.x + 0.5, ev.y + 0.5, &bx, &by);
        mapped.x = int(std::floor(bx));
        mapped.y = int(std::floor(by));
    }
    // The last argument is true while the engine is inactive and may suspend, which lets Build
    // merge mouse moves.
    input->OnEvent(mapped, w, h, !bActive && !bDontSuspend);
}

void PYX_Impl::_InputUpdateMouseOver() {
    input->FlushPending();   // the pump is over: a key press without text goes on now
    // Capture counts as being over the window, so a drag that leaves it still reports true until
    // the button is released.
    input->mouseOver = input->captured || input->inWindow;
}

void PYX_Impl::_ClearQueue() { input->EndFrame(); }

void PYX_Impl::Input_GetMousePos(float* x, float* y) {
    if (x) *x = input->mouseX;
    if (y) *y = input->mouseY;
}

void PYX_Impl::Input_SetMousePos(float x, float y) { input->SetMousePos(x, y); }

int PYX_Impl::Input_GetMouseWheel() { return input->wheel; }

bool PYX_Impl::Input_IsMouseOver() { return input->mouseOver; }

// True only in the frame of the press, not while the key stays down; Input_GetKeyState answers
// that. Flushing first makes a press still waiting for text count.
bool PYX_Impl::Input_KeyDown(int key) {
    input->FlushPending();
    return key >= 0 && key < 256 && (input->keys[key] & 1) != 0;
}

bool PYX_Impl::Input_KeyUp(int key) {
    input->FlushPending();
    return key >= 0 && key < 256 && (input->keys[key] & 2) != 0;
}

// Asks the platform for the state at this moment, so neither the queue nor the clearing of the
// frame's bits affects it.
bool PYX_Impl::Input_GetKeyState(int key) { return plat::IsVirtualKeyHeld(key); }

// Returns a pointer into the constant table, so the caller must not free it. Codes outside 0 to
// 255 give "?" rather than null.
const char* PyxKeyName(int vk) {
    if (vk < 0 || vk > 255) return "?";
    return kKeyNames[vk];
}

const char* PYX_Impl::Input_GetKeyName(int key) { return PyxKeyName(key); }

// Gives 0 when nothing was pressed since the last _ClearQueue.
int PYX_Impl::Input_GetKey() {
    input->FlushPending();
    return input->lastKey;
}

int PYX_Impl::Input_GetChar() {
    input->FlushPending();
    return input->lastChar;
}

// Taking events off the queue leaves the key bits, wheel sum and last key untouched, so both ways
// of reading input can be used in one frame.
bool PYX_Impl::Input_GetEvent(pyxInputEvent* event) { return input->GetEvent(event); }
