// The hint pop-up: one picture-set file under "Hints\" shown above everything, closed by a click
// after its first second. Callers that show a hint once per player keep its flag in the profile.
#pragma once

#include "framework/gui/CMessage.h"

class CPicturesSet;
class CSoundEffect;

// Sent to the owner (null sender) once the hint has faded out: 531 for kind 0, 532 for kind 1,
// 533 for kind 2. The owner deletes the hint when it arrives.
enum { MSG_HINT_CLOSED = 531 };

class CHint : public CMessage {
public:
    enum {
        KIND_BLOCKING = 0,   // a full-screen touch area closes it; plays "hint_appears.ogg"
        KIND_OPEN = 1,       // the file offers its own element 1000; silent
        KIND_OPEN2 = 2,
    };
    enum { ELEMENT_CLOSE = 1000, Z = 1000 };

    // Creates the set, loads the file and shows it.
    CHint(CMessage* owner, const char* file, int kind);
    ~CHint() override;
    CHint(const CHint&) = delete;
    CHint& operator=(const CHint&) = delete;

    // Fades the set out (default fade).
    void Hide();
    void OnMessage(int code, void* sender) override;

    // MSG_HINT_CLOSED of a kind: 532 for 1, 533 for 2, 531 for anything else.
    static int ClosedCode(int kind);

    CPicturesSet* set = nullptr;
    int kind = 0;
    CMessage* owner = nullptr;
    CSoundEffect* appearSound = nullptr;
    // The help page the board opens after this hint (0 = none).
    int helpPage = 0;
};
