// The hidden-object scene: a painted background hides up to 30 small pictures and a list of up
// to 20 names says what to look for. A click is tested against the pictures' own pixels; a found
// picture pops out, flies into its list entry and is counted off. The hint button (recharged
// over 30 seconds) sends a glowing flight to a picture still hidden. When every listed picture
// is collected a short win animation plays and the screen closes; the player may also leave at
// any time. Either way the owner gets MSG_HOG_FINISHED once the screen has faded out.
#pragma once

#include "app/Activities.h"
#include "framework/gui/CMessage.h"
#include "minigames/shared/CMiniGameHint.h"

#include <cstdint>
#include <string>

class CBpsParam;
class CFlightPath;
class CFont;
class CHint;
class CPicturesSet;
class CSoundEffect;
class CSprite;

class CHog : public CActivity, public CMessage {
public:
    enum { MAX_PICTURES = 30, MAX_LIST = 20, MAX_LEVEL = 10 };
    enum { Z_HIDDEN = 200 };

    // Element ids of "dialogs\hog.xml" and of what the layout adds.
    enum {
        ELEMENT_LEAVE = 3,
        ELEMENT_HINT = CMiniGameHint::ELEMENT_HINT_BUTTON,
        ELEMENT_GAUGE = CMiniGameHint::ELEMENT_GAUGE,
        ELEMENT_CHARGING = CMiniGameHint::ELEMENT_CHARGING,
        ELEMENT_BACKGROUND = 100,
        ELEMENT_LIST_ON = 110,     // + j
        ELEMENT_HIDDEN = 130,      // + i
        ELEMENT_OPEN = 160,        // + i
        ELEMENT_SPARKLE = 190,     // + i
        ELEMENT_ARRIVED = 230,     // + i
        ELEMENT_LIST_OFF = 310,    // + j
        ELEMENT_WIN = 435,
        ELEMENT_HINT_BURST = CMiniGameHint::ELEMENT_HINT_BURST,
        ELEMENT_WIN_GLOW = 10008,
    };

    enum PictureStateCode {
        STATE_NONE = 0,
        STATE_HIDDEN = 1,
        STATE_FOUND = 2,
        STATE_FADING = 3,
        STATE_POP = 4,
        STATE_FLYING = 5,
        STATE_COLLECTED = 6,
    };

    // The hint popups the scene opens.
    enum { HINT_STUCK_KIND = 0, HINT_INTRO_KIND = 1 };
    // The picture the intro hint of level 1 points at: the only one findable while it is open.
    enum { INTRO_PICTURE = 14 };

    struct Picture {
        CSprite* hidden = nullptr;   // as hidden in the scene
        CSprite* open = nullptr;     // shown when found
        int x = 0, y = 0;            // where the open picture is placed
        int xh = 0, yh = 0;          // top-left of the hidden picture
        std::string hint;            // the key of its list entry
        uint8_t hasHint = 0;         // it has a key and can be found
    };

    struct ListItem {
        int x = 0, y = 0;            // text position
        std::string hint;            // the key
        std::string display;         // the text shown
    };

    struct PictureState {
        int state = STATE_NONE;
        double timer = 0.0;
        CFlightPath* flight = nullptr;   // owned
    };

    CHog();
    ~CHog() override;
    CHog(const CHog&) = delete;
    CHog& operator=(const CHog&) = delete;

    // CActivity
    void Start(CMessage* owner, int level) override;
    void Update(double dt) override;
    void OnLButtonDown(double x, double y) override;

    bool LoadLayout(int level);
    void ShowFoundPicture(int i);
    void OnMessage(int code, void* sender) override;
    // The screen's post-render callback: the hint flight of the live scene over everything.
    static void PostRenderCallback();

    // True when no findable picture is still to be found or on its way to the list.
    bool IsComplete() const;
    // How many pictures of a key are not yet collected.
    int CountLeft(const std::string& key) const;

    CPicturesSet* screen = nullptr;
    CMessage* owner = nullptr;
    int level = 1;
    double winTimer = 0.0;
    uint8_t leaving = 0;
    CSprite* background = nullptr;
    Picture pictures[MAX_PICTURES];
    int pictureCount = 0;
    ListItem list[MAX_LIST];
    int listCount = 0;
    CFont* fontOn = nullptr;
    CFont* fontOff = nullptr;
    PictureState states[MAX_PICTURES];
    CBpsParam* sparkleParam = nullptr;
    // The hint flight and its head description, the charge and the stuck timer.
    CMiniGameHint hint;
    enum {
        SOUND_OPEN, SOUND_FALSE, SOUND_TRAIL, SOUND_TRAIL_FINISH, SOUND_FANFARE, SOUND_HINT_READY,
        SOUND_COIN, SOUND_CLICK, SOUND_COUNT
    };
    CSoundEffect* sounds[SOUND_COUNT] = {};
    CHint* hintPopup = nullptr;
    uint8_t introDone = 0;
    double slideInTimer = 0.0;

private:
    void ReleasePictures();
    // True when the background or a stored picture shows this sprite.
    bool UsesSprite(const CSprite* sprite) const;
    void UpdateCharge(double dt);
    void UpdatePictures(double dt);
    void UpdateWin(double dt);
    void UpdateHints(double dt);
    void UpdateList();
    void UseHint();
    void Leave(int musicFadeMs);
    void OpenPopup(const char* file, int kind);
    // Pixel test of picture i at (x, y). -1: the texture could not be read (the click is
    // dropped), 0: no hit, 1: a hit. `strict`: an earlier picture was already found by this
    // click, and the first in-range transparent pixel ends the test.
    int HitPicture(int i, double x, double y, bool strict) const;
    void Play(int sound) const;
};

extern CHog* g_pHog;
