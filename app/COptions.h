// The options dialog: two volume sliders heard at once, full screen, custom cursor and hints check
// boxes, and the player's game mode (normal, timed, limited moves) as three boxes acting as one.
#pragma once

#include "framework/gui/CMessage.h"

#include <cstdint>

class CPicturesSet;
class CSoundEffect;

// Sent to the owner (null sender) once the dialog has faded out; the owner deletes it then.
enum { MSG_OPTIONS_CLOSED = 1000 };

class COptions : public CMessage {
public:
    enum {
        ELEMENT_SOUND = 1, ELEMENT_MUSIC = 2, ELEMENT_FULLSCREEN = 3, ELEMENT_CURSOR = 4,
        ELEMENT_CANCEL = 6, ELEMENT_OK = 7, ELEMENT_MODE_MOVES = 10, ELEMENT_MODE_TIMED = 11,
        ELEMENT_MODE_NORMAL = 12, ELEMENT_HINTS = 13,
    };
    enum { MODE_NORMAL = 0, MODE_TIMED = 1, MODE_MOVES = 2 };

    COptions() = default;
    ~COptions() override;
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    // The integer is 0 from every caller.
    void Init(CMessage* owner, int unused);
    void OnMessage(int code, void* sender) override;

    // Slider position 0..1 to percent, rounded half up.
    static int SliderPercent(double value);

    CPicturesSet* set = nullptr;
    CPicturesSet* refusal = nullptr;
    CMessage* owner = nullptr;
    uint8_t fullscreenAtOpening = 0;
    uint8_t cursorAtOpening = 0;
    double soundAtOpening = 0.0;
    double musicAtOpening = 0.0;
    CSoundEffect* adjustSound = nullptr;
    uint8_t ModeChanged = 0;
    int mode = MODE_NORMAL;
    int modeAtOpening = MODE_NORMAL;

private:
    void ShowMode();
    void OnOk();
    int SoundPercent() const;
    int MusicPercent() const;
};
