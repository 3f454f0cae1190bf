// The name dialog: the first screen of a game without players ("dialogs\first_name.xml") and the
// new-player dialog of the change-player list ("dialogs\new_name.xml").
#pragma once

#include "framework/gui/CMessage.h"

#include <cstdint>
#include <string>

class CPicturesSet;

// Sent to the owner (null sender) once the dialog has faded out; the owner deletes it then.
enum { MSG_ENTER_NAME_CLOSED = 173 };

class CEnterName : public CMessage {
public:
    enum { MAX_NAME = 12 };
    enum { ELEMENT_ACCEPT = 1, ELEMENT_CLOSE = 2, ELEMENT_NAME = 10 };
    enum { KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_SHIFT = 16, KEY_DELETE = 46, KEY_MINUS = 189,
           KEY_PERIOD = 190 };

    CEnterName() = default;
    ~CEnterName() override;
    CEnterName(const CEnterName&) = delete;
    CEnterName& operator=(const CEnterName&) = delete;

    void Show(CMessage* owner, bool first);
    void OnKey(int key, int chr);
    // Caret blink and centring of the name.
    void Update(double dt);
    void OnMessage(int code, void* sender) override;

    // Letters and digits of ASCII and the nine signs - ! $ space @ & * + .
    static bool IsNameChar(int c);
    // The name to store: the typed one, or a fresh default name when nothing was typed.
    std::string FinalName() const;

    CPicturesSet* set = nullptr;
    CMessage* owner = nullptr;
    std::string name;
    char display[MAX_NAME + 8] = {0};   // the name and the caret: element 10's text
    uint8_t accepted = 0;
    uint8_t untouched = 0;
    uint8_t first = 0;
    double caretTimer = 0.0;

private:
    // The new-player dialog takes no empty name.
    bool MayAccept() const { return first || !name.empty(); }
    void Accept();
};
