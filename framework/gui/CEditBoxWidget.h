// One-line edit box of at most 12 characters with a blinking caret.
#pragma once

#include "framework/gui/CWidget.h"
#include "engine/pyx.h"

#include <cstdint>

class CFont;

class CEditBoxWidget : public CWidget {
public:
    enum { MAX_CHARS = 12 };

    // Common attributes, "font" (required), "halign", "valign", "fontcolor", "cursorrgb1".."4".
    bool ReadAttributes(const TiXmlElement* element);

    void OnKeyDown(int key, int chr) override;
    void Update(float dt, bool active) override;
    void Render() override;

    const char* GetText() const { return text; }
    // Copies at most 12 characters.
    void SetText(const char* t);
    // The caret's alpha byte for the caret timer.
    int CaretAlpha() const;

    int hAlign = 1, vAlign = 1;
    uint32_t caretColours[4] = {0xFF0000, 0xFF0000, 0xFF00FF, 0xFF00FF};
    double caretTimer = 0;
    uint32_t colour = 0xFFFFFFFF;
    CFont* font = nullptr;
    pyxQuad caretQuad{};
    char text[MAX_CHARS + 1] = {};

private:
    // The character a key press adds, or 0.
    static char CharFor(int key, int chr);
};
