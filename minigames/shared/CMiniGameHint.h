// What the hidden-object and the find-the-difference scenes do alike: the hint charge with its
// gauge effects, the hint button, the glowing hint flight to a picture still to be found and the
// stuck timer that opens the stuck hint.
#pragma once

#include <functional>
#include <memory>

class CFlyer;
class CPicturesSet;
class CPsParam;
class CSoundEffect;

class CMiniGameHint {
public:
    // Element ids both screens use for the hint.
    enum {
        ELEMENT_HINT_BUTTON = 4,
        ELEMENT_GAUGE = 5,
        ELEMENT_READY_A = 6,      // fired when the charge becomes full
        ELEMENT_READY_B = 7,      // fired when full, stopped when the hint is used
        ELEMENT_CHARGING = 8,     // runs while the charge grows
        ELEMENT_HINT_BURST = 931, // the burst where the flight lands
    };
    // Seconds from an empty charge to a full one; seconds without a find before the stuck hint.
    static constexpr double kChargeTime = 30.0;
    static constexpr double kStuckTime = 20.0;
    // Where the flight starts (the hint button) and its colour (0xRRGGBB).
    static constexpr double kFlightStartX = 955.0, kFlightStartY = 720.0;
    static const unsigned kFlightColour = 0x98E742;

    CMiniGameHint();
    ~CMiniGameHint();
    CMiniGameHint(const CMiniGameHint&) = delete;
    CMiniGameHint& operator=(const CMiniGameHint&) = delete;

    // A fresh scene: full charge, no flight, stuck timer at 0.
    void Reset();
    // Gives the charging effect (element 8) a description of its own, so the gauge can reshape
    // it every frame without touching the copy the resource cache hands to everyone else.
    void TakeChargingEffect(CPicturesSet* screen);
    // The charging effect's own description (null when the screen has no element 8).
    CPsParam* ChargingParam() const { return m_chargingParam.get(); }

    // One frame of the charge. While below full it grows by dt / kChargeTime, clamped to 1, and
    // `place` is called with the new value to move the charging effect; on reaching full the
    // ready effects fire, the charging effect stops and `ready` plays. The hint button is active
    // only on frames that start with a full charge; the result says whether this one did.
    bool UpdateCharge(double dt, CPicturesSet* screen, CSoundEffect* ready,
                      const std::function<void(double)>& place);

    // One frame of the hint flight: arrival plays `arrived` and fires the burst; a finished
    // flight is deleted.
    void UpdateFlight(double dt, CPicturesSet* screen, CSoundEffect* arrived);
    // Draws the flight at full alpha when there is one.
    void RenderFlight() const;

    // Which of `candidates` pictures the hint goes to: a random index, or -1 when there is none.
    static int PickCandidate(int candidates);
    // The slot (0 .. count - 1) the hint goes to among those for which `candidate` holds: the
    // PickCandidate-th of them in order; -1 when none does.
    static int ChooseTarget(int count, const std::function<bool(int)>& candidate);
    // Sends the flight from the hint button to (tx, ty): the charge empties, the ready effect
    // stops, the charging effect starts, `trail` plays and the stuck timer switches off. A target
    // of (0, 0) does nothing. True when a flight was started.
    bool Launch(CPicturesSet* screen, int tx, int ty, CSoundEffect* trail);

    // A find resets a running stuck timer (a switched-off one stays off).
    void OnFound();
    // One frame of the stuck timer. True once, on the frame the stuck hint is due: more than
    // kStuckTime seconds without a find, no popup open, level 1 and hints on; the timer then
    // switches off for the rest of the scene.
    bool UpdateStuck(double dt, bool popupOpen, bool allowed);

    CFlyer* flight = nullptr;         // owned; null when no hint flies
    CPsParam* headParam = nullptr;    // the flight's head effect, from the cache
    double charge = 1.0;              // 0..1; the hint button works at 1
    double stuckTimer = 0.0;          // seconds without a find; -1 = switched off

private:
    std::unique_ptr<CPsParam> m_chargingParam;
    bool m_flightArrived = false;
};
