// The hint pop-up: one picture-set file under "Hints\" shown above everything, closed by a click
// after its first second. Callers that show a hint once per player keep its flag in the profile.
#pragma once

#include "framework/gui/CMessage.h"

#include <cstddef>
#include <vector>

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

    // A rectangle of the screen.
    struct Rect {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double Width() const { return x1 - x0; }
        double Height() const { return y1 - y0; }
    };

    // The balloon of a hint file is its picture element 2; what is drawn on it are the elements
    // that lie inside its rectangle or are placed relative to it. The picture is drawn from its four
    // corners, cut down to what shows on it: the texts as they wrap, the pictures and the click areas,
    // with the sheet's margins around them; a short text gets a small balloon. The constructor fits
    // the balloon once; a caller that shows or hides texts on it fits it again. False when the file
    // has no balloon (or one that is scaled or placed relative to something else).
    bool FitBalloon();
    // Where the balloon is drawn now; false without one.
    bool GetBalloonRect(Rect* r) const;
    // Moves the balloon with everything on it (and what is placed beside it) by whole pixels.
    void MoveBalloon(double dx, double dy);
    // The margins from what shows on the balloon to its picture's edges, and its smallest size.
    static constexpr double kPadLeft = 34, kPadRight = 34, kPadTop = 30, kPadBottom = 34;
    static constexpr double kMinWidth = 140, kMinHeight = 100;

    CPicturesSet* set = nullptr;
    int kind = 0;
    CMessage* owner = nullptr;
    CSoundEffect* appearSound = nullptr;
    // The help page the board opens after this hint (0 = none).
    int helpPage = 0;

private:
    // Indexes into set->elements, found by the first fitting: the balloon's four corner pieces (the
    // file's element first), what lies on it, and what is placed relative to it but off it (a pointer).
    std::vector<size_t> pieces, onBalloon, beside;
    double pictureW = 0, pictureH = 0;
    Rect balloon;
    bool FindBalloon();
};
