// The find-the-difference scene: one background twice, side by side 512 pixels apart, with up to
// 30 small pictures on both halves. A difference shows on the left half and is missing on the
// right; clicking its spot on either half finds it, and a moment later the halves are made equal
// (the left picture fades out when it was found on the left, the right one fades in when found
// on the right). Coin pictures stand on both halves, can be clicked, and are not counted. The
// hint works as in the hidden-object scene. When every difference is found a completion dialog
// opens; once it is closed the screen slides out and reports MSG_FTD_FINISHED. The player may
// skip the scene instead, which the owner reads through Skipped().
#pragma once

#include "app/Activities.h"
#include "framework/gui/CMessage.h"
#include "minigames/shared/CMiniGameHint.h"

#include <cstdint>

class CBpsParam;
class CHint;
class CPicturesSet;
class CSoundEffect;
class CSprite;

class CFtd : public CActivity, public CMessage {
public:
    enum { MAX_DIFFERENCES = 30, MAX_LEVEL = 11, HALF_WIDTH = 512 };
    enum { Z_DIALOG = 130, Z_PICTURES = 50, Z_SPARKLES = 70, Z_BURST = 80 };

    enum {
        ELEMENT_SKIP = 3,
        ELEMENT_HINT = CMiniGameHint::ELEMENT_HINT_BUTTON,
        ELEMENT_GAUGE = CMiniGameHint::ELEMENT_GAUGE,
        ELEMENT_CHARGING = CMiniGameHint::ELEMENT_CHARGING,
        ELEMENT_COINS_TEXT = 38,
        ELEMENT_COUNT_TEXT = 39,
        ELEMENT_BACKGROUND_LEFT = 100,
        ELEMENT_BACKGROUND_RIGHT = 101,
        ELEMENT_LEFT = 130,           // + i
        ELEMENT_RIGHT = 150,          // + i
        ELEMENT_SPARKLE_LEFT = 190,   // + i
        ELEMENT_SPARKLE_RIGHT = 210,  // + i
        ELEMENT_HINT_BURST = CMiniGameHint::ELEMENT_HINT_BURST,
        // The completion dialog's close button.
        ELEMENT_DIALOG_CLOSE = 1,
    };

    enum DifferenceStateCode {
        STATE_NONE = 0,
        STATE_TO_FIND = 1,
        STATE_FOUND = 2,
        STATE_REVEALED = 3,
        STATE_SETTLING = 4,
        STATE_DONE = 5,
    };
    enum { SIDE_RIGHT = 0, SIDE_LEFT = 1 };
    enum { HINT_KIND = 0 };

    struct Difference {
        uint8_t coin = 0;
        CSprite* hidden = nullptr;
        CSprite* open = nullptr;   // coin pictures only
        int x = 0, y = 0;          // read and kept
        int xh = 0, yh = 0;        // top-left on the left half
        int w = 0, h = 0;          // the picture's size
    };

    struct DifferenceState {
        int state = STATE_NONE;
        double timer = 0.0;
        uint8_t side = SIDE_LEFT;
    };

    CFtd();
    ~CFtd() override;
    CFtd(const CFtd&) = delete;
    CFtd& operator=(const CFtd&) = delete;

    // CActivity
    void Start(CMessage* owner, int level) override;
    void Update(double dt) override;
    void OnLButtonDown(double x, double y) override;
    bool Skipped() const override { return skipped != 0; }

    bool LoadLayout(int level);
    void OnMessage(int code, void* sender) override;
    static void PostRenderCallback();

    // Differences (not coins) still to be found, and whether none is left in states 1 to 4.
    int CountRemaining() const;
    bool IsComplete() const;

    CPicturesSet* screen = nullptr;
    CPicturesSet* completionDialog = nullptr;
    CMessage* owner = nullptr;
    CHint* hintPopup = nullptr;
    int level = 1;
    double winTimer = 0.0;
    uint8_t leaving = 0;
    uint8_t skipped = 0;
    CSprite* background = nullptr;
    Difference differences[MAX_DIFFERENCES];
    int differenceCount = 0;
    DifferenceState states[MAX_DIFFERENCES];
    CBpsParam* sparkleParam = nullptr;
    // The hint flight and its head description, the charge and the stuck timer.
    CMiniGameHint hint;
    enum { SOUND_OPEN, SOUND_FALSE, SOUND_TRAIL, SOUND_TRAIL_FINISH, SOUND_FANFARE, SOUND_HINT_READY, SOUND_COUNT };
    CSoundEffect* sounds[SOUND_COUNT] = {};
    double slideInTimer = 0.0;
    uint8_t done = 0;

private:
    void ReleasePictures();
    void UpdateCharge(double dt);
    void UpdateDifferences(double dt);
    void Complete();
    void UseHint();
    void Play(int sound) const;
};

extern CFtd* g_pFtd;
