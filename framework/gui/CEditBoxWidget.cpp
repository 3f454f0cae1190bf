/*
 * Runs a one-line text field that is edited only at its end, with a caret that pulses after the
 * last character. OnKeyDown turns a key into a character through CharFor and changes the text,
 * sending a command for each change. Update advances the caret's one-second cycle, and Render
 * draws the text and the caret from it. SetText replaces the content with no filtering and no
 * command.
 */
#include "framework/gui/CEditBoxWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tinyxml.h>

bool CEditBoxWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    const char* fontName = e->Attribute("font");
    if (!fontName) return false;
    font = g_pResourceManager ? g_pResourceManager->FindFont(fontName) : nullptr;
    if (!font) return false;
    hAlign = ParseHAlign(e->Attribute("halign"), 1);
    vAlign = ParseVAlign(e->Attribute("valign"), 1);
    colour = ParseHexColour(e->Attribute("fontcolor"), 0xFFFFFFFF);
    // Each caret attribute sets its corner and every later one.
    static const char* const names[4] = {"cursorrgb1", "cursorrgb2", "cursorrgb3", "cursorrgb4"};
    for (int i = 0; i < 4; ++i) {
        if (const char* v = e->Attribute(names[i])) {
            // The top byte is dropped because Render adds the pulsing alpha there. Giving only the
            // first and third attributes yields corners 1, 1, 3, 3.
            const uint32_t c = ParseHexColour(v, 0) & 0xFFFFFFu;
            for (int j = i; j < 4; ++j) caretColours[j] = c;
        }
    }
    return true;
}

void CEditBoxWidget::SetText(const char* t) {
    // strncpy adds no final zero when t has MAX_CHARS characters or more, so the zero after them
    // comes from this clearing.
    memset(text, 0, sizeof text);
    if (t) strncpy(text, t, MAX_CHARS);
}

char CEditBoxWidget::CharFor(int key, int chr) {
    // Only plain ASCII counts: characters of the upper half (and anything out of byte range)
    // are not classified.
    if (chr > 0 && chr < 128) {
        const char c = (char)chr;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || strchr("-!$ @&*+.", c)) return c;
    }
    // Falls back on the key code when chr gave nothing: key 65 gives 'a', or 'A' with shift held.
    if (key >= 'A' && key <= 'Z') {
        const bool shift = g_pPyx && g_pPyx->Input_GetKeyState(16);
        return shift ? (char)key : (char)(key - 'A' + 'a');
    }
    if (key == 189) return '-';
    if (key == 190) return '.';
    return 0;
}

void CEditBoxWidget::OnKeyDown(int key, int chr) {
    const char c = CharFor(key, chr);
    const size_t len = strlen(text);
    // A typed character wins over deletion: key 46 removes the last character only when CharFor
    // returned none.
    if (!c && (key == 8 || key == 46)) {
        if (len == 0) return;
        text[len - 1] = 0;
        SendCommand(WIDGET_CMD_CLICK);
        return;
    }
    if (!c || len >= MAX_CHARS) return;
    if (c == ' ' && len == 0) return;
    text[len] = c;
    text[len + 1] = 0;
    SendCommand(WIDGET_CMD_CLICK);
}

void CEditBoxWidget::Update(float dt, bool active) {
    if (!active) return;
    caretTimer += dt;
    // fmod keeps the phase after a long frame: 2.3 becomes 0.3.
    if (caretTimer >= 1.0) caretTimer = std::fmod(caretTimer, 1.0);
}

int CEditBoxWidget::CaretAlpha() const {
    const double t = caretTimer;
    // Alpha rises for half a second, then falls: 0.25 gives 128 and 0.75 gives 127.
    if (t <= 0.5) return std::min((int)std::trunc(t * 2 * 255 + 0.5), 255);
    return 255 - std::min((int)std::trunc((t - 0.5) * 2 * 255 + 0.5), 255);
}

void CEditBoxWidget::Render() {
    if (!font) return;
    const double tw = font->GetTextWidth(text, 1.0);
    const double lh = font->GetLineHeight(1.0);
    const double px = hAlign == 0 ? left : hAlign == 1 ? (left + right) / 2 - tw / 2 : right - tw;
    const double py = vAlign == 0 ? top : vAlign == 1 ? (top + bottom) / 2 - lh / 2 : bottom - lh;
    const double end = font->Render(px, py, text, colour, 1.0, -1);

    const uint32_t a = (uint32_t)std::clamp(CaretAlpha(), 0, 255) << 24;
    caretQuad = MakeGuiQuad(end, top, end + 3, top + lh, 0, 0, 0, 1, 1, 0);
    for (int i = 0; i < 4; ++i) caretQuad.v[i].col = a | caretColours[i];
    DrawGuiQuad(caretQuad);
}
